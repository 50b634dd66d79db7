// The installer's style: its picture keys, the grey title and menu bar of
// the main window and the main window's shape.

#include "styletestsupport.h"
#include "widgets/marlstylevalues.h"
#include "wizard/installerstyle.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using styletest::canvas;

namespace {

// Reads straight from the compiled-in bundle, independent of the style. This gives the reference
// the style's drawing is compared against. A missing file gives a null pixmap.
QPixmap bundlePicture(const QString &name)
{
    return QPixmap(styletest::bundleRoot() + QStringLiteral("Images/") + name);
}

// Uses the same prefixed property format that the style reads, so a bare role such as
// "window.main" is enough.
void setRole(QWidget &widget, const char *role)
{
    widget.setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + QLatin1String(role)));
}

// The grey title picture as the style paints it into a rectangle.
QImage grayTitle(const QSize &size)
{
    // The 18, 0, 18, 0 margins must match what the style uses for the main title bar. Otherwise
    // the exact image comparisons in mainTitleBar and menuBarEmptyAreaWithoutClip fail.
    QImage image = canvas(size.width(), size.height());
    QPainter painter(&image);
    CMarlCommonStyle::drawBorderPixmap(&painter, bundlePicture(QStringLiteral("Dialog/gray_top.png")),
                                       QRect(QPoint(0, 0), size), 18, 0, 18, 0);
    return image;
}

// First and last column of a row of a region, or (-1, -1) for an empty row.
std::pair<int, int> rowSpan(const QRegion &region, int y, int width)
{
    // Only the outermost columns are reported; gaps inside the row are not. A region that misses
    // row y entirely gives (-1, -1).
    int first = -1;
    int last = -1;
    for (int x = 0; x < width; ++x) {
        if (region.contains(QPoint(x, y))) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

class tst_InstallerStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void pictureKeys_data();
    void pictureKeys();
    void otherKeysFromBase();
    void mainTitleBar();
    void otherTitleBars();
    void menuBarEmptyArea();
    void menuBarEmptyAreaWithoutClip();
    void windowMask_data();
    void windowMask();
    void windowMaskOtherReturnData();
    void windowMaskOtherRoles();
    void missingPictures();
    void rightToLeftWrappedTextStaysInside_data();
    void rightToLeftWrappedTextStaysInside();
    void focusedListFrameShowsTheFocus();

private:
    QTemporaryDir m_settingsDir;
    std::unique_ptr<CInstallerStyle> m_style;
};

// Settings must be redirected before the style is built, because the style reads the language at
// construction. One style object then serves every test.
void tst_InstallerStyle::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    styletest::isolateSettings(m_settingsDir.path());
    m_style = std::make_unique<CInstallerStyle>(CInstallerStyle::defaultResourceRoot());
}

void tst_InstallerStyle::cleanup()
{
    // Every widget in these tests lives on the stack. A leftover top-level widget therefore means
    // one escaped its scope.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_InstallerStyle::pictureKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("size");
    // Each row gives a style key, its picture path under the bundle's Images folder, and the size
    // that picture must have.
    QTest::newRow("info") << int(SP_InstallerInfo) << "Installer/Icon_info.png" << QSize(20, 20);
    QTest::newRow("repair") << int(SP_InstallerRepair) << "Installer/Icon_Repair.png" << QSize(61, 53);
    QTest::newRow("icon shadow") << int(SP_InstallerIconShadow) << "Installer/IconShadow80x7.png" << QSize(80, 7);
    QTest::newRow("splitter") << int(SP_InstallerSplitter) << "Installer/ProgressPageSplitter.png" << QSize(14, 196);
    QTest::newRow("uninstall") << int(SP_InstallerUninstall) << "Installer/Icon_Uninstall.png" << QSize(61, 53);
    QTest::newRow("success") << int(SP_InstallerSuccess) << "Installer/Icon_OK.png" << QSize(48, 48);
    QTest::newRow("failure") << int(SP_InstallerFailure) << "Installer/Icon_Failed.png" << QSize(48, 48);
    QTest::newRow("teaser shadow") << int(SP_InstallerTeaserShadow) << "Installer/Icon_icon-shadow128x15.png"
                                   << QSize(128, 15);
}

