// The style's type family and its font roles.

#include "style/marlwindowsstyle.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QList>

#include <array>
#include <climits>

namespace {

// Family name returned by fontFamily() and set on the font of every role row whose face has the
// Family bit. resolveFontRole sets it whether or not any face file loaded.
const char kFamily[] = "Corvane Standard Multiscript";
// Appended directly to m_resourceRoot by fontPath() with no separator added, so m_resourceRoot
// must end in a separator for the face files below to be found.
const char kFontFolder[] = "Fonts/CorvaneStandardMS/";
// Loading order of the faces.
const char *const kFaceFiles[] = {
    "Corvane Standard Multi v2.1.ttf",
    "Corvane Standard Multi Bold Italic v1.1.ttf",
    "Corvane Standard Multi Bold v2.1.ttf",
    "Corvane Standard Multi Italic v1.1.ttf",
    "Corvane Standard Multi Light Italic v1.1.ttf",
    "Corvane Standard Multi Light v1.1.ttf",
};
// Point size of the application font before the script class is added.
constexpr int kApplicationFontSize = 10;

// Application fonts that a style of this class registered. Installing the
// style again replaces these, and only these: fonts that other code
// registered (the teasers' fonts, for one) stay.
QList<int> &registeredFaces()
{
    // A function-local static, created on first use and shared by every instance of the style.
    // polish() on any instance removes the faces that any earlier polish() registered.
    static QList<int> ids;
    return ids;
}

// --- Font role table -------------------------------------------------------

// Colour of a palette entry: a colour-table entry (with an alpha), or an
// explicit colour.
struct RoleColor
{
    // Colour-table key, or -1 when red, green and blue hold an explicit colour. resolveFontRole
    // picks between the two by testing entry >= 0.
    int entry;
    int red;
    int green;
    int blue;
    // Set after the colour is built in both cases, so it replaces any alpha the colour-table entry
    // carries.
    int alpha;
};

// E(15, 85) gives {15, 0, 0, 0, 85}: table entry 15 drawn at alpha 85. The zero channels are
// ignored because entry is not negative.
constexpr RoleColor E(int entry, int alpha = 255) { return {entry, 0, 0, 0, alpha}; }
// C(153, 153, 153, 125) gives {-1, 153, 153, 153, 125}. The negative entry makes resolveFontRole
// use the channels as given.
constexpr RoleColor C(int red, int green, int blue, int alpha = 255) { return {-1, red, green, blue, alpha}; }
// Opaque explicit colours shared by many rows.
constexpr RoleColor kWhite = C(255, 255, 255);
constexpr RoleColor kBlack = C(0, 0, 0);

// Groups of a palette entry; ActiveInactive writes two entries, active first.
enum RoleGroup { None, All, Active, Inactive, Disabled, ActiveInactive };

// One brush write into the palette: the resolved colour goes into role for the group or groups
// named by group.
struct RolePalette
{
    // None is 0, so the value-initialised slots of a row's four-slot palette array are None. A row
    // that lists two writes leaves slots three and four as None, and resolveFontRole stops at the
    // first of them.
    RoleGroup group;
    QPalette::ColorRole role;
    RoleColor color;
};

// Bit flags, not exclusive choices. Bold | Family (3) both bolds the font and switches its family;
// Plain (0) keeps the caller's family and clears bold.
enum Face { Plain = 0, Bold = 1, Family = 2 };

// Rows that need more than a fixed size.
enum Special { NoSpecial, PaneContent, SyncAllSize, SettingsHeaderSize };

// Sentinel meaning "leave the caller's lineSpacing unchanged". It is INT_MIN so that 0 and
// negative spacings such as -10 or -12 stay usable as real values.
constexpr int kNoLineSpacing = INT_MIN;
// Size 0 keeps the point size the caller's font already has. m_scriptClass is still added to it at
// the end of resolveFontRole.
constexpr int kKeepSize = 0;

// One table row: the four-part pattern it matches and what it sets on a matched role's font,
// palette and line spacing.
struct RoleRow
{
    // Compared with the first four dot-separated parts of the role. A row with "*" must follow
    // every more specific row sharing its other parts, or it would match first and hide them.
    const char *parts[4]; // "*" matches any part
    // Point size before m_scriptClass is added; kKeepSize keeps the caller's size.
    int size;
    int face;
    // Up to four writes, applied in order. A Disabled write after an All write for the same role
    // therefore replaces only the disabled colour, as in the gradient-button row.
    std::array<RolePalette, 4> palette;
    int lineSpacing;
    // Picks the size and palette rules in resolveFontRole that depend on the language or on the
    // role's fourth part.
    Special special;
};

using P = RolePalette;
// Short aliases for palette roles, used only to keep each table row on one line.
constexpr auto WT = QPalette::WindowText;
constexpr auto BT = QPalette::ButtonText;
constexpr auto SH = QPalette::Shadow;
constexpr auto LT = QPalette::Light;
constexpr auto HT = QPalette::HighlightedText;
constexpr auto ML = QPalette::Midlight;

// In matching order: the first row whose four parts match applies.
const RoleRow kRoleRows[] = {
    // The widget set's own roles.
    {{"widgetlibrary", "progressbar", "phased", "label"}, 8, Plain, {P{ActiveInactive, WT, E(16)}, P{Disabled, WT, C(153, 153, 153)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "progressbar", "normal", "label"}, 8, Plain, {P{ActiveInactive, WT, E(16)}, P{All, SH, C(153, 153, 153, 125)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "itemlist", "header", "label"}, 8, Plain, {P{All, WT, E(17)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "itemlist", "header", "button"}, 8, Plain, {P{ActiveInactive, BT, E(17)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "itemlist", "middle", "view"}, 13, Family, {}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "itemlist", "bottom", "button"}, kKeepSize, Family, {P{All, BT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "button", "secondary", "textlink"}, 9, Bold, {P{ActiveInactive, BT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "button", "secondary", "*"}, 10, Plain, {P{ActiveInactive, BT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "button", "gradient", "*"}, 8, Bold, {P{All, BT, E(16)}, P{Disabled, BT, C(51, 51, 51, 102)}, P{All, LT, kWhite}, P{Disabled, LT, C(255, 255, 255, 102)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "button", "menu", "*"}, 8, Plain, {P{All, BT, C(83, 83, 83)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "button", "bridge", "*"}, 8, Plain, {P{Active, WT, E(16)}, P{Inactive, WT, E(19)}, P{All, SH, C(255, 255, 255, 200)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "button", "actiontooltip", "*"}, 10, Plain, {P{All, BT, C(211, 211, 211)}, P{All, HT, kWhite}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "button", "radio", "*"}, kKeepSize, Bold, {}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "combobox", "view", "*"}, 8, Plain, {P{ActiveInactive, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "combobox", "frame", "*"}, 10, Plain, {P{ActiveInactive, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "combobox", "*", "*"}, kKeepSize, Plain, {P{ActiveInactive, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "lineedit", "*", "*"}, 10, Plain, {P{All, LT, E(19)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "textedit", "*", "*"}, 10, Plain, {P{All, LT, E(19)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "menu", "*", "*"}, 8, Plain, {}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "tooltip", "*", "*"}, 8, Plain, {}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "richtooltip", "info", "*"}, 10, Plain, {}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "richtooltip", "link", "*"}, 10, Plain, {}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "richtooltip", "checkbox", "*"}, 8, Plain, {}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "richtooltip", "header", "*"}, 10, Bold, {}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "groupbox", "*", "*"}, kKeepSize, Plain, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"widgetlibrary", "window", "main", "title"}, 8, Plain, {P{All, WT, E(19)}, P{All, SH, C(255, 255, 255, 200)}}, kNoLineSpacing, NoSpecial},

    // Message box, installer and shared application roles.
    {{"common", "pane", "header", "label"}, 13, Family, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"common", "pane", "header", "hint"}, 10, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"common", "pane", "subheader", "label"}, 10, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"common", "pane", "source", "item"}, 10, Plain, {P{All, WT, E(16)}, P{All, BT, C(156, 156, 156)}}, kNoLineSpacing, NoSpecial},
    {{"common", "pane", "items", "addbutton"}, 10, Plain, {P{ActiveInactive, BT, E(15)}, P{ActiveInactive, HT, E(6)}}, kNoLineSpacing, NoSpecial},
    {{"common", "pane", "items", "item"}, 10, Plain, {P{All, WT, E(16)}, P{All, ML, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"common", "pane", "items", "itemtop"}, 10, Plain, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"common", "pane", "items", "itemamount"}, 8, Plain, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"common", "pane", "items", "itembottom"}, 8, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"common", "pane", "content", "*"}, kKeepSize, Family, {}, kNoLineSpacing, PaneContent},
    {{"common", "dialog", "header", "label"}, 16, Family, {}, -10, NoSpecial},
    {{"common", "dialog", "body", "normal"}, 10, Plain, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"common", "dialog", "body", "hinttext"}, 10, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "header", "label"}, 16, Family, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "subheader", "label"}, 10, Bold, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "body", "normal"}, 10, Plain, {P{ActiveInactive, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "body", "bolded"}, 10, Bold, {P{ActiveInactive, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "body", "bullet"}, 10, Bold, {P{ActiveInactive, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "body", "warningzone"}, kKeepSize, Plain, {P{All, WT, kWhite}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "body", "subheader"}, kKeepSize, Plain, {P{All, WT, kWhite}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "body", "hinttext"}, 10, Plain, {P{All, WT, E(15)}, P{Disabled, WT, E(15, 85)}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "body", "hinttextrich"}, 10, Plain, {P{All, WT, E(15, 85)}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "body", "smallhint"}, 8, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "body", "small"}, 8, Plain, {P{All, WT, kBlack}}, kNoLineSpacing, NoSpecial},
    {{"common", "wizard", "checklist", "item"}, kKeepSize, Bold, {}, kNoLineSpacing, NoSpecial},
    {{"common", "mainframe", "button", "syncall"}, 9, Bold, {P{All, BT, E(16)}, P{Disabled, BT, C(51, 51, 51, 30)}, P{All, SH, kWhite}}, kNoLineSpacing, SyncAllSize},
    {{"common", "mainframe", "progressbar", "label"}, 8, Plain, {P{All, WT, C(119, 119, 119)}, P{All, SH, C(255, 255, 255, 200)}}, kNoLineSpacing, NoSpecial},
    {{"common", "mainframe", "bubble", "number"}, 9, Bold, {P{All, WT, kWhite}}, kNoLineSpacing, NoSpecial},
    {{"common", "dashboard", "home", "questiontext"}, 12, Plain, {}, kNoLineSpacing, NoSpecial},
    {{"common", "dashboard", "home", "synctext"}, 8, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"common", "dashboard", "home", "applicationname"}, 13, Family, {}, kNoLineSpacing, NoSpecial},
    {{"common", "dashboard", "home", "emptyhome"}, 12, Plain, {P{All, WT, C(192, 192, 192)}}, kNoLineSpacing, NoSpecial},
    {{"common", "dashboard", "home", "label"}, 10, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"common", "dashboard", "notify", "title"}, 12, Family, {P{All, WT, C(170, 221, 255)}}, -12, NoSpecial},
    {{"common", "dashboard", "notify", "header"}, 8, Bold, {P{All, WT, C(126, 126, 126)}}, 0, NoSpecial},
    {{"common", "dashboard", "notify", "body"}, 8, Plain, {P{All, WT, C(126, 126, 126)}}, 0, NoSpecial},
    {{"common", "dashboard", "button", "label"}, 9, Bold, {P{All, BT, E(16)}, P{Disabled, BT, C(51, 51, 51, 30)}, P{All, SH, kWhite}}, kNoLineSpacing, NoSpecial},

    // Roles of the applications built on the widget set.
    {{"messages", "pane", "content", "view"}, 13, Plain, {P{All, ML, C(195, 195, 195)}}, kNoLineSpacing, NoSpecial},
    {{"messages", "pane", "content", "editlabel"}, 10, Family, {P{All, BT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"messages", "pane", "content", "addrecipient"}, 13, Family, {P{All, WT, E(16)}, P{All, SH, C(255, 255, 255, 200)}}, kNoLineSpacing, NoSpecial},
    {{"messages", "pane", "content", "sendinfo"}, 8, Plain, {P{All, WT, E(17)}}, kNoLineSpacing, NoSpecial},
    {{"messages", "smartgroup", "button", "add"}, kKeepSize, Plain, {P{All, BT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"contacts", "pane", "content", "hinttext"}, 8, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"contacts", "pane", "content", "infotext"}, 10, Plain, {P{All, WT, kBlack}}, kNoLineSpacing, NoSpecial},
    {{"contacts", "conflictpage", "header", "label"}, 9, Bold, {}, kNoLineSpacing, NoSpecial},
    {{"contacts", "conflictpage", "body", "label"}, 8, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"contacts", "conflictpage", "selection", "radiobutton"}, 9, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"contacts", "conflictpage", "selection", "hint"}, 10, Plain, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"contacts", "conflictpage", "selection", "value"}, 10, Plain, {}, kNoLineSpacing, NoSpecial},
    {{"contacts", "conflictpage", "selection", "normal"}, 9, Plain, {}, kNoLineSpacing, NoSpecial},
    {{"carousel", "device", "status", "label"}, 8, Plain, {P{All, WT, C(119, 119, 119)}, P{All, SH, C(255, 255, 255, 200)}}, kNoLineSpacing, NoSpecial},
    {{"carousel", "device", "name", "label"}, 10, Bold, {P{All, WT, C(63, 63, 63)}, P{All, SH, C(255, 255, 255, 200)}}, kNoLineSpacing, NoSpecial},
    {{"carousel", "device", "notconnected", "label"}, 8, Plain, {P{All, BT, C(119, 119, 119)}, P{All, SH, C(255, 255, 255, 200)}}, kNoLineSpacing, NoSpecial},
    {{"carousel", "device", "*", "label"}, kKeepSize, Plain, {P{All, SH, C(255, 255, 255, 200)}}, kNoLineSpacing, NoSpecial},
    {{"carousel", "dialog", "header", "label"}, 9, Bold, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"carousel", "dialog", "body", "normal"}, 8, Bold, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"carousel", "dialog", "body", "hint"}, 8, Bold, {P{All, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"carousel", "dialog", "body", "*"}, 8, Bold, {}, kNoLineSpacing, NoSpecial},
    {{"music", "player", "metadata", "artist"}, 8, Plain, {P{All, WT, C(119, 119, 119)}, P{All, SH, C(246, 246, 246)}}, kNoLineSpacing, NoSpecial},
    {{"music", "player", "metadata", "track"}, 8, Plain, {P{All, WT, C(56, 56, 56)}, P{All, SH, C(246, 246, 246)}}, kNoLineSpacing, NoSpecial},
    {{"music", "player", "metadata", "*"}, 8, Plain, {P{All, SH, C(246, 246, 246)}}, kNoLineSpacing, NoSpecial},
    {{"ftu", "wizard", "bluetooth", "pin"}, 12, Bold, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"ftu", "wizard", "device", "name"}, 8, Plain, {P{All, WT, C(153, 153, 153)}}, kNoLineSpacing, NoSpecial},
    {{"cti", "dashboard", "notify", "progress"}, 8, Plain, {P{All, WT, C(126, 126, 126)}}, kNoLineSpacing, NoSpecial},
    {{"zvk", "wizard", "bulletlist", "number"}, 8, Plain, {P{All, WT, kWhite}}, kNoLineSpacing, NoSpecial},
    {{"marlaccount", "bridge", "button", "label"}, 11, Family, {P{ActiveInactive, BT, E(19)}}, kNoLineSpacing, NoSpecial},
    {{"marlaccount", "popup", "header", "*"}, 14, Family, {P{All, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"marlaccount", "popup", "body", "*"}, 8, Plain, {P{All, WT, C(124, 124, 124)}}, kNoLineSpacing, NoSpecial},
    {{"marlaccount", "popup", "link", "*"}, 7, Bold, {}, kNoLineSpacing, NoSpecial},
    {{"marlaccount", "wizard", "checkbox", "label"}, 8, Plain, {P{ActiveInactive, BT, kBlack}}, kNoLineSpacing, NoSpecial},
    {{"settings", "elements", "radio", "label"}, kKeepSize, Plain, {P{ActiveInactive, BT, kBlack}}, kNoLineSpacing, NoSpecial},
    {{"settings", "elements", "description", "hint"}, 9, Plain, {P{ActiveInactive, WT, E(15)}}, kNoLineSpacing, NoSpecial},
    {{"settings", "elements", "description", "normal"}, 9, Plain, {P{ActiveInactive, WT, kBlack}}, kNoLineSpacing, NoSpecial},
    {{"settings", "elements", "description", "*"}, 9, Plain, {}, kNoLineSpacing, NoSpecial},
    {{"settings", "elements", "header", "checkbox"}, kKeepSize, Bold, {P{ActiveInactive, BT, kBlack}}, kNoLineSpacing, NoSpecial},
    {{"settings", "elements", "header", "label"}, 11, Bold | Family, {}, kNoLineSpacing, SettingsHeaderSize},
    {{"maps", "pane", "content", "downloadbutton"}, 9, Bold, {P{ActiveInactive, BT, kWhite}}, kNoLineSpacing, NoSpecial},
    {{"photos", "dialog", "properties", "rowheader"}, 10, Bold, {P{ActiveInactive, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"photos", "dialog", "properties", "roweditor"}, 10, Plain, {P{ActiveInactive, WT, E(16)}}, kNoLineSpacing, NoSpecial},
    {{"photos", "dialog", "properties", "*"}, 10, Plain, {P{ActiveInactive, WT, E(16)}}, kNoLineSpacing, NoSpecial},
};

// Only the first four parts are compared, so a role with more parts, such as "a.b.c.d.e", matches
// a row written for "a.b.c.d". Callers must pass at least four parts; resolveFontRole checks this
// before calling.
bool matches(const RoleRow &row, const QStringList &parts)
{
    for (int i = 0; i < 4; ++i) {
        const QLatin1String expected(row.parts[i]);
        // Comparison is case-sensitive. An empty part produced by two adjacent dots matches only
        // "*".
        if (expected != QLatin1String("*") && parts.at(i) != expected)
            return false;
    }
    return true;
}

} // namespace

