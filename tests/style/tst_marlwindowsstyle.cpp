// The widget set's Windows style: tables, language, palette, fonts and font
// roles, standard pixmaps and icons.

#include "style/marlwindowsstyle.h"
#include "styletestsupport.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using styletest::canvas;

namespace {

// Family name under which the style's bundled faces register; the font tests compare
// QFont::family() with it and count registered faces by it.
const QString kFamily = QStringLiteral("Corvane Standard Multiscript");

// Reaches the fields the drawing code reads.
class StyleProbe : public CMarlWindowsStyle
{
public:
    using CMarlWindowsStyle::CMarlWindowsStyle;
    // Returns a copy of the menu-arrow pixmap at that index with no bounds check; the tests read
    // indices 0 to 2.
    QPixmap menuArrow(int index) const { return m_menuArrows[index]; }
    // Returns the check-box pixmap at that index unchecked for range; index 4 is expected to be a
    // null pixmap and index 3 a 13 by 13 picture.
    QPixmap checkBox(int index) const { return m_checkBox[index]; }
    // Indexed by the style's gradient state values, such as GradientNormal and GradientPressed;
    // returns a reference into the style, so the style must outlive it.
    const GradientButtonLook &blackLook(int state) const { return m_blackLooks[state]; }
    // Same as blackLook but for the white looks; gradientLooks reads the disabled state from it.
    const GradientButtonLook &whiteLook(int state) const { return m_whiteLooks[state]; }
};

// Sets the language before constructing because the constructor reads it, as scriptClass and the
// font tests show; the style is owned by the returned pointer and is never installed on the
// application.
std::unique_ptr<CMarlWindowsStyle> makeStyle(const QString &language = QString())
{
    // A null string means no language, which the scriptClass test expects to behave like "eng".
    styletest::setLanguage(language);
    return std::make_unique<CMarlWindowsStyle>(styletest::bundleRoot());
}

// Converting both sides to one format lets two images from different sources compare by their
// pixels.
QImage pixmapImage(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// How many application fonts of the family are registered.
int registeredFaces(const QString &family)
{
    // After a removal the database fills its application fonts in again
    // lazily, on the next look-up of its families.
    QFontDatabase::families();
    // Each font id counts once, even if its face list held the family more than once.
    int count = 0;
    // Application font ids are small non-negative integers, and a removed id yields an empty list,
    // so scanning a fixed range counts what is live now.
    for (int id = 0; id < 1000; ++id) {
        if (QFontDatabase::applicationFontFamilies(id).contains(family))
            ++count;
    }
    // For example, six bundled faces plus one face added from bytes give 7.
    return count;
}

} // namespace

// Each slot builds its own style, except the palette and font tests, which install one on the
// application through QApplication::setStyle.
class tst_MarlWindowsStyle : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before every other slot.
    void initTestCase();
    // Runs after each test function, including each data row, so no row sees another's language or
    // layout direction.
    void cleanup();

    void colorTable_data();
    void colorTable();
    void borderWidths_data();
    void borderWidths();
    void scriptClass_data();
    void scriptClass();
    void dpiFactor_data();
    void dpiFactor();
    void pictures();
    void gradientLooks();

    void applicationPalette_data();
    void applicationPalette();
    void disabledItemText();

    void applicationFont_data();
    void applicationFont();
    void familyRegistered();
    void onlyOwnFontsReplaced();
    void fontRole_data();
    void fontRole();
    void fontRolePixelSizedFont();
    void fontRoleHint();

    void applicationIcon();
    void titleBarIcons();
    void waitAnimationFrame();
    void shadowByRole_data();
    void shadowByRole();
    void tablePixmaps_data();
    void tablePixmaps();
    void missingIcon();
    void disabledCheckedIndicator_data();
    void disabledCheckedIndicator();
    void toolButtonSize();
    void stateIconSize_data();
    void stateIconSize();

private:
    // Lives for the whole run, so the settings redirected into it stay in one place until the
    // object is destroyed.
    QTemporaryDir m_settingsDir;
};

void tst_MarlWindowsStyle::initTestCase()
{
    // If the temporary directory could not be made, the run stops here, before any settings are
    // redirected.
    QVERIFY(m_settingsDir.isValid());
    styletest::isolateSettings(m_settingsDir.path());
}

void tst_MarlWindowsStyle::cleanup()
{
    // titleBarIcons switches to right-to-left, and later tests compare unmirrored pictures.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    styletest::setLanguage(QString());
    // Every test keeps its widgets on the stack, so none may remain as top-level widgets once a
    // test ends.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The twenty expected colours are listed in key order, so key n expects table.at(n).
void tst_MarlWindowsStyle::colorTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QColor>("colour");
    const QList<QColor> table = {
        QColor(255, 255, 255), QColor(187, 188, 186), QColor(248, 248, 248), QColor(156, 156, 156),
        QColor(170, 221, 255), QColor(255, 238, 17),  QColor(68, 170, 51),   QColor(187, 0, 136),
        QColor(0, 0, 119),     QColor(221, 221, 221), QColor(186, 186, 186), QColor(99, 99, 99),
        QColor(92, 156, 42),   QColor(222, 222, 223), QColor(247, 247, 247), QColor(131, 131, 131),
        QColor(51, 51, 51),    QColor(167, 167, 167), QColor(235, 235, 236), QColor(169, 169, 169)};
    // Row names run "entry 0" to "entry 19".
    for (int key = 0; key < table.size(); ++key)
        QTest::addRow("entry %d", key) << key << table.at(key);
    // Key 20 is one past the last listed entry and expects a default-constructed, invalid QColor.
    QTest::newRow("missing key") << 20 << QColor();
}

