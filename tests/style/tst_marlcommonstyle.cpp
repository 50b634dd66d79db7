// The common style base: role lookup, picture helpers, option-group buttons,
// the phased progress bar and the metrics it answers.

#include "style/marlcommonstyle.h"
#include "style/marlwindowsstyle.h"
#include "styletestsupport.h"
#include "widgets/marlphasedprogressbar.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <memory>

using styletest::canvas;

namespace {

// Builds a full role value by putting MarlStyleRolePrefix before the suffix, the form styleRole
// accepts and strips: role("window.main") reads back as "window.main".
QString role(const char *suffix)
{
    return QLatin1String(MarlStyleRolePrefix) + QLatin1String(suffix);
}

// Loads a picture from the Images folder under the test bundle root. The tests compare drawn
// output with these pictures, so they use the same files the style draws from. A path that does
// not exist gives a null pixmap.
QPixmap bundlePicture(const QString &name)
{
    return QPixmap(styletest::bundleRoot() + QStringLiteral("Images/") + name);
}

// A 30 x 30 picture whose nine parts (borders of 10) have nine colours.
QPixmap ninePartPicture(QList<QColor> &colours)
{
    // Nine different colours, so any sampled pixel shows which of the nine parts was drawn there.
    // Part (row, column) takes colours.at(row * 3 + column).
    colours = {Qt::red,  Qt::green,   Qt::blue,   Qt::yellow, Qt::cyan,
               Qt::gray, Qt::magenta, Qt::darkRed, Qt::darkGreen};
    // The four loops cover 3 × 3 parts of 10 × 10 pixels, which is all 900 pixels of the 30 × 30
    // image. No pixel keeps the undefined contents of a fresh QImage.
    QImage image(30, 30, QImage::Format_ARGB32);
    // Parts in the order: top left, top, top right, left, centre, right,
    // bottom left, bottom, bottom right.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    image.setPixelColor(column * 10 + x, row * 10 + y, colours.at(row * 3 + column));
    return QPixmap::fromImage(image);
}

} // namespace

// QTest runs the private slots in the order they are declared. initTestCase runs once before them
// all, and cleanup runs after each one. Every test function shares the one style held in m_style.
class tst_MarlCommonStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after every test function, including one that fails part way. It puts back state that
    // some tests change for the whole application.
    void cleanup();

    void styleRole_data();
    void styleRole();
    void imagePath();
    void metrics_data();
    void metrics();
    void otherMetricsComeFromWindowsStyle();

    void borderPixmapParts();
    void borderPixmapSmallTarget();
    void borderPixmapKeepsRenderHints();
    void mirroredAndFlipped();
    void mirroredIcon();
    void reflection();
    void stripMnemonics_data();
    void stripMnemonics();
    void colorized();

    void optionGroup_data();
    void optionGroup();

    void phasedSegments();
    void phasedFollowsMinimum();
    void phasedEmptyRange();
    void phasedSevenPhases();
    void phasedRightToLeft();
    void phasedMirrorsExactly_data();
    void phasedMirrorsExactly();
    void phasedLabelsOverTheirSegments();
    void phasedSize();

    void popupButtonPolish();

private:
    // Made once in initTestCase and freed with the test object. Each static helper is called on
    // the class, so only the instance methods need it.
    std::unique_ptr<CMarlCommonStyle> m_style;
};

void tst_MarlCommonStyle::initTestCase()
{
    m_style = std::make_unique<CMarlCommonStyle>(styletest::bundleRoot());
}

