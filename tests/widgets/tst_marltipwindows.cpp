// The tip and pop-up windows of the widget set where the display blends
// translucent windows (translucent, as ever) and where it does not (opaque,
// cut to the shape of their frame, with the frame's soft edges laid over the
// window's own background instead of over black).

#include "widgets/marlactiontooltip.h"
#include "widgets/marlarrowtooltip.h"
#include "widgets/marlpopupwidget.h"
#include "widgets/marlrestoretooltip.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltoast.h"
#include "widgets/marltooltiplabel.h"
#include "widgets/tipwindowshape.h"

#include "marltestproxystyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Every frame of this style has a soft shadow ring (alpha 60), inside it a
// half-transparent ring (alpha 200) and an opaque body: the shape of such a
// frame is the rectangle without its shadow ring.
class CFrameStyle : public CMarlTestProxyStyle
{
public:
    static constexpr int ShadowWidth = 2;
    static constexpr int RimWidth = 2;
    static constexpr QRgb Shadow = 0x3c000000;
    static constexpr QRgb Rim = 0xc82878c8;
    static constexpr QRgb Body = 0xffffffdc;
    static constexpr int NotchSize = 10;

    static void fillRing(QPainter *painter, const QRect &outer, int width, QRgb colour)
    {
        const QRegion ring = QRegion(outer).subtracted(outer.adjusted(width, width, -width, -width));
        for (const QRect &part : ring)
            painter->fillRect(part, QColor::fromRgba(colour));
    }

    static void drawFrame(QPainter *painter, const QRect &rect)
    {
        fillRing(painter, rect, ShadowWidth, Shadow);
        const QRect rim = rect.adjusted(ShadowWidth, ShadowWidth, -ShadowWidth, -ShadowWidth);
        fillRing(painter, rim, RimWidth, Rim);
        painter->fillRect(rim.adjusted(RimWidth, RimWidth, -RimWidth, -RimWidth), QColor::fromRgba(Body));
    }

    static QRect notch(const QRect &rect, Qt::Alignment alignment)
    {
        QRect square(0, 0, NotchSize, NotchSize);
        square.moveCenter(QPoint(0, rect.center().y()));
        if (alignment.testFlag(Qt::AlignLeft))
            square.moveLeft(rect.left());
        else
            square.moveRight(rect.right());
        return square;
    }

    static void clearNotch(QPainter *painter, const QRect &square)
    {
        const QPainter::CompositionMode mode = painter->compositionMode();
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillRect(square, Qt::transparent);
        painter->setCompositionMode(mode);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (uint(element)) {
        case PE_MarlToolTipFrame:
            drawFrame(painter, option->rect);
            // An arrow on the left or right edge: a notch in the middle of
            // that edge.
            if (const auto *arrow = marlstyleoption_cast<CMarlStyleOptionArrowToolTip>(option)) {
                if (arrow->arrowOrientation == Qt::Horizontal)
                    clearNotch(painter, notch(option->rect, arrow->arrowAlignment));
            }
            return;
        case PE_MarlPopupPanel:
        case PE_MarlToastPanel:
            drawFrame(painter, option->rect);
            return;
        case PE_Widget:
            if (roleOf(widget) == QLatin1String("marl.commonuilibrary.tooltip.action")) {
                drawFrame(painter, option->rect);
                return;
            }
            break;
        default:
            break;
        }
        CMarlTestProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (uint(metric)) {
        case PM_MarlActionToolTipHeight:
            return 40;
        case PM_MarlActionToolTipMinimumWidth:
            return 120;
        default:
            break;
        }
        return CMarlTestProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Each tip comes up as a window of about 160 x 60 pixels.
using TipFactory = std::function<QWidget *()>;

QWidget *toolTipLabel()
{
    auto *label = new CMarlToolTipLabel(QStringLiteral("A tip"), nullptr);
    label->resize(160, 60);
    return label;
}

QWidget *arrowTip()
{
    auto *tip = new CMarlArrowToolTip(nullptr);
    tip->setText(QStringLiteral("An arrow tip with a text"));
    tip->showTip(QPoint(300, 300), false);
    return tip;
}

QWidget *actionTip()
{
    auto *tip = new CMarlActionToolTip(nullptr);
    tip->addAction(QStringLiteral("Open"));
    return tip;
}

QWidget *restoreTip()
{
    auto *tip = new CMarlRestoreToolTip(nullptr);
    tip->setText(QStringLiteral("Restored"));
    tip->resize(160, 60);
    return tip;
}

QWidget *popup()
{
    auto *panel = new CMarlPopupWidget(nullptr, Qt::Tool);
    panel->resize(160, 60);
    return panel;
}

QWidget *toast()
{
    auto *panel = new CMarlToast(nullptr, Qt::Tool);
    panel->resize(160, 60);
    return panel;
}

// c over the background, as an opaque window shows a half-transparent pixel.
QColor over(QRgb c, const QColor &background)
{
    const int a = qAlpha(c);
    const auto mix = [a](int top, int bottom) { return (top * a + bottom * (255 - a) + 127) / 255; };
    return QColor(mix(qRed(c), background.red()), mix(qGreen(c), background.green()),
                  mix(qBlue(c), background.blue()));
}

bool near(const QColor &actual, const QColor &expected)
{
    return qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.green() - expected.green()) <= 2
        && qAbs(actual.blue() - expected.blue()) <= 2;
}

} // namespace