void tst_MarlWindowsStyle::colorTable()
{
    QFETCH(int, key);
    QFETCH(QColor, colour);
    const auto style = makeStyle();
    // A fresh style per row, so each lookup reads a table built by a new constructor.
    QCOMPARE(style->colorTableEntry(key), colour);
}

// Each inner list is ordered left, top, right, bottom, matching the list that borderWidths builds
// from the returned struct.
void tst_MarlWindowsStyle::borderWidths_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("widths");
    // Twelve entries; entry 10 repeats entry 0, and entry 11 is all zeros.
    const QList<QList<int>> table = {{18, 10, 18, 32}, {12, 0, 25, 0}, {7, 6, 7, 11},   {12, 10, 12, 10},
                                     {35, 0, 20, 0},   {14, 0, 14, 0}, {9, 5, 8, 11},   {20, 18, 22, 22},
                                     {10, 6, 10, 8},   {9, 9, 9, 9},   {18, 10, 18, 32}, {0, 0, 0, 0}};
    for (int key = 0; key < table.size(); ++key)
        QTest::addRow("entry %d", key) << key << table.at(key);
}

void tst_MarlWindowsStyle::borderWidths()
{
    QFETCH(int, key);
    QFETCH(QList<int>, widths);
    const auto style = makeStyle();
    // BorderWidths is compared field by field through the list below, so the field order must
    // match the data order.
    const CMarlWindowsStyle::BorderWidths entry = style->borderWidths(key);
    QCOMPARE(QList<int>({entry.left, entry.top, entry.right, entry.bottom}), widths);
}

// Expected classes: 0 for no language, "eng" and "heb"; 1 for "ara"; 2 for "jpn", the three "chi"
// codes and "tha".
void tst_MarlWindowsStyle::scriptClass_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("expected");
    QTest::newRow("absent") << QString() << 0;
    QTest::newRow("eng") << QStringLiteral("eng") << 0;
    QTest::newRow("ara") << QStringLiteral("ara") << 1;
    QTest::newRow("jpn") << QStringLiteral("jpn") << 2;
    QTest::newRow("chi-hk") << QStringLiteral("chi-hk") << 2;
    QTest::newRow("chi-sc") << QStringLiteral("chi-sc") << 2;
    QTest::newRow("chi-tc") << QStringLiteral("chi-tc") << 2;
    QTest::newRow("tha") << QStringLiteral("tha") << 2;
    QTest::newRow("heb") << QStringLiteral("heb") << 0;
}

void tst_MarlWindowsStyle::scriptClass()
{
    QFETCH(QString, language);
    QFETCH(int, expected);
    const auto style = makeStyle(language);
    QCOMPARE(style->scriptClass(), expected);
    // language() is expected to give back the code that was set, and a null string when none was
    // set.
    QCOMPARE(style->language(), language.isNull() ? QString() : language);
}

// The factor is the vertical DPI divided by 96, with no scaling below 96, as the rows show.
void tst_MarlWindowsStyle::dpiFactor_data()
{
    QTest::addColumn<QSizeF>("dpi");
    QTest::addColumn<qreal>("factor");
    // An invalid size reads the screen: the offscreen screen has 96 DPI.
    QTest::newRow("screen") << QSizeF() << 1.0;
    // 96 / 96 gives 1.0.
    QTest::newRow("96") << QSizeF(96, 96) << 1.0;
    // 120 / 96 gives 1.25.
    QTest::newRow("120") << QSizeF(120, 120) << 1.25;
    // 144 / 96 gives 1.5.
    QTest::newRow("144") << QSizeF(144, 144) << 1.5;
    // The vertical DPI decides once either is above 96.
    QTest::newRow("120 x 96") << QSizeF(120, 96) << 1.0;
    // The vertical value decides here: 144 / 96 gives 1.5, even though the horizontal value is 96.
    QTest::newRow("96 x 144") << QSizeF(96, 144) << 1.5;
    // 72 / 96 would be 0.75, but the expected factor stays 1.0.
    QTest::newRow("72") << QSizeF(72, 72) << 1.0;
}

void tst_MarlWindowsStyle::dpiFactor()
{
    QFETCH(QSizeF, dpi);
    QFETCH(qreal, factor);
    // The override is static, so it affects every style and has to be reset after the comparison.
    CMarlWindowsStyle::setLogicalDpiOverride(dpi);
    QCOMPARE(CMarlWindowsStyle::dpiScaleFactor(), factor);
    // An invalid size makes the style read the screen again for the tests that follow.
    CMarlWindowsStyle::setLogicalDpiOverride(QSizeF());
}