void tst_InstallerStyle::pictureKeys()
{
    QFETCH(int, key);
    QFETCH(QString, picture);
    QFETCH(QSize, size);
    // Every installer key must carry 0xe100 in its upper 16 bits. The lower bits select the
    // picture.
    QCOMPARE(uint(key) & 0xffff0000u, 0xe1000000u);
    const QPixmap pixmap = m_style->standardPixmap(QStyle::StandardPixmap(key));
    QCOMPARE(pixmap.size(), size);
    // The pixels are compared as QImage values, so the style must hand back the bundle's picture
    // unchanged, not scaled or recoloured.
    QCOMPARE(pixmap.toImage(), bundlePicture(picture).toImage());
}

void tst_InstallerStyle::otherKeysFromBase()
{
    // Keys outside the installer's set still come from the widget set's style. A value in the
    // installer's range that the style does not answer yields a null pixmap.
    QCOMPARE(m_style->standardPixmap(SP_MarlApplicationIcon).size(), QSize(48, 48));
    QCOMPARE(m_style->standardPixmap(QStyle::SP_TitleBarMenuButton).size(), QSize(52, 13));
    QVERIFY(m_style->standardPixmap(QStyle::StandardPixmap(0xe1000008)).isNull());
}

void tst_InstallerStyle::mainTitleBar()
{
    QWidget bar;
    setRole(bar, "window.main.titleBar");
    QStyleOptionTitleBar option;
    option.rect = QRect(0, 0, 300, 22);
    // All sub-controls are requested, yet the result must equal the bare grey title picture, pixel
    // for pixel.
    option.subControls = QStyle::SC_All;
    QImage image = canvas(300, 22);
    {
        QPainter painter(&image);
        m_style->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, &bar);
    }
    QCOMPARE(image, grayTitle(QSize(300, 22)));
}

// Dialog title bars and role-less ones are the widget set's style's.
void tst_InstallerStyle::otherTitleBars()
{
    // The base style is built on the same resource root, so any difference comes from the
    // installer style's own handling of roles.
    const CMarlWindowsStyle base(CInstallerStyle::defaultResourceRoot());
    for (const char *role : {"window.dialog.titleBar.Blue", "window.main", ""}) {
        QWidget bar;
        if (*role)
            setRole(bar, role);
        QStyleOptionTitleBar option;
        option.rect = QRect(0, 0, 300, 22);
        QImage drawn = canvas(300, 22);
        QImage expected = canvas(300, 22);
        {
            QPainter painter(&drawn);
            m_style->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, &bar);
        }
        {
            QPainter painter(&expected);
            base.drawComplexControl(QStyle::CC_TitleBar, &option, &painter, &bar);
        }
        QCOMPARE(drawn, expected);
        // This guards against a vacuous pass: if the base style also drew the grey title, the
        // equality above would prove nothing.
        QVERIFY(drawn != grayTitle(QSize(300, 22)));
    }
}

// The grey title also fills the menu bar's first row, which the clip of the
// empty area leaves out.
void tst_InstallerStyle::menuBarEmptyArea()
{
    QWidget menuBar;
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 200, 22);
    QImage image = canvas(200, 22);
    {
        QPainter painter(&image);
        // The clip leaves out rows 0 to 4. The checks expect row 0 in grey and row 2 transparent,
        // so the style paints the first row past the clip but not rows 1 to 4.
        painter.setClipRect(QRect(0, 5, 200, 17));
        m_style->drawControl(QStyle::CE_MenuBarEmptyArea, &option, &painter, &menuBar);
    }
    const QImage reference = grayTitle(QSize(200, 22));
    // Every 20th column is sampled, ten in all, across the 200 pixel width.
    for (int x = 0; x < 200; x += 20) {
        QCOMPARE(image.pixelColor(x, 0), reference.pixelColor(x, 0));
        QCOMPARE(image.pixelColor(x, 2).alpha(), 0);
        QCOMPARE(image.pixelColor(x, 12), reference.pixelColor(x, 12));
    }
}