void tst_MarlCommonStyle::cleanup()
{
    // mirroredAndFlipped and phasedMirrorsExactly switch the whole application to right to left.
    // layoutMirroredPixmap reads that setting, so any later test would draw mirrored without this
    // reset.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    // Each test keeps its widgets as locals, so they are gone by now. A window still open here
    // means a test leaked one.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlCommonStyle::styleRole_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // Rows where the property is missing, empty, only the prefix, or not starting with the exact
    // prefix all expect an empty role. Only prefix plus a non-empty rest yields that rest.
    QTest::newRow("no property") << QVariant() << QString();
    QTest::newRow("role") << QVariant(role("window.main")) << QStringLiteral("window.main");
    QTest::newRow("prefix only") << QVariant(role("")) << QString();
    QTest::newRow("prefix in other case") << QVariant(QStringLiteral("Marl.CommonUILibrary.window.main")) << QString();
    QTest::newRow("other prefix") << QVariant(QStringLiteral("marl.other.window.main")) << QString();
    QTest::newRow("empty") << QVariant(QString()) << QString();
}

void tst_MarlCommonStyle::styleRole()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QWidget widget;
    // The property is only set when the row gives a value, so the "no property" row tests a widget
    // that has no such dynamic property at all.
    if (value.isValid())
        widget.setProperty(MarlStyleRoleProperty, value);
    QCOMPARE(CMarlCommonStyle::styleRole(&widget), expected);
    // Every row also checks that a null widget gives an empty role and does not crash.
    QCOMPARE(CMarlCommonStyle::styleRole(nullptr), QString());
}

void tst_MarlCommonStyle::imagePath()
{
    // The leading colon makes this a Qt resource path. It is compared as a fixed string, whatever
    // bundle root the style was built with.
    QCOMPARE(m_style->imagePath(), QStringLiteral(":/InstallerStyle/Resources/Images/"));
}

void tst_MarlCommonStyle::metrics_data()
{
    QTest::addColumn<int>("metric");
    QTest::addColumn<int>("expected");
    // The custom metric values are stored as int so they fit a QTest column. metrics casts them
    // back to QStyle::PixelMetric.
    QTest::newRow("main bottom bar") << int(PM_MarlMainBottomBarHeight) << 75;
    QTest::newRow("main tool bar") << int(PM_MarlMainToolBarHeight) << 66;
    QTest::newRow("dialog bottom frame") << int(PM_MarlDialogBottomFrameHeight) << 42;
    QTest::newRow("carousel ball") << int(PM_MarlCarouselBallSize) << 10;
    QTest::newRow("phased height") << int(PM_MarlPhasedProgressHeight) << 8;
    QTest::newRow("splitter inset") << int(PM_MarlMainSplitterBottomInset) << 7;
    QTest::newRow("common spacing") << int(PM_MarlCommonSpacing) << 8;
}

void tst_MarlCommonStyle::metrics()
{
    QFETCH(int, metric);
    QFETCH(int, expected);
    // Asked with no option and no widget, so these values cannot depend on either.
    QCOMPARE(m_style->pixelMetric(QStyle::PixelMetric(metric)), expected);
}

void tst_MarlCommonStyle::otherMetricsComeFromWindowsStyle()
{
    // QStyleFactory::create returns null when no style by that name is available. The QVERIFY then
    // stops the test before the null is used.
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    QVERIFY(windows);
    // Standard metrics this style does not set itself must equal those of the stock Windows style.
    for (const QStyle::PixelMetric metric : {QStyle::PM_ButtonMargin, QStyle::PM_DefaultFrameWidth,
                                             QStyle::PM_ScrollBarExtent, QStyle::PM_TitleBarHeight})
        QCOMPARE(m_style->pixelMetric(metric), windows->pixelMetric(metric));
    // A custom value this style does not answer is 0, as for any other style.
    QCOMPARE(m_style->pixelMetric(PM_MarlWaitAnimationFrameCount), 0);
}