// Builds a StyleProbe directly, because makeStyle returns the base type, whose picture fields
// cannot be read.
void tst_MarlWindowsStyle::pictures()
{
    // Same reset that makeStyle does, so the probe loads the pictures used when no language is
    // set.
    styletest::setLanguage(QString());
    const StyleProbe style(styletest::bundleRoot());
    // The selected menu arrow fills the third place too.
    QCOMPARE(pixmapImage(style.menuArrow(2)), pixmapImage(style.menuArrow(1)));
    // Index 0 holds the 5 by 9 unselected arrow.
    QCOMPARE(style.menuArrow(0).size(), QSize(5, 9));
    // The bundle has no "checked disabled" indicator: that place stays null.
    QVERIFY(style.checkBox(4).isNull());
    // The checked indicator at index 3 loaded from the bundle at 13 by 13.
    QCOMPARE(style.checkBox(3).size(), QSize(13, 13));
}

// Reads the gradient looks loaded from the bundle, then draws the normal black look onto a canvas
// to check where the gradient and the frame land.
void tst_MarlWindowsStyle::gradientLooks()
{
    styletest::setLanguage(QString());
    const StyleProbe style(styletest::bundleRoot());
    // A reference into the probe, valid while the probe lives.
    const auto &normal = style.blackLook(CMarlWindowsStyle::GradientNormal);
    QCOMPARE(normal.topColor, QColor(138, 138, 138));
    QCOMPARE(normal.bottomColor, QColor(67, 67, 67));
    QCOMPARE(normal.pixmap.size(), QSize(87, 30));
    const auto &pressed = style.blackLook(CMarlWindowsStyle::GradientPressed);
    // The pressed top colour equals the normal bottom colour, (67, 67, 67).
    QCOMPARE(pressed.topColor, QColor(67, 67, 67));
    const auto &disabled = style.whiteLook(CMarlWindowsStyle::GradientDisabled);
    // The disabled white look keeps alpha 102 on both ends.
    QCOMPARE(disabled.topColor, QColor(255, 255, 255, 102));
    QCOMPARE(disabled.bottomColor, QColor(225, 225, 225, 102));

    // The gradient fills the target less 5 pixels at the sides and 6 at the
    // top and bottom; the frame goes over it.
    QImage image = canvas(87, 31);
    {
        QPainter painter(&image);
        // The canvas is 87 by 31, so the gradient covers x from 5 to 81 and y from 6 to 24.
        style.drawGradientLook(&painter, image.rect(), normal);
    }
    // Row 24 is the last gradient row, so it carries the bottom colour, 67.
    QCOMPARE(image.pixelColor(43, 24), QColor(67, 67, 67));
    // Row 15 lies near the middle of rows 6 to 24, so its red is near (138 + 67) / 2, about 102.
    const int middle = image.pixelColor(43, 15).red();
    // The range allows for the gradient's rounding and for the frame drawn over it.
    QVERIFY2(middle > 95 && middle < 110, qPrintable(QString::number(middle)));
    // Column 2 is inside the 5-pixel side margin, which the gradient does not fill; only the frame
    // can paint there, and the test expects that pixel to stay mostly see-through.
    QVERIFY(image.pixelColor(2, 15).alpha() < 128);
}

// The first row only installs the style; the second also sets the style's standard palette on the
// application.
void tst_MarlWindowsStyle::applicationPalette_data()
{
    QTest::addColumn<bool>("setStandardPalette");
    QTest::newRow("style installed") << false;
    QTest::newRow("style and its standard palette") << true;
}

// Whatever the order of calls, the application ends up with the widget set's
// palette.
void tst_MarlWindowsStyle::applicationPalette()
{
    QFETCH(bool, setStandardPalette);
    styletest::setLanguage(QString());
    // Allocated with new because QApplication::setStyle takes ownership of the style.
    auto *style = new CMarlWindowsStyle(styletest::bundleRoot());
    QApplication::setStyle(style);
    if (setStandardPalette)
        QApplication::setPalette(style->standardPalette());

    struct Entry
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        QColor colour;
    };
    // Most expected colours match colour-table entries: text is entry 16, Highlight and Link are
    // entry 6, Mid is entry 1, Light is entry 15, AlternateBase is entry 14 and disabled
    // WindowText is entry 9.
    const QColor text(51, 51, 51);
    const QList<Entry> entries = {
        {QPalette::Active, QPalette::Base, Qt::white},
        {QPalette::Disabled, QPalette::Base, Qt::white},
        {QPalette::Inactive, QPalette::Window, Qt::white},
        {QPalette::Active, QPalette::Highlight, QColor(68, 170, 51)},
        {QPalette::Disabled, QPalette::Highlight, QColor(68, 170, 51)},
        {QPalette::Inactive, QPalette::Highlight, QColor(124, 195, 112)},
        {QPalette::Active, QPalette::HighlightedText, Qt::white},
        {QPalette::Inactive, QPalette::HighlightedText, Qt::white},
        {QPalette::Active, QPalette::AlternateBase, QColor(247, 247, 247)},
        {QPalette::Active, QPalette::Text, text},
        {QPalette::Inactive, QPalette::Text, text},
        {QPalette::Active, QPalette::WindowText, text},
        {QPalette::Inactive, QPalette::WindowText, text},
        {QPalette::Disabled, QPalette::WindowText, QColor(221, 221, 221)},
        {QPalette::Active, QPalette::Link, QColor(68, 170, 51)},
        {QPalette::Disabled, QPalette::Link, QColor(221, 221, 221)},
        {QPalette::Active, QPalette::ButtonText, text},
        {QPalette::Disabled, QPalette::ButtonText, QColor(51, 51, 51, 85)},
        {QPalette::Inactive, QPalette::Mid, QColor(187, 188, 186)},
        {QPalette::Active, QPalette::Light, QColor(131, 131, 131)},
    };
    // Created after the style is installed, so it should start with the application palette.
    QWidget widget;
    for (const Entry &entry : entries) {
        // The application palette and a new widget's palette must both carry each entry.
        QCOMPARE(QApplication::palette().color(entry.group, entry.role), entry.colour);
        QCOMPARE(widget.palette().color(entry.group, entry.role), entry.colour);
    }
    // Restores a default palette for the later tests; the style stays installed on the
    // application.
    QApplication::setPalette(QPalette());
}