// Static, so callers can get the family name without a style instance.
QString CMarlWindowsStyle::fontFamily()
{
    return QLatin1String(kFamily);
}

// Folder the face files are read from, under the style's resource root.
QString CMarlWindowsStyle::fontPath() const
{
    return m_resourceRoot + QLatin1String(kFontFolder);
}

// With kApplicationFontSize 10 and an m_scriptClass of 2, the application font gets 12 points.
int CMarlWindowsStyle::applicationFontSize() const
{
    return kApplicationFontSize + m_scriptClass;
}

// Order matters here. The base polish runs first, the toolkit style's Alt-key filter is then
// removed, the faces are re-registered, the application font is resized and this style's filter is
// installed last.
void CMarlWindowsStyle::polish(QApplication *application)
{
    // Runs first so the steps below act on the application after the base style's own polish.
    CMarlCommonStyle::polish(application);
    // The toolkit's Windows style follows the Alt key with an application
    // filter of its own; this style's filter does that work instead.
    if (application && baseStyle())
        application->removeEventFilter(baseStyle());

    // Removing the faces registered by an earlier polish before loading again means a second
    // polish() does not register each face twice.
    QList<int> &faces = registeredFaces();
    for (const int id : std::as_const(faces))
        QFontDatabase::removeApplicationFont(id);
    faces.clear();
    // Files are read in kFaceFiles order. A missing or unreadable file is skipped without error,
    // so polish() still completes with fewer faces.
    for (const char *faceFile : kFaceFiles) {
        QFile file(fontPath() + QLatin1String(faceFile));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The font database returns -1 for data it rejects; only non-negative ids are kept for
        // later removal.
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        if (id >= 0)
            faces.append(id);
    }

    // Starts from the current application font so its family and other attributes stay. The point
    // size is set absolutely rather than added, so repeated polish() calls do not make the font
    // grow.
    QFont font = QApplication::font();
    font.setPointSize(applicationFontSize());
    font.setStyle(QFont::StyleNormal);
    // Both strategy flags are combined into one value; setStyleStrategy replaces any strategy the
    // font had before.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferDevice | QFont::PreferQuality));
    QApplication::setFont(font);

    // Installed on the application so this style's filter sees the application's events in place
    // of the base style's removed filter.
    if (application)
        application->installEventFilter(this);
}