// The target is 60 × 40 with borders of 10. The corners stay 10 × 10, the top and bottom edges
// stretch to 40 wide, the side edges to 20 high, and the centre fills 40 × 20. The samples at x =
// 2, 30, 57 and y = 2, 20, 37 fall inside the spans 0–9, 10–49, 50–59 and 0–9, 10–29, 30–39.
void tst_MarlCommonStyle::borderPixmapParts()
{
    QList<QColor> colours;
    const QPixmap pixmap = ninePartPicture(colours);
    QImage image = canvas(60, 40);
    {
        QPainter painter(&image);
        CMarlCommonStyle::drawBorderPixmap(&painter, pixmap, QRect(0, 0, 60, 40), 10, 10, 10, 10);
    }
    QCOMPARE(image.pixelColor(2, 2), colours.at(0));   // top left, unscaled
    QCOMPARE(image.pixelColor(30, 2), colours.at(1));  // top edge, stretched
    QCOMPARE(image.pixelColor(57, 2), colours.at(2));  // top right
    QCOMPARE(image.pixelColor(2, 20), colours.at(3));  // left edge
    QCOMPARE(image.pixelColor(30, 20), colours.at(4)); // centre
    QCOMPARE(image.pixelColor(57, 20), colours.at(5)); // right edge
    QCOMPARE(image.pixelColor(2, 37), colours.at(6));  // bottom left
    QCOMPARE(image.pixelColor(30, 37), colours.at(7)); // bottom edge
    QCOMPARE(image.pixelColor(57, 37), colours.at(8)); // bottom right

    // A null painter draws nothing and does not fail.
    CMarlCommonStyle::drawBorderPixmap(nullptr, pixmap, QRect(0, 0, 60, 40), 10, 10, 10, 10);
}

// With a target smaller than the borders, the edges and the centre drop out
// and only the corners are drawn, each at its own size.
void tst_MarlCommonStyle::borderPixmapSmallTarget()
{
    // In a 12 × 12 target, each 10 × 10 corner overlaps the others. Top left covers 0–9, bottom
    // right covers 2–11, so (6, 6) lies in all four corners. (11, 0) lies only in the top right
    // corner and (0, 11) only in the bottom left.
    QList<QColor> colours;
    const QPixmap pixmap = ninePartPicture(colours);
    QImage image = canvas(12, 12);
    {
        QPainter painter(&image);
        CMarlCommonStyle::drawBorderPixmap(&painter, pixmap, QRect(0, 0, 12, 12), 10, 10, 10, 10);
    }
    QCOMPARE(image.pixelColor(0, 0), colours.at(0));
    QCOMPARE(image.pixelColor(11, 0), colours.at(2));
    QCOMPARE(image.pixelColor(0, 11), colours.at(6));
    // The bottom right corner is drawn last and covers the overlap.
    QCOMPARE(image.pixelColor(6, 6), colours.at(8));
    // Scans all 144 pixels once for each of the five edge and centre colours. None of them may
    // appear anywhere.
    for (const QColor &edgeOrCentre : {colours.at(1), colours.at(3), colours.at(4), colours.at(5), colours.at(7)}) {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                QVERIFY(image.pixelColor(x, y) != edgeOrCentre);
    }
}

void tst_MarlCommonStyle::borderPixmapKeepsRenderHints()
{
    QImage image = canvas(40, 40);
    // The painter is not scoped, so it is still active when its hints are read after the call.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    CMarlCommonStyle::drawBorderPixmap(&painter, bundlePicture(QStringLiteral("ToolTip/ToolTip.png")),
                                       QRect(0, 0, 40, 40), 9, 5, 8, 11);
    // After the call both hints are found on. Antialiasing is as it was set, and smooth pixmap
    // transform is on though it was set off before the call.
    QVERIFY(painter.testRenderHint(QPainter::Antialiasing));
    QVERIFY(painter.testRenderHint(QPainter::SmoothPixmapTransform));
}