// Draws disabled text and checks that every fully opaque pixel has the disabled WindowText colour,
// and that the painter's pen is left as it was.
void tst_MarlWindowsStyle::disabledItemText()
{
    const auto style = makeStyle();
    QPalette palette;
    // A colour absent from the default palette, so any pixel in it comes from the disabled text.
    const QColor disabled(0, 0, 200);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Light, disabled); // the base style may etch with it
    QImage image = canvas(120, 30);
    QPainter painter(&image);
    painter.setPen(Qt::red);
    // enabled is false, and NoRole leaves the text colour to the palette.
    style->drawItemText(&painter, image.rect(), Qt::AlignCenter, palette, false, QStringLiteral("MMMMM"),
                        QPalette::NoRole);
    // The style must restore the caller's pen after drawing.
    QCOMPARE(painter.pen().color(), QColor(Qt::red));
    // Ends painting before the pixels are read.
    painter.end();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Partly transparent edge pixels from antialiasing are skipped; only opaque ones must
            // match.
            if (pixel.alpha() == 255) {
                ++inked;
                QCOMPARE(pixel, disabled);
            }
        }
    }
    // Guards against a pass where nothing was drawn at all.
    QVERIFY(inked > 0);
}

// Expected application point sizes: 10 for "eng", 11 for "ara" and 12 for "jpn".
void tst_MarlWindowsStyle::applicationFont_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("eng") << QStringLiteral("eng") << 10;
    QTest::newRow("ara") << QStringLiteral("ara") << 11;
    QTest::newRow("jpn") << QStringLiteral("jpn") << 12;
}

void tst_MarlWindowsStyle::applicationFont()
{
    QFETCH(QString, language);
    QFETCH(int, pointSize);
    // Read before the style is installed, because the style changes the point size but must keep
    // the family.
    const QString family = QApplication::font().family();
    styletest::setLanguage(language);
    // The application takes ownership of the style; each row installs a new one.
    QApplication::setStyle(new CMarlWindowsStyle(styletest::bundleRoot()));
    QCOMPARE(QApplication::font().pointSize(), pointSize);
    QCOMPARE(QApplication::font().family(), family);
    // The installed font must not come out italic or oblique.
    QCOMPARE(QApplication::font().style(), QFont::StyleNormal);
}

// Installs the style and expects all six bundled styles under the embedded family, each registered
// as its own font.
void tst_MarlWindowsStyle::familyRegistered()
{
    QApplication::setStyle(new CMarlWindowsStyle(styletest::bundleRoot()));
    QVERIFY(QFontDatabase::families().contains(kFamily));
    const QStringList styles = QFontDatabase::styles(kFamily);
    // The string literal also serves as the failure message, naming the missing style.
    for (const char *style : {"Regular", "Bold", "Italic", "Bold Italic", "Light", "Light Italic"})
        QVERIFY2(styles.contains(QLatin1String(style)), style);
    // Six styles and six registered ids: one id per face file.
    QCOMPARE(registeredFaces(kFamily), 6);
}

// Installing the style again replaces its own faces but leaves fonts that
// other code registered, such as a teaser's font.
void tst_MarlWindowsStyle::onlyOwnFontsReplaced()
{
    // A teaser's font, registered from its bytes like the ones the wizard
    // downloads.
    QFile face(styletest::bundleRoot() + QStringLiteral("Fonts/CorvaneStandardMS/Corvane Standard Multi Light v1.1.ttf"));
    // The file is part of the bundle; without it the teaser setup cannot run.
    QVERIFY(face.open(QIODevice::ReadOnly));
    // addApplicationFontFromData returns -1 on failure, so a valid id is zero or more.
    const int teaser = QFontDatabase::addApplicationFontFromData(face.readAll());
    QVERIFY(teaser >= 0);
    // Installing twice checks that the second style replaces the first style's faces: without that
    // replacement the count would be 6 + 6 + 1 = 13.
    QApplication::setStyle(new CMarlWindowsStyle(styletest::bundleRoot()));
    QApplication::setStyle(new CMarlWindowsStyle(styletest::bundleRoot()));
    QCOMPARE(registeredFaces(kFamily), 6 + 1);
    // The teaser's id still maps to the embedded family after both installs.
    QCOMPARE(QFontDatabase::applicationFontFamilies(teaser), QStringList(kFamily));
    // Removing the teaser leaves only the style's own six faces.
    QFontDatabase::removeApplicationFont(teaser);
    QCOMPARE(registeredFaces(kFamily), 6);
}