// Reverses only the filter installation. The registered faces and the resized application font
// stay until the next polish() replaces them.
void CMarlWindowsStyle::unpolish(QApplication *application)
{
    CMarlCommonStyle::unpolish(application);
    if (application)
        application->removeEventFilter(this);
}

// Adjusts the caller's palette, font and lineSpacing in place, starting from their current values.
// It returns false, touching nothing, only for an empty role or one with fewer than four parts.
// With no matching row it still returns true, clears bold and italic and adds m_scriptClass to a
// point size.
bool CMarlWindowsStyle::resolveFontRole(const QString &role, QPalette &palette, QFont &font, int &lineSpacing) const
{
    if (role.isEmpty())
        return false;
    // KeepEmptyParts counts parts by dots, so "a..c.d" gives four parts with an empty second and
    // still reaches the table.
    const QStringList parts = role.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 4)
        return false;

    // The first matching row in table order wins; later rows are never consulted.
    const RoleRow *row = nullptr;
    for (const RoleRow &candidate : kRoleRows) {
        if (matches(candidate, parts)) {
            row = &candidate;
            break;
        }
    }

    bool bold = false;
    if (row) {
        int size = row->size;
        // For language "ara" the syncall row's 9 becomes 7 and the settings header's 11 becomes
        // 12, before m_scriptClass is added.
        if (row->special == SyncAllSize && m_language == QLatin1String("ara"))
            size = 7;
        else if (row->special == SettingsHeaderSize && m_language == QLatin1String("ara"))
            size = 12;
        // For "common.pane.content.emptytitle" the fourth part ends in "title", giving size 13 and
        // spacing -9, and starts with "empty", giving grey text. A fourth part with neither suffix
        // keeps the caller's size.
        if (row->special == PaneContent) {
            const QString &fourth = parts.at(3);
            if (fourth.endsWith(QLatin1String("title"))) {
                size = 13;
                lineSpacing = -9;
            } else if (fourth.endsWith(QLatin1String("info"))) {
                size = 8;
                lineSpacing = -6;
            }
            const QColor text = fourth.startsWith(QLatin1String("empty")) ? QColor(178, 178, 178) : colorTableEntry(16);
            // Written before the row's palette loop. The PaneContent row has no palette entries,
            // so nothing overrides this text colour.
            palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(text));
        }
        // kKeepSize rows and PaneContent roles with neither suffix leave the font's size alone
        // here.
        if (size != kKeepSize)
            font.setPointSize(size);

        // Stops at the first None slot, so filled slots must come before empty ones.
        for (const RolePalette &entry : row->palette) {
            if (entry.group == None)
                break;
            // A table colour and an explicit colour both end up as a QColor whose alpha is then
            // replaced.
            QColor colour = entry.color.entry >= 0
                              ? colorTableEntry(entry.color.entry)
                              : QColor(entry.color.red, entry.color.green, entry.color.blue);
            colour.setAlpha(entry.color.alpha);
            const QBrush brush(colour);
            switch (entry.group) {
            case All:
                palette.setBrush(QPalette::All, entry.role, brush);
                break;
            case Active:
                palette.setBrush(QPalette::Active, entry.role, brush);
                break;
            case Inactive:
                palette.setBrush(QPalette::Inactive, entry.role, brush);
                break;
            case Disabled:
                palette.setBrush(QPalette::Disabled, entry.role, brush);
                break;
            // Writes the same brush to the active and inactive groups, leaving the disabled group
            // as the caller's palette had it.
            case ActiveInactive:
                palette.setBrush(QPalette::Active, entry.role, brush);
                palette.setBrush(QPalette::Inactive, entry.role, brush);
                break;
            // Never reached, because the loop breaks on None first; it only completes the switch
            // over the enum.
            case None:
                break;
            }
        }
        // Rows holding kNoLineSpacing leave whatever lineSpacing the caller passed, or the
        // PaneContent value set above.
        if (row->lineSpacing != kNoLineSpacing)
            lineSpacing = row->lineSpacing;
        // Only computed here and applied after the block, so a role with no matching row also ends
        // up not bold.
        bold = (row->face & Bold) != 0;
        if (row->face & Family)
            font.setFamily(fontFamily());
    }

    // Every resolved role is upright, so an italic in the caller's font is dropped.
    font.setStyle(QFont::StyleNormal);
    font.setBold(bold);
    // A font sized in pixels keeps its size.
    if (font.pointSize() > 0)
        font.setPointSize(font.pointSize() + m_scriptClass);
    return true;
}