// A 2 × 2 picture with four colours shows each transform exactly. Mirroring swaps the columns, so
// red and green trade places. Flipping swaps the rows, so red and blue trade places.
void tst_MarlCommonStyle::mirroredAndFlipped()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, Qt::red);
    image.setPixelColor(1, 0, Qt::green);
    image.setPixelColor(0, 1, Qt::blue);
    image.setPixelColor(1, 1, Qt::yellow);
    const QPixmap pixmap = QPixmap::fromImage(image);

    const QImage mirrored = CMarlCommonStyle::mirroredPixmap(pixmap).toImage();
    QCOMPARE(mirrored.pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(mirrored.pixelColor(1, 0), QColor(Qt::red));
    QCOMPARE(mirrored.pixelColor(0, 1), QColor(Qt::yellow));

    const QImage flipped = CMarlCommonStyle::flippedPixmap(pixmap).toImage();
    QCOMPARE(flipped.pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(flipped.pixelColor(1, 0), QColor(Qt::yellow));
    QCOMPARE(flipped.pixelColor(0, 1), QColor(Qt::red));

    // layoutMirroredPixmap follows the application's layout direction. It leaves the picture as it
    // is left to right and mirrors it right to left. cleanup resets the direction afterwards.
    QCOMPARE(CMarlCommonStyle::layoutMirroredPixmap(pixmap).toImage().pixelColor(0, 0), QColor(Qt::red));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QCOMPARE(CMarlCommonStyle::layoutMirroredPixmap(pixmap).toImage().pixelColor(0, 0), QColor(Qt::green));
}

void tst_MarlCommonStyle::mirroredIcon()
{
    // The left half (columns 0–4) is red and the right half is blue. After mirroring, column 9
    // must be red and column 0 blue.
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixelColor(x, y, Qt::red);
    const QIcon icon(QPixmap::fromImage(image));
    const QIcon mirrored = CMarlCommonStyle::mirroredIcon(icon, QSize(-1, -1));
    const QImage normal = mirrored.pixmap(QSize(10, 10), QIcon::Normal, QIcon::Off).toImage();
    QCOMPARE(normal.pixelColor(9, 5), QColor(Qt::red));
    QCOMPARE(normal.pixelColor(0, 5), QColor(Qt::blue));
    // Besides the Normal/Off pixmap sampled above, the mirrored icon also yields a pixmap for
    // Active/On.
    QVERIFY(!mirrored.pixmap(QSize(10, 10), QIcon::Active, QIcon::On).isNull());
}

void tst_MarlCommonStyle::reflection()
{
    // Both a null source and a height of 0 give a null reflection.
    QVERIFY(CMarlCommonStyle::reflectionPixmap(QPixmap(), 5).isNull());
    QImage image(4, 10, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (int x = 0; x < 4; ++x)
        image.setPixelColor(x, 9, Qt::red);
    const QPixmap source = QPixmap::fromImage(image);
    QVERIFY(CMarlCommonStyle::reflectionPixmap(source, 0).isNull());

    // The source is 4 × 10 blue with a red bottom row. A reflection of height 4 is 4 × 4 and
    // starts with that red row. The colour and alpha checks use bounds rather than exact values,
    // so blending and the fade steps can vary.
    const QImage reflection = CMarlCommonStyle::reflectionPixmap(source, 4).toImage();
    QCOMPARE(reflection.size(), QSize(4, 4));
    // The source's bottom row comes first, and is the most opaque.
    const QColor top = reflection.pixelColor(1, 0);
    QVERIFY(top.red() > 200 && top.blue() < 60);
    QVERIFY(qAbs(top.alpha() - 150) < 30);
    QVERIFY(reflection.pixelColor(1, 3).alpha() < top.alpha());
    QVERIFY(reflection.pixelColor(1, 3).blue() > reflection.pixelColor(1, 3).red());

    const QImage fromImage = CMarlCommonStyle::reflectionImage(image, 4);
    QCOMPARE(fromImage.size(), QSize(4, 4));
    QVERIFY(fromImage.pixelColor(1, 0).alpha() > fromImage.pixelColor(1, 3).alpha());
}

void tst_MarlCommonStyle::stripMnemonics_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A single '&' is dropped, a doubled "&&" becomes one literal '&', text without marks is
    // unchanged, and a trailing '&' with nothing after it is dropped.
    QTest::newRow("single mark") << QStringLiteral("&Next") << QStringLiteral("Next");
    QTest::newRow("doubled mark") << QStringLiteral("Fish && Chips") << QStringLiteral("Fish & Chips");
    QTest::newRow("none") << QStringLiteral("Cancel") << QStringLiteral("Cancel");
    QTest::newRow("trailing") << QStringLiteral("Exit&") << QStringLiteral("Exit");
}

void tst_MarlCommonStyle::stripMnemonics()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CMarlCommonStyle::stripMnemonics(text), expected);
}