// Each row gives a role, a language and the expected result of resolveFontRole with the font,
// palette and line spacing it leaves behind.
void tst_MarlWindowsStyle::fontRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("resolved");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("embeddedFamily");
    QTest::addColumn<QColor>("windowText"); // all groups; invalid: not checked
    QTest::addColumn<int>("lineSpacing");   // 77 when left alone

    const QColor text(51, 51, 51);
    const QColor empty(178, 178, 178);
    // The incoming font is 9 points, bold and italic.
    QTest::newRow("wizard header") << "common.wizard.header.label" << "eng" << true << 16 << false << true << text << 77;
    QTest::newRow("wizard header jpn") << "common.wizard.header.label" << "jpn" << true << 18 << false << true << text << 77;
    // A role with three dot-separated parts is not resolved, and the incoming font stays as it
    // was.
    QTest::newRow("three parts") << "common.wizard.body" << "eng" << false << 9 << true << false << QColor() << 77;
    QTest::newRow("empty") << "" << "eng" << false << 9 << true << false << QColor() << 77;
    // A fifth part still resolves, to the 10-point default.
    QTest::newRow("fifth part") << "common.wizard.body.normal.extra" << "eng" << true << 10 << false << false << QColor() << 77;
    // A capital letter in the first part does not stop the role from resolving.
    QTest::newRow("capital letter") << "Common.wizard.body.normal" << "eng" << true << 9 << false << false << QColor() << 77;
    QTest::newRow("unlisted ara") << "widgetlibrary.listpopup.view.text" << "ara" << true << 10 << false << false << QColor() << 77;
    // An empty second part still resolves.
    QTest::newRow("empty second part") << "common..body.normal" << "eng" << true << 9 << false << false << QColor() << 77;
    // In the "pane" rows, the two "empty" roles set the lighter (178, 178, 178) text, and some
    // rows change the line spacing.
    QTest::newRow("pane empty title") << "common.pane.content.emptytitle" << "eng" << true << 13 << false << true << empty << -9;
    QTest::newRow("pane info") << "common.pane.content.info" << "eng" << true << 8 << false << true << text << -6;
    QTest::newRow("pane empty other") << "common.pane.content.emptyfolder" << "eng" << true << 9 << false << true << empty << 77;
    QTest::newRow("tooltip") << "widgetlibrary.tooltip.normal.label" << "eng" << true << 8 << false << false << QColor() << 77;
    QTest::newRow("account popup header") << "marlaccount.popup.header.anything" << "eng" << true << 14 << false << true << text << 77;
    // The notify title takes colour-table entry 4 and a line spacing of -12.
    QTest::newRow("notify title") << "common.dashboard.notify.title" << "eng" << true << 12 << false << true << QColor(170, 221, 255) << -12;
    QTest::newRow("notify header") << "common.dashboard.notify.header" << "eng" << true << 8 << true << false << QColor(126, 126, 126) << 0;
    QTest::newRow("syncall eng") << "common.mainframe.button.syncall" << "eng" << true << 9 << true << false << QColor() << 77;
    // The same button role gets 9 points in "eng", 8 in "ara" and 11 in "jpn".
    QTest::newRow("syncall ara") << "common.mainframe.button.syncall" << "ara" << true << 8 << true << false << QColor() << 77;
    QTest::newRow("syncall jpn") << "common.mainframe.button.syncall" << "jpn" << true << 11 << true << false << QColor() << 77;
    QTest::newRow("settings header ara") << "settings.elements.header.label" << "ara" << true << 13 << true << true << QColor() << 77;
    QTest::newRow("dialog header") << "common.dialog.header.label" << "eng" << true << 16 << false << true << QColor() << -10;
    QTest::newRow("wizard subheader") << "common.wizard.subheader.label" << "eng" << true << 10 << true << false << text << 77;
    QTest::newRow("combobox any") << "widgetlibrary.combobox.popup.item" << "eng" << true << 9 << false << false << QColor() << 77;
}

void tst_MarlWindowsStyle::fontRole()
{
    QFETCH(QString, role);
    QFETCH(QString, language);
    QFETCH(bool, resolved);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(bool, embeddedFamily);
    QFETCH(QColor, windowText);
    QFETCH(int, lineSpacing);

    const auto style = makeStyle(language);
    // 9 points, bold and italic, so the test can see which attributes a role overrides.
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setBold(true);
    font.setItalic(true);
    QPalette palette;
    // 77 is a sentinel; a row that expects 77 expects the spacing to be left untouched.
    int spacing = 77;
    QCOMPARE(style->resolveFontRole(role, palette, font, spacing), resolved);
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.bold(), bold);
    // A resolved role drops italic, and an unresolved one keeps it.
    QCOMPARE(font.italic(), !resolved);
    QCOMPARE(font.family() == kFamily, embeddedFamily);
    QCOMPARE(spacing, lineSpacing);
    // An invalid expected colour means the row does not check the palette.
    if (windowText.isValid()) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(palette.color(group, QPalette::WindowText), windowText);
    }
}