Q_DECLARE_METATYPE(TipFactory)

class tst_MarlTipWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void opaqueShapeOfAnImage();
    void tipsWithoutBlending_data();
    void tipsWithoutBlending();
    void tipsWhereTheDisplayBlends_data();
    void tipsWhereTheDisplayBlends();
    void childPopupIsLeftAlone();
    void styleWithoutFrameLeavesARectangle();
    void arrowSideChangesTheShape();

private:
    void addTips();

    CFrameStyle *m_style = nullptr;
};

void tst_MarlTipWindows::initTestCase()
{
    m_style = new CFrameStyle;
    QApplication::setStyle(m_style);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
}

void tst_MarlTipWindows::cleanup()
{
    m_style->blendsTranslucentWindows = true;
    delete CMarlToolTipLabel::instance();
    for (QWidget *widget : QApplication::topLevelWidgets())
        delete widget;
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlTipWindows::opaqueShapeOfAnImage()
{
    QImage image(10, 6, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(2, 1, qRgba(0, 0, 0, 127));
    image.setPixel(3, 1, qRgba(0, 0, 0, 128));
    image.setPixel(4, 1, qRgba(0, 0, 0, 255));
    image.setPixel(7, 1, qRgba(10, 20, 30, 200));
    for (int x = 0; x < 10; ++x)
        image.setPixel(x, 4, qRgba(0, 0, 0, 255));
    QRegion expected;
    expected += QRect(3, 1, 2, 1);
    expected += QRect(7, 1, 1, 1);
    expected += QRect(0, 4, 10, 1);
    QCOMPARE(CTipWindowShape::opaqueRegion(image), expected);

    image.fill(qRgba(0, 0, 0, 60));
    QVERIFY(CTipWindowShape::opaqueRegion(image).isEmpty());
}

void tst_MarlTipWindows::addTips()
{
    QTest::addColumn<TipFactory>("make");

    QTest::newRow("tooltip") << TipFactory(toolTipLabel);
    QTest::newRow("arrow tip") << TipFactory(arrowTip);
    QTest::newRow("action tip") << TipFactory(actionTip);
    QTest::newRow("restore tip") << TipFactory(restoreTip);
    QTest::newRow("pop-up") << TipFactory(popup);
    QTest::newRow("toast") << TipFactory(toast);
}

void tst_MarlTipWindows::tipsWithoutBlending_data()
{
    addTips();
}

// Without blending a transparent pixel shows black: the tip is opaque, cut to
// its frame's opaque shape, and its frame's half-transparent rim lies over the
// window's own background.
void tst_MarlTipWindows::tipsWithoutBlending()
{
    QFETCH(TipFactory, make);
    m_style->blendsTranslucentWindows = false;

    // Tips may delete themselves once hidden; cleanup() disposes of the rest.
    const QPointer<QWidget> tip(make());
    tip->show();
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    QVERIFY(!tip->testAttribute(Qt::WA_TranslucentBackground));

    const int inset = CFrameStyle::ShadowWidth;
    QCOMPARE(tip->mask(), QRegion(tip->rect().adjusted(inset, inset, -inset, -inset)));

    const QImage shot = tip->grab().toImage();
    const QColor background = tip->palette().color(QPalette::Window);
    const QColor rim = shot.pixelColor(inset + 1, inset + 1);
    QVERIFY2(near(rim, over(CFrameStyle::Rim, background)), qPrintable(rim.name()));
    const QColor body = shot.pixelColor(inset + CFrameStyle::RimWidth + 1, inset + CFrameStyle::RimWidth + 1);
    QVERIFY2(near(body, QColor::fromRgba(CFrameStyle::Body)), qPrintable(body.name()));

    // The shape follows the size.
    tip->setMinimumSize(0, 0);
    tip->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    tip->resize(tip->width() + 30, tip->height() + 10);
    QCOMPARE(tip->mask(), QRegion(tip->rect().adjusted(inset, inset, -inset, -inset)));
}

void tst_MarlTipWindows::tipsWhereTheDisplayBlends_data()
{
    addTips();
}

// Where translucent windows blend the tips keep their look: translucent,
// unmasked, the rim's own alpha on screen.
void tst_MarlTipWindows::tipsWhereTheDisplayBlends()
{
    QFETCH(TipFactory, make);

    const QPointer<QWidget> tip(make());
    tip->show();
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    QVERIFY(tip->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(tip->mask().isEmpty());
    const QImage shot = tip->grab().toImage();
    QCOMPARE(qAlpha(shot.pixel(0, 0)), qAlpha(CFrameStyle::Shadow));
    const int rimAlpha = qAlpha(shot.pixel(CFrameStyle::ShadowWidth + 1, CFrameStyle::ShadowWidth + 1));
    QVERIFY2(qAbs(rimAlpha - qAlpha(CFrameStyle::Rim)) <= 1, qPrintable(QString::number(rimAlpha)));
}

void tst_MarlTipWindows::childPopupIsLeftAlone()
{
    m_style->blendsTranslucentWindows = false;
    QWidget parent;
    auto *panel = new CMarlPopupWidget(&parent);
    panel->setGeometry(10, 10, 100, 50);
    parent.resize(200, 100);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QVERIFY(!panel->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(panel->mask().isEmpty());
}

// A style that draws nothing for the frame (one that does not know the
// widget set, or a picture the style lacks) leaves an opaque rectangle: no
// mask that would cut the tip away.
void tst_MarlTipWindows::styleWithoutFrameLeavesARectangle()
{
    m_style->blendsTranslucentWindows = false;
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    CMarlRestoreToolTip tip;
    tip.setText(QStringLiteral("Restored"));
    tip.resize(120, 40);
    tip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tip));
    QVERIFY(!tip.mask().isEmpty());
    tip.setStyle(plain.get());
    QVERIFY(!tip.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(tip.mask().isEmpty());
    tip.setStyle(nullptr);
}

// The arrow tip's frame has its arrow on the side the tip points from; the
// shape follows the side, even when the tip keeps its size.
void tst_MarlTipWindows::arrowSideChangesTheShape()
{
    m_style->blendsTranslucentWindows = false;
    CMarlArrowToolTip tip(nullptr);
    tip.setText(QStringLiteral("Pointing"));
    tip.setOrientation(Qt::Horizontal);
    tip.setArrowAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tip.showTip(QPoint(300, 300), false);
    QVERIFY(QTest::qWaitForWindowExposed(&tip));
    const QSize size = tip.size();
    const int middle = tip.height() / 2;
    const QPoint leftEdge(CFrameStyle::ShadowWidth + 1, middle);
    const QPoint rightEdge(tip.width() - CFrameStyle::ShadowWidth - 2, middle);
    QVERIFY(!tip.mask().contains(leftEdge));
    QVERIFY(tip.mask().contains(rightEdge));

    tip.setArrowAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tip.showTip(QPoint(300, 300), false);
    QCOMPARE(tip.size(), size);
    QVERIFY(tip.mask().contains(leftEdge));
    QVERIFY(!tip.mask().contains(rightEdge));
}

QTEST_MAIN(tst_MarlTipWindows)
#include "tst_marltipwindows.moc"