void tst_MarlCommonStyle::colorized()
{
    // Only (1, 1) is painted. The colour is replaced by red there, while an untouched canvas pixel
    // comes out with alpha 0, so shape is kept through alpha.
    QImage image = canvas(4, 4);
    image.setPixelColor(1, 1, Qt::blue);
    const QImage result = CMarlCommonStyle::colorizedPixmap(QPixmap::fromImage(image), Qt::red).toImage();
    QCOMPARE(result.pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(result.pixelColor(0, 0).alpha(), 0);
}

void tst_MarlCommonStyle::optionGroup_data()
{
    QTest::addColumn<QString>("roleName");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("size");
    // The role suffix gives the button's place: first, middle (no suffix) or last. Right to left,
    // the first and last buttons swap the left and right pictures, while the middle one keeps its
    // own. The checked state picks the pressed picture, so "last right to left" checked draws
    // toggle_left_pressed.
    QTest::newRow("first") << "button.optiongroup.first" << false << false << "toggle_left_normal" << QSize(24, 20);
    QTest::newRow("first checked") << "button.optiongroup.first" << false << true << "toggle_left_pressed" << QSize(24, 20);
    QTest::newRow("first right to left") << "button.optiongroup.first" << true << false << "toggle_right_normal" << QSize(24, 20);
    QTest::newRow("middle") << "button.optiongroup" << false << false << "toggle_middle_normal" << QSize(22, 20);
    QTest::newRow("middle checked rtl") << "button.optiongroup" << true << true << "toggle_middle_pressed" << QSize(22, 20);
    QTest::newRow("last") << "button.optiongroup.last" << false << false << "toggle_right_normal" << QSize(23, 20);
    QTest::newRow("last right to left") << "button.optiongroup.last" << true << true << "toggle_left_pressed" << QSize(23, 20);
}

void tst_MarlCommonStyle::optionGroup()
{
    QFETCH(QString, roleName);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, checked);
    QFETCH(QString, picture);
    QFETCH(QSize, size);
    QWidget button;
    // The role is set with the full prefix, the same form that role() builds.
    button.setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + roleName));

    // The size is the place's normal picture whatever the direction.
    QStyleOptionButton option;
    option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    // The contents size of 200 × 50 is ignored. The result is the width of the place's normal
    // picture (24, 22 or 23) by 20 high.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(200, 50), &button), size);

    const QPixmap expected = bundlePicture(QStringLiteral("OptionGroup/%1.png").arg(picture));
    // The option rect is exactly the picture's size, so the bevel is drawn unscaled and can match
    // the reference pixel for pixel.
    option.rect = QRect(QPoint(0, 0), expected.size());
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QImage drawn = canvas(expected.width(), expected.height());
    {
        QPainter painter(&drawn);
        m_style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, &button);
    }
    QImage reference = canvas(expected.width(), expected.height());
    {
        QPainter painter(&reference);
        painter.drawPixmap(0, 0, expected);
    }
    // QImage comparison is pixel by pixel. Both images start from the same canvas and are drawn
    // with QPainter, so any difference comes from the style's drawing.
    QCOMPARE(drawn, reference);
}