void tst_InstallerStyle::menuBarEmptyAreaWithoutClip()
{
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 200, 22);
    QImage image = canvas(200, 22);
    {
        QPainter painter(&image);
        // With no widget and no clip, the whole 200 x 22 area must come out as the grey title.
        m_style->drawControl(QStyle::CE_MenuBarEmptyArea, &option, &painter, nullptr);
    }
    QCOMPARE(image, grayTitle(QSize(200, 22)));
}

void tst_InstallerStyle::windowMask_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // Rows 0 to 5 step the upper left corner inward by 6, 4, 3, 2 and 1 columns, while the right
    // end stays at 552. Rows 376 to 381 step both lower corners, ending at columns 6 and 546.
    QTest::newRow("top row") << 0 << 6 << 552;
    QTest::newRow("row 1") << 1 << 4 << 552;
    QTest::newRow("row 2") << 2 << 3 << 552;
    QTest::newRow("row 3") << 3 << 2 << 552;
    QTest::newRow("row 5") << 5 << 1 << 552;
    QTest::newRow("row 6") << 6 << 0 << 552;
    QTest::newRow("row 375") << 375 << 0 << 552;
    QTest::newRow("row 376") << 376 << 1 << 551;
    QTest::newRow("row 378") << 378 << 2 << 550;
    QTest::newRow("row 379") << 379 << 3 << 549;
    QTest::newRow("row 380") << 380 << 4 << 548;
    QTest::newRow("bottom row") << 381 << 6 << 546;
}

// The main window of 553 x 382: stepped lower corners and upper left corner,
// square upper right corner.
void tst_InstallerStyle::windowMask()
{
    QFETCH(int, row);
    QFETCH(int, first);
    QFETCH(int, last);
    QWidget window;
    setRole(window, "window.main");
    QStyleOption option;
    option.rect = QRect(0, 0, 553, 382);
    QStyleHintReturnMask mask;
    // Given a mask return, the hint answers 1 and fills the region.
    QCOMPARE(m_style->styleHint(QStyle::SH_WindowFrame_Mask, &option, &window, &mask), 1);
    // The bounding rectangle must reach all four edges of the 553 x 382 rect, so only the corners
    // are cut.
    QCOMPARE(mask.region.boundingRect(), QRect(0, 0, 553, 382));
    QCOMPARE(rowSpan(mask.region, row, 553), std::make_pair(first, last));
}

void tst_InstallerStyle::windowMaskOtherReturnData()
{
    QWidget window;
    setRole(window, "window.main");
    QStyleOption option;
    option.rect = QRect(0, 0, 553, 382);
    QStyleHintReturnVariant variant;
    // The hint receives the wrong kind of return data. It must answer 0 and leave the 42
    // untouched.
    variant.variant = 42;
    QCOMPARE(m_style->styleHint(QStyle::SH_WindowFrame_Mask, &option, &window, &variant), 0);
    QCOMPARE(variant.variant, QVariant(42));
}

void tst_InstallerStyle::windowMaskOtherRoles()
{
    // For any role other than "window.main", both the answer and the region must equal the base
    // style's.
    const CMarlWindowsStyle base(CInstallerStyle::defaultResourceRoot());
    QStyleOption option;
    option.rect = QRect(0, 0, 400, 300);
    for (const char *role : {"window.dialog", "window.main.titleBar", ""}) {
        QWidget window;
        if (*role)
            setRole(window, role);
        QStyleHintReturnMask mask;
        QStyleHintReturnMask baseMask;
        QCOMPARE(m_style->styleHint(QStyle::SH_WindowFrame_Mask, &option, &window, &mask),
                 base.styleHint(QStyle::SH_WindowFrame_Mask, &option, &window, &baseMask));
        QCOMPARE(mask.region, baseMask.region);
    }
}

// A root without the installer's pictures gives null pictures, drawn as
// nothing.
void tst_InstallerStyle::missingPictures()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The root is an empty folder, so no picture at all can be found.
    const CInstallerStyle style(root.path() + QLatin1Char('/'));
    QVERIFY(style.standardPixmap(SP_InstallerSuccess).isNull());
    QWidget bar;
    setRole(bar, "window.main.titleBar");
    QStyleOptionTitleBar option;
    option.rect = QRect(0, 0, 100, 22);
    QImage image = canvas(100, 22);
    {
        QPainter painter(&image);
        style.drawComplexControl(QStyle::CC_TitleBar, &option, &painter, &bar);
    }
    // The title bar must leave the canvas exactly as transparent as a fresh one.
    QCOMPARE(image, canvas(100, 22));
}