// A pixel-sized font keeps its pixel size under a role that sets no size, and switches to points
// under a role that sets one.
void tst_MarlWindowsStyle::fontRolePixelSizedFont()
{
    const auto style = makeStyle(QStringLiteral("jpn"));
    QPalette palette;
    // Any start value works here, because the spacing is not checked.
    int spacing = 0;
    QFont pixels;
    pixels.setPixelSize(20);
    QVERIFY(style->resolveFontRole(QStringLiteral("common.wizard.checklist.item"), palette, pixels, spacing));
    // Only bold was applied; the 20-pixel size survives.
    QCOMPARE(pixels.pixelSize(), 20);
    QVERIFY(pixels.bold());
    QVERIFY(style->resolveFontRole(QStringLiteral("common.wizard.body.normal"), palette, pixels, spacing));
    // The body role in "jpn" sets 12 points, replacing the pixel size.
    QCOMPARE(pixels.pointSize(), 12);

    // The disabled button text of the gradient buttons is translucent.
    QVERIFY(style->resolveFontRole(QStringLiteral("widgetlibrary.button.gradient.label"), palette, pixels, spacing));
    // Alpha 102 here, against 85 for disabled ButtonText in the application palette.
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), QColor(51, 51, 51, 102));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Light), QColor(Qt::white));
}

// Runs the same role lookup through styleHint, which returns 1 and fills the return object when
// the role resolves, and 0 otherwise.
void tst_MarlWindowsStyle::fontRoleHint()
{
    const auto style = makeStyle();
    CMarlStyleHintReturnFont answer;
    answer.fontRole = QStringLiteral("common.wizard.body.bolded");
    // A 7-point font becomes 10 points and bold under the bolded body role.
    answer.font = QFont(QStringLiteral("DejaVu Sans"), 7);
    QCOMPARE(style->styleHint(SH_MarlFontForRole, nullptr, nullptr, &answer), 1);
    QCOMPARE(answer.font.pointSize(), 10);
    QVERIFY(answer.font.bold());
    QCOMPARE(answer.palette.color(QPalette::Active, QPalette::WindowText), QColor(51, 51, 51));

    answer.fontRole = QStringLiteral("common.wizard.body");
    // A three-part role is not resolved, as in fontRole.
    QCOMPARE(style->styleHint(SH_MarlFontForRole, nullptr, nullptr, &answer), 0);
    // Null return data yields 0.
    QCOMPARE(style->styleHint(SH_MarlFontForRole, nullptr, nullptr, nullptr), 0);
    QStyleHintReturnMask other;
    // Return data of another type also yields 0.
    QCOMPARE(style->styleHint(SH_MarlFontForRole, nullptr, nullptr, &other), 0);
}

// The application icon offers both 16 and 48 pixel pictures, and its pixmap is the 48 one.
void tst_MarlWindowsStyle::applicationIcon()
{
    const auto style = makeStyle();
    QCOMPARE(style->standardPixmap(SP_MarlApplicationIcon).size(), QSize(48, 48));
    const QList<QSize> sizes = style->standardIcon(SP_MarlApplicationIcon).availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(48, 48)));
    QCOMPARE(style->standardPixmap(SP_MarlDefaultPhone).size(), QSize(48, 48));
    QCOMPARE(style->standardPixmap(SP_MarlInfo).size(), QSize(12, 13));
}

void tst_MarlWindowsStyle::titleBarIcons()
{
    const auto style = makeStyle();
    // Both keys must give the same 30 by 17 close picture.
    const QImage close = pixmapImage(style->standardPixmap(QStyle::SP_TitleBarCloseButton));
    QCOMPARE(close.size(), QSize(30, 17));
    QCOMPARE(pixmapImage(style->standardPixmap(SP_MarlTitleClose)), close);
    // Hover and pressed pictures are the icon's active and selected modes.
    const QIcon icon = style->standardIcon(QStyle::SP_TitleBarCloseButton);
    // The Active mode must hold a picture other than the normal one.
    QVERIFY(pixmapImage(icon.pixmap(QSize(30, 17), QIcon::Active)) != close);
    QCOMPARE(style->standardPixmap(QStyle::SP_TitleBarMenuButton).size(), QSize(52, 13));

    // Right to left, the title-bar icon is mirrored, the widget set's close
    // icon is not.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The QStyle key's icon is flipped horizontally in right-to-left mode; cleanup restores left
    // to right afterwards.
    const QImage mirrored = pixmapImage(style->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(QSize(30, 17)));
    QCOMPARE(mirrored, close.mirrored(true, false));
    // The widget set's own close key is not mirrored.
    QCOMPARE(pixmapImage(style->standardIcon(SP_MarlTitleClose).pixmap(QSize(30, 17))), close);
    const QIcon link = style->standardIcon(SP_MarlTextLink);
    const QPixmap linkPixmap = link.pixmap(QSize(32, 32));
    QVERIFY(!linkPixmap.isNull());
    // Its table picture is 6 by 5, and QIcon::pixmap never returns a picture larger than the size
    // asked for.
    QVERIFY(linkPixmap.width() <= 32 && linkPixmap.height() <= 32);
}