namespace {

// The defaults give three phases (0 to 3) at progress 1 over 100 × 8 pixels, left to right with no
// labels. That means one past, one current and one future phase.
struct PhasedRun
{
    int minimum = 0;
    int maximum = 3;
    int progress = 1;
    int width = 100;
    bool rightToLeft = false;
    bool textVisible = false;
    QMap<int, QString> texts;
    int height = 8;
};

// A plain widget with the phased role, so the style draws the phased bar rather than an ordinary
// one. WindowText is set black in the active and disabled groups, so labels are black whichever
// group the style picks for this option.
QImage drawPhased(const CMarlCommonStyle &style, const PhasedRun &run)
{
    QWidget bar;
    bar.setProperty(MarlStyleRoleProperty, role("progressbar.phased"));
    CMarlStyleOptionPhasedProgressBar option;
    option.rect = QRect(0, 0, run.width, run.height);
    option.minimum = run.minimum;
    option.maximum = run.maximum;
    option.progress = run.progress;
    option.textVisible = run.textVisible;
    option.phaseTexts = run.texts;
    option.direction = run.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    option.palette.setColor(QPalette::WindowText, Qt::black);
    option.palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    QImage image = canvas(run.width, run.height);
    QPainter painter(&image);
    style.drawControl(QStyle::CE_ProgressBar, &option, &painter, &bar);
    return image;
}

// The colour of a slice set's middle picture at its row 4. The tests compare bar pixels in row 4
// of the 8-high bar against it.
QColor sliceColour(const char *set)
{
    return bundlePicture(QStringLiteral("PhasedProgressBar/%1_middle.png").arg(QLatin1String(set)))
        .toImage()
        .pixelColor(0, 4);
}

} // namespace

// Three phases over 100 pixels: segments 33 wide from the left edge, each
// led by its gap column; past, current and future slices.
void tst_MarlCommonStyle::phasedSegments()
{
    // 100 / 3 gives 33 per segment, with 1 pixel over. The leads are columns 0, 33 and 66, the
    // slices run 1–32, 34–65 and 67–98, and column 99 holds the remainder.
    const QImage image = drawPhased(*m_style, PhasedRun());
    QCOMPARE(image.pixelColor(1, 4), sliceColour("Past"));
    QCOMPARE(image.pixelColor(32, 4), sliceColour("Past"));
    QCOMPARE(image.pixelColor(33, 4).alpha(), 0); // lead of the second phase
    QCOMPARE(image.pixelColor(34, 4), sliceColour("CurrentLight"));
    QCOMPARE(image.pixelColor(67, 4), sliceColour("Future"));
    QCOMPARE(image.pixelColor(98, 4), sliceColour("Future"));
}

// The phases count from the minimum: a bar from 5 to 8 at 6 is the same as a
// bar from 0 to 3 at 1.
void tst_MarlCommonStyle::phasedFollowsMinimum()
{
    // The phase count is maximum − minimum = 3 and the phase index is progress − minimum = 1, as
    // in the default run.
    PhasedRun shifted;
    shifted.minimum = 5;
    shifted.maximum = 8;
    shifted.progress = 6;
    QCOMPARE(drawPhased(*m_style, shifted), drawPhased(*m_style, PhasedRun()));
}

void tst_MarlCommonStyle::phasedEmptyRange()
{
    PhasedRun run;
    run.minimum = 4;
    run.maximum = 4;
    run.progress = 4;
    // When maximum equals minimum there are no phases, so nothing is drawn and the image equals a
    // fresh canvas.
    QCOMPARE(drawPhased(*m_style, run), canvas(run.width, run.height));
}

// Seven phases over 100 pixels: segments 14 wide, the remainder of 2 split,
// so the first segment starts one pixel in.
void tst_MarlCommonStyle::phasedSevenPhases()
{
    // 100 / 7 gives 14, with 2 pixels over. One goes before the first segment and one after the
    // last: column 0 is empty, 1 is the lead, 2–14 are slices, 15 is the next lead and 16 is the
    // next slice. With progress 0 the first phase is current.
    PhasedRun run;
    run.maximum = 7;
    run.progress = 0;
    const QImage image = drawPhased(*m_style, run);
    QCOMPARE(image.pixelColor(0, 4).alpha(), 0);
    QCOMPARE(image.pixelColor(1, 4).alpha(), 0); // lead
    QCOMPARE(image.pixelColor(2, 4), sliceColour("CurrentLight"));
    QCOMPARE(image.pixelColor(14, 4), sliceColour("CurrentLight"));
    QCOMPARE(image.pixelColor(15, 4).alpha(), 0);
    QCOMPARE(image.pixelColor(16, 4), sliceColour("Future"));
}