void tst_InstallerStyle::rightToLeftWrappedTextStaysInside_data()
{
    // The loop gives 15 rows, at widths 200, 207 and so on up to 298. The width 300 is never
    // reached.
    QTest::addColumn<int>("width");
    // Widths at which full lines end at a space: the toolkit's own drawing
    // puts them a space too far to the left.
    for (int width = 200; width <= 300; width += 7)
        QTest::newRow(qPrintable(QString::number(width))) << width;
}

// Word-wrapped Arabic: every line stands inside the rectangle, and the lines
// are those the label measured.
void tst_InstallerStyle::rightToLeftWrappedTextStaysInside()
{
    QFETCH(int, width);
    const QString text = QStringLiteral("تم تثبيت Corvane Marl Suite بنجاح على جهاز الكمبيوتر. انقر فوق إنهاء لبدء "
                                        "معالج يرشدك في بضع خطوات سهلة");
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    const int flags = Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
    // Measuring with a height of 0 lets the wrapped lines set the height. The drawn rect reuses
    // it, so its bottom edge is where the last measured line ends.
    const QRect measured = QFontMetrics(font).boundingRect(QRect(0, 0, width, 0), flags, text);
    constexpr int margin = 20;
    // The rect starts 20 pixels from the left, and the image is 20 pixels wider on each side and
    // 20 pixels taller. Ink that strays out of the rect still lands on the image and is caught.
    const QRect rect(margin, 0, width, measured.height());
    QImage image(width + 2 * margin, measured.height() + margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.setLayoutDirection(Qt::RightToLeft);
        m_style->drawItemText(&painter, rect, flags | Qt::TextForceRightToLeft, QPalette(), true, text);
    }
    int left = image.width();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only pixels darker than mid-grey count as ink, so pale antialiased fringes do not
            // widen the measured extent.
            if (qGray(image.pixel(x, y)) < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
                bottom = y;
            }
        }
    }
    // This shows that some text was drawn at all; without it, the bounds checks below would pass
    // on a blank image.
    QVERIFY(right >= 0);
    QVERIFY2(left >= rect.left(), qPrintable(QStringLiteral("ink from x %1").arg(left - margin)));
    QVERIFY(right <= rect.right());
    QVERIFY(bottom < rect.bottom() + 1);
    // The last ink row must fall within one font height above the rect's bottom. The final line
    // must therefore sit where the label measured it, not a line higher or lower.
    QVERIFY(bottom >= rect.bottom() + 1 - QFontMetrics(font).height());
}

// The licence text's frame shows in the highlight green while it has the
// keyboard focus.
void tst_InstallerStyle::focusedListFrameShowsTheFocus()
{
    QWidget browser;
    setRole(browser, "listview");
    QStyleOptionFrame option;
    option.rect = QRect(0, 0, 60, 40);
    option.frameShape = QFrame::StyledPanel;
    option.lineWidth = 1;
    option.palette = QApplication::palette();
    // The three probes sample the middle of the top, left and right edges of the 60 x 40 frame.
    const QColor green(68, 170, 51);
    for (const bool focused : {false, true}) {
        option.state = QStyle::State_Enabled | (focused ? QStyle::State_HasFocus : QStyle::State_None);
        QImage image = canvas(60, 40);
        {
            QPainter painter(&image);
            m_style->drawPrimitive(QStyle::PE_Frame, &option, &painter, &browser);
        }
        // QColor built from a QRgb ignores the alpha, so only the red, green and blue must match.
        // Unfocused, the colour must not be the green at all.
        QCOMPARE(QColor(image.pixel(30, 0)) == green, focused);
        QCOMPARE(QColor(image.pixel(0, 20)) == green, focused);
        QCOMPARE(QColor(image.pixel(59, 20)) == green, focused);
    }
}

QTEST_MAIN(tst_InstallerStyle)
#include "tst_installerstyle.moc"