// Frames are chosen by the wait-animation option's index and mirrored by its direction.
void tst_MarlWindowsStyle::waitAnimationFrame()
{
    const auto style = makeStyle();
    // Loaded straight from the bundle to compare with what the style returns for index 3.
    const QImage frame = pixmapImage(QPixmap(styletest::bundleRoot() + QStringLiteral("Images/WaitAnimation/progress3.png")));
    CMarlStyleOptionWaitAnimation option;
    option.frameIndex = 3;
    QCOMPARE(pixmapImage(style->standardPixmap(SP_MarlWaitAnimationFrame, &option)), frame);
    // The option's direction decides mirroring, not the application layout direction.
    option.direction = Qt::RightToLeft;
    QCOMPARE(pixmapImage(style->standardPixmap(SP_MarlWaitAnimationFrame, &option)), frame.mirrored(true, false));
    // Indices 8 and -1 fall outside the frames and give a null pixmap.
    for (const int index : {8, -1}) {
        option.frameIndex = index;
        QVERIFY(style->standardPixmap(SP_MarlWaitAnimationFrame, &option).isNull());
    }
    QStyleOption plain;
    // An option of another type, or no option at all, gives a null pixmap.
    QVERIFY(style->standardPixmap(SP_MarlWaitAnimationFrame, &plain).isNull());
    QVERIFY(style->standardPixmap(SP_MarlWaitAnimationFrame).isNull());
}

// The shadow is chosen by the widget's role property: both menus listed share one size, and the
// main window, like no role, gets the 1053 by 612 default.
void tst_MarlWindowsStyle::shadowByRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QSize>("size");
    QTest::newRow("menu") << "menu" << QSize(201, 217);
    QTest::newRow("combo-box menu") << "menu.combobox" << QSize(172, 223);
    QTest::newRow("list pop-up") << "listpopup.view.frame" << QSize(172, 223);
    QTest::newRow("main window") << "window.main" << QSize(1053, 612);
    QTest::newRow("no role") << "" << QSize(1053, 612);
}

void tst_MarlWindowsStyle::shadowByRole()
{
    QFETCH(QString, role);
    QFETCH(QSize, size);
    const auto style = makeStyle();
    QWidget widget;
    if (!role.isEmpty())
        widget.setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + role));
    QCOMPARE(style->standardPixmap(SP_MarlShadow, nullptr, &widget).size(), size);
    // Without a widget, the default shadow is returned.
    QCOMPARE(style->standardPixmap(SP_MarlShadow).size(), QSize(1053, 612));
}

// Expected sizes of table-driven pictures; a key with no bundle file gives 0 by 0, the size of a
// null pixmap.
void tst_MarlWindowsStyle::tablePixmaps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QSize>("size");
    QTest::newRow("drag bubble") << int(SP_MarlDragBubble) << QSize(19, 21);
    QTest::newRow("drag copy") << int(SP_MarlDragCopy) << QSize(25, 25);
    QTest::newRow("drag paper") << int(SP_MarlDragPaper) << QSize(30, 37);
    QTest::newRow("drag cursor") << int(SP_MarlDragCursor) << QSize(20, 29);
    QTest::newRow("translucent not allowed") << int(SP_MarlDragNotAllowedTranslucent) << QSize(25, 25);
    QTest::newRow("highlight bubble") << int(SP_MarlTextHighlightBubble) << QSize(20, 26);
    QTest::newRow("close dark") << int(SP_MarlCloseDark) << QSize(16, 16);
    QTest::newRow("close light") << int(SP_MarlCloseLight) << QSize(14, 14);
    QTest::newRow("secondary button") << int(SP_MarlSecondaryButton) << QSize(24, 24);
    QTest::newRow("text link") << int(SP_MarlTextLink) << QSize(6, 5);
    QTest::newRow("delete") << int(SP_MarlDelete) << QSize(14, 14);
    QTest::newRow("search") << int(SP_MarlSearch) << QSize(16, 16);
    QTest::newRow("trash") << int(QStyle::SP_TrashIcon) << QSize(16, 16);
    QTest::newRow("progress done") << int(SP_MarlProgressDone) << QSize(23, 20);
    QTest::newRow("splash logo (not in the bundle)") << int(SP_MarlSplashLogo) << QSize(0, 0);
}

void tst_MarlWindowsStyle::tablePixmaps()
{
    QFETCH(int, key);
    QFETCH(QSize, size);
    const auto style = makeStyle();
    // The data column holds an int, so it is cast back to the enum here.
    QCOMPARE(style->standardPixmap(QStyle::StandardPixmap(key)).size(), size);
}

// A registered state icon none of whose pictures loads answers empty, not
// with the base style's picture.
void tst_MarlWindowsStyle::missingIcon()
{
    const auto style = makeStyle();
    QVERIFY(style->standardPixmap(SP_MarlContactDefault).isNull());
    QVERIFY(style->standardIcon(SP_MarlContactDefault).isNull());
    // A key the style does not know is the base style's (a null pixmap here).
    QVERIFY(style->standardPixmap(QStyle::StandardPixmap(QStyle::SP_CustomBase + 0x100)).isNull());
}

// stem is the path under Images/ up to the state suffix, such as "_checked".
void tst_MarlWindowsStyle::disabledCheckedIndicator_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("stem");

    QTest::newRow("check box") << "checkbox" << int(QStyle::PE_IndicatorCheckBox) << "CheckBox/checkbox";
    QTest::newRow("view item") << "checkbox" << int(QStyle::PE_IndicatorItemViewItemCheck) << "CheckBox/checkbox";
    QTest::newRow("special") << "checkbox.special" << int(QStyle::PE_IndicatorCheckBox)
                             << "CheckBoxSpecial/checkboxspecial";
    QTest::newRow("radio button") << "radiobutton" << int(QStyle::PE_IndicatorRadioButton)
                                  << "RadioButton/radiobutton";
}