// Right to left the first phase is the rightmost, and each segment is led by
// its gap column at its right edge: the three segments of phasedSegments
// reflected.
void tst_MarlCommonStyle::phasedRightToLeft()
{
    PhasedRun run;
    run.rightToLeft = true;
    run.progress = 0;
    const QImage image = drawPhased(*m_style, run);
    // The mirror of the left-to-right layout. Leads are at 99, 66 and 33, slices run 98–67, 65–34
    // and 32–1, and column 0 is the remainder.
    QCOMPARE(image.pixelColor(99, 4).alpha(), 0); // lead of the first phase
    QCOMPARE(image.pixelColor(98, 4), sliceColour("CurrentLight"));
    QCOMPARE(image.pixelColor(67, 4), sliceColour("CurrentLight"));
    QCOMPARE(image.pixelColor(66, 4).alpha(), 0); // lead of the second phase
    QCOMPARE(image.pixelColor(65, 4), sliceColour("Future"));
    QCOMPARE(image.pixelColor(33, 4).alpha(), 0); // lead of the third phase
    QCOMPARE(image.pixelColor(1, 4), sliceColour("Future"));
    QCOMPARE(image.pixelColor(0, 4).alpha(), 0); // the remainder's column
}

void tst_MarlCommonStyle::phasedMirrorsExactly_data()
{
    QTest::addColumn<int>("phases");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("labels");

    // Widths are chosen for their remainders: 430 / 4 leaves 2, 100 / 3 leaves 1, 100 / 7 leaves
    // 2, 203 / 5 leaves 3 (odd) and 57 / 1 leaves 0.
    QTest::newRow("wizard's four steps, second") << 4 << 1 << 430 << true << true;
    QTest::newRow("four steps, last, no labels") << 4 << 3 << 430 << true << false;
    QTest::newRow("three steps, remainder 1") << 3 << 0 << 100 << false << false;
    QTest::newRow("seven steps, remainder 2") << 7 << 4 << 100 << true << true;
    QTest::newRow("five steps, odd remainder 3") << 5 << 2 << 203 << false << true;
    QTest::newRow("one step") << 1 << 0 << 57 << true << true;
}

// The step bar grabbed right to left, as an Arabic run shows it, is the bar
// grabbed left to right reflected, pixel for pixel: the gaps between the
// segments and the margins at the ends included. Labels are text and are
// not reflected, so with labels only the bar's own rows are compared.
void tst_MarlCommonStyle::phasedMirrorsExactly()
{
    QFETCH(int, phases);
    QFETCH(int, progress);
    QFETCH(int, width);
    QFETCH(bool, dark);
    QFETCH(bool, labels);

    CMarlWindowsStyle windows(styletest::bundleRoot());
    // Declared after the style, so the bar is destroyed first and never outlives the style set on
    // it.
    CMarlPhasedProgressBar bar;
    bar.setStyle(&windows);
    bar.setRange(0, phases);
    bar.setValue(progress);
    bar.setColor(dark ? CMarlPhasedProgressBar::Dark : CMarlPhasedProgressBar::Light);
    bar.setTextVisible(labels);
    QStringList texts;
    for (int phase = 0; phase < phases; ++phase)
        texts << QStringLiteral("%1. Step").arg(phase + 1);
    bar.setPhaseList(texts);
    // The height comes from sizeHint, so when labels are visible the label rows are part of the
    // grab.
    bar.resize(width, bar.sizeHint().height());

    auto grabbed = [&bar](Qt::LayoutDirection direction) {
        QApplication::setLayoutDirection(direction);
        bar.setLayoutDirection(direction);
        // grab renders the widget without showing it. Converting to ARGB32 lets both grabs be
        // compared pixel by pixel in one format.
        return bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage leftToRight = grabbed(Qt::LeftToRight);
    const QImage rightToLeft = grabbed(Qt::RightToLeft);
    QCOMPARE(rightToLeft.size(), leftToRight.size());

    const int barHeight = windows.pixelMetric(PM_MarlPhasedProgressHeight, nullptr, &bar);
    QVERIFY(barHeight > 0);
    // With labels, only the bottom barHeight rows, the bar itself, are compared. The label text
    // above them is not reflected.
    const int top = labels ? leftToRight.height() - barHeight : 0;
    const QImage reflected = rightToLeft.mirrored(true, false);
    for (int y = top; y < leftToRight.height(); ++y) {
        for (int x = 0; x < leftToRight.width(); ++x) {
            // The message gives the column in both grabs: x left to right and width − 1 − x right
            // to left.
            if (reflected.pixel(x, y) != leftToRight.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("column %1 (right to left %2), row %3 differs")
                                     .arg(x)
                                     .arg(leftToRight.width() - 1 - x)
                                     .arg(y)));
        }
    }
}

void tst_MarlCommonStyle::phasedLabelsOverTheirSegments()
{
    PhasedRun run;
    run.height = 40;
    run.textVisible = true;
    // Labels are given for phases 0 and 2 only. Phase 1's segment (33–65) must stay without ink in
    // the top 25 rows.
    run.texts = {{0, QStringLiteral("MMMM")}, {2, QStringLiteral("MMMM")}};
    const QImage image = drawPhased(*m_style, run);
    // Returns true at the first pixel with any alpha in rows 0–24 between the inclusive columns
    // left and right.
    auto inked = [&image](int left, int right) {
        for (int y = 0; y < 25; ++y)
            for (int x = left; x <= right; ++x)
                if (image.pixelColor(x, y).alpha() > 0)
                    return true;
        return false;
    };
    QVERIFY(inked(0, 32));
    QVERIFY(!inked(33, 65));
    QVERIFY(inked(66, 98));
}

// The bar is as high as its slices (8 in the bundle) plus the text spacing
// plus the label's font height, or as its contents. The spacing is asked of
// the style that measures: the widget set's Windows style answers 7, the
// common style alone none.
void tst_MarlCommonStyle::phasedSize()
{
    QWidget bar;
    bar.setProperty(MarlStyleRoleProperty, role("progressbar.phased"));
    const CMarlWindowsStyle windows(styletest::bundleRoot());
    // Without an option the Windows style answers (−1, −1) for the phased bar.
    QCOMPARE(windows.sizeFromContents(QStyle::CT_ProgressBar, nullptr, QSize(100, 2), &bar), QSize(-1, -1));
    QStyleOptionProgressBar option;
    option.textVisible = false;
    // The height is the larger of the contents and spacing plus slice: 2 gives 7 + 8 = 15, while
    // 50 stays 50.
    QCOMPARE(windows.sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 2), &bar), QSize(100, 7 + 8));
    QCOMPARE(windows.sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 50), &bar), QSize(100, 50));
    // The common style alone adds no spacing, so it answers only the slice height of 8.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 2), &bar), QSize(100, 8));
    option.textVisible = true;
    option.text = QStringLiteral("Step");
    QCOMPARE(windows.sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 2), &bar),
             QSize(100, 7 + 8 + option.fontMetrics.height()));
    option.text.clear();
    // textVisible with empty text adds no label height.
    QCOMPARE(windows.sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 2), &bar), QSize(100, 7 + 8));
}

void tst_MarlCommonStyle::popupButtonPolish()
{
    QToolButton button;
    button.setObjectName(QStringLiteral("popupButton"));
    // polish reads the object name. "popupButton" gets the "toolbutton.popup" role and a fixed
    // width of 25, while another name gets no role.
    m_style->polish(&button);
    QCOMPARE(CMarlCommonStyle::styleRole(&button), QStringLiteral("toolbutton.popup"));
    QCOMPARE(button.minimumWidth(), 25);
    QCOMPARE(button.maximumWidth(), 25);

    QToolButton other;
    other.setObjectName(QStringLiteral("otherButton"));
    m_style->polish(&other);
    QCOMPARE(CMarlCommonStyle::styleRole(&other), QString());
}

// QTEST_MAIN creates the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_MarlCommonStyle)
#include "tst_marlcommonstyle.moc"