// The bundle has no picture for a disabled checked indicator: a disabled
// choice shows its checked picture in the disabled look instead of nothing.
void tst_MarlWindowsStyle::disabledCheckedIndicator()
{
    QFETCH(QString, role);
    QFETCH(int, element);
    QFETCH(QString, stem);
    const QString images = styletest::bundleRoot() + QStringLiteral("Images/");
    // Checks the precondition that the bundle has no disabled-checked file, so the fallback path
    // is what gets drawn.
    QVERIFY(QPixmap(images + stem + QStringLiteral("_checked_disabled.png")).isNull());
    const QPixmap checked(images + stem + QStringLiteral("_checked.png"));
    QVERIFY(!checked.isNull());

    const auto style = makeStyle();
    QWidget widget;
    widget.setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + role));
    QStyleOptionButton button;
    QStyleOptionViewItem item;
    // The view-item element reads a view-item option with checkState set; the other elements use a
    // button option.
    QStyleOption *option = &button;
    if (element == QStyle::PE_IndicatorItemViewItemCheck) {
        item.checkState = Qt::Checked;
        option = &item;
    }
    option->rect = QRect(QPoint(0, 0), checked.size());
    // Only State_On, without State_Enabled, makes the indicator disabled and checked.
    option->state = QStyle::State_On;
    // The style's disabled rendering is compared using the application palette.
    option->palette = QApplication::palette();
    // Each call draws onto a fresh canvas the size of the checked picture, so the enabled and
    // disabled drawings do not mix.
    const auto draw = [&](const QStyleOption &with) {
        QImage image = canvas(checked.width(), checked.height());
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PrimitiveElement(element), &with, &painter, &widget);
        return image;
    };
    const QImage disabled = draw(*option);
    // Converted to the canvas format so that QImage comparison checks the pixels.
    const QImage expected =
        style->generatedIconPixmap(QIcon::Disabled, checked, option).toImage().convertToFormat(disabled.format());
    QCOMPARE(disabled, expected);
    // Not the enabled look.
    option->state |= QStyle::State_Enabled;
    // The enabled drawing must differ, which shows the disabled look was really applied.
    QVERIFY(draw(*option) != disabled);
}

void tst_MarlWindowsStyle::toolButtonSize()
{
    const auto style = makeStyle();
    CMarlStyleHintReturnButtonSize size;
    size.pixmap = SP_MarlCloseDark;
    // SP_MarlCloseDark reports 16 by 16, its table size.
    QCOMPARE(style->styleHint(SH_MarlToolButtonSize, nullptr, nullptr, &size), 1);
    QCOMPARE(QSize(size.width, size.height), QSize(16, 16));

    CMarlStyleHintReturnButtonSize unknown;
    unknown.pixmap = QStyle::SP_DirIcon;
    QCOMPARE(style->styleHint(SH_MarlToolButtonSize, nullptr, nullptr, &unknown), 0);
    // For an unknown pixmap the hint returns 0, and width is -1 afterwards.
    QCOMPARE(unknown.width, -1);
}

void tst_MarlWindowsStyle::stateIconSize_data()
{
    QTest::addColumn<bool>("withDisabled");
    QTest::addColumn<QSize>("recorded");
    // Normal is 16 by 16 and disabled is 20 by 20; with both present, 20 by 20 is recorded, so
    // disabled loads after normal.
    QTest::newRow("normal and disabled") << true << QSize(20, 20);
    QTest::newRow("normal only") << false << QSize(16, 16);
}

// The recorded size of a state icon is that of the last picture that loaded.
void tst_MarlWindowsStyle::stateIconSize()
{
    QFETCH(bool, withDisabled);
    QFETCH(QSize, recorded);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A bundle root holding only the Save pictures, built in a temporary directory.
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("Images/CommonIcons"))));
    QImage normal(16, 16, QImage::Format_ARGB32);
    normal.fill(Qt::green);
    QVERIFY(normal.save(root.filePath(QStringLiteral("Images/CommonIcons/Save_normal.png"))));
    if (withDisabled) {
        QImage disabled(20, 20, QImage::Format_ARGB32);
        disabled.fill(Qt::gray);
        QVERIFY(disabled.save(root.filePath(QStringLiteral("Images/CommonIcons/Save_disabled.png"))));
    }
    // The trailing slash matters, because file names are joined to the root as in bundleRoot() +
    // "Images/...".
    const CMarlWindowsStyle style(root.path() + QLatin1Char('/'));
    CMarlStyleHintReturnButtonSize size;
    size.pixmap = SP_MarlSave;
    // The hint answers 1 for SP_MarlSave because at least the normal picture loaded.
    QCOMPARE(style.styleHint(SH_MarlToolButtonSize, nullptr, nullptr, &size), 1);
    QCOMPARE(QSize(size.width, size.height), recorded);
    // Everything else of that root is missing: metrics from it are 0.
    QVERIFY(style.standardPixmap(SP_MarlApplicationIcon).isNull());
    // The metric's picture is not under this root, so the metric is 0.
    QCOMPARE(style.pixelMetric(PM_MarlPhasedProgressHeight), 0);
}

// With QApplication included, QTEST_MAIN creates a QApplication, which setStyle, palettes and
// widgets need.
QTEST_MAIN(tst_MarlWindowsStyle)
#include "tst_marlwindowsstyle.moc"
