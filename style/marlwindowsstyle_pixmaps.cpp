// Standard pixmaps and icons of the widget set's style.

#include "style/marlwindowsstyle.h"

#include "widgets/marlstylevalues.h"

#include <QApplication>

namespace {

// Builds the style's tables of icons and pixmaps from picture files under imagePath(), then
// answers standardPixmap and standardIcon from those tables. registerStandardPixmaps fills m_icons
// in two ways: loadStateIcon loads one picture per mode from suffixed files, and addMultiSizeIcon
// loads one picture per listed size. It also records a display size per key in m_iconSizes, marks
// keys to mirror in m_mirroredIcons and loads single pictures into m_pixmaps. standardPixmap tries
// m_icons, then m_pixmaps, then members chosen by role or option, and finally the base style.
// Until registerStandardPixmaps has run, every table lookup misses and the base style answers.
struct StateSuffix
{
    // Appended to the stem to make the file name of one mode's picture.
    const char *suffix;
    // The icon mode that the loaded picture fills.
    QIcon::Mode mode;
};

// State icons: each picture fills one mode, always in the state Off.
const StateSuffix kStateSuffixes[] = {
    {"_normal.png", QIcon::Normal},
    {"_hover.png", QIcon::Active},
    {"_pressed.png", QIcon::Selected},
    {"_disabled.png", QIcon::Disabled},
};

} // namespace

// A file that fails to load leaves its mode empty. The size recorded is that of the last file that
// loaded in table order, so if only the normal and hover files load, the hover picture's size is
// kept.
QIcon CMarlWindowsStyle::loadStateIcon(const QString &stem, bool recordSize, int key)
{
    QIcon icon;
    // The size of the last picture that loaded; 0 x 0 when none did.
    QSize lastLoaded(0, 0);
    // Table order is normal, hover, pressed, disabled, which decides which picture's size ends in
    // lastLoaded.
    for (const StateSuffix &state : kStateSuffixes) {
        QPixmap picture;
        if (picture.load(imagePath() + stem + QLatin1String(state.suffix))) {
            icon.addPixmap(picture, state.mode, QIcon::Off);
            lastLoaded = picture.size();
        }
    }
    // With recordSize false, any size stored earlier under the key stays as it was.
    if (recordSize)
        m_iconSizes.insert(key, lastLoaded);
    return icon;
}

// With an empty size list the stem is itself a whole file name. Otherwise one file is tried per
// size, and sizes whose file fails are skipped.
void CMarlWindowsStyle::addMultiSizeIcon(const QString &stem, int key, const QList<QSize> &sizes)
{
    QIcon icon;
    if (sizes.isEmpty()) {
        QPixmap picture;
        if (picture.load(imagePath() + stem))
            icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
    } else {
        for (const QSize &size : sizes) {
            QPixmap picture;
            // For the stem "MainWindow/marl" and size 48 x 48, the path ends in
            // "MainWindow/marl_48x48.png".
            if (picture.load(imagePath() + stem + QStringLiteral("_%1x%2.png").arg(size.width()).arg(size.height())))
                icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
        }
    }
    // An icon none of whose pictures loads is left to the base style.
    if (icon.isNull())
        return;
    // Inserting again under the same key replaces the earlier icon.
    m_icons.insert(key, icon);
    // The display size recorded is the last size the icon lists for the normal mode.
    const QList<QSize> available = icon.availableSizes(QIcon::Normal, QIcon::Off);
    if (!available.isEmpty())
        m_iconSizes.insert(key, available.constLast());
}

void CMarlWindowsStyle::registerStandardPixmaps()
{
    // The first two stems get a size suffix per entry; the info icon's stem already names its
    // file, so its list is empty.
    addMultiSizeIcon(QStringLiteral("MainWindow/marl"), SP_MarlApplicationIcon, {QSize(16, 16), QSize(48, 48)});
    addMultiSizeIcon(QStringLiteral("CommonIcons/DefaultPhone"), SP_MarlDefaultPhone, {QSize(32, 32), QSize(48, 48)});
    addMultiSizeIcon(QStringLiteral("CommonIcons/Info_12x13.png"), SP_MarlInfo, {});

    // Two keys may share a stem, as both close keys do here; each key loads its own copy and
    // records its own size.
    const std::pair<StandardPixmap, const char *> stateIcons[] = {
        {SP_MarlTitleClose, "MainWindow/title_close"},
        {SP_TitleBarCloseButton, "MainWindow/title_close"},
        {SP_TitleBarMinButton, "MainWindow/title_min"},
        {SP_TitleBarMaxButton, "MainWindow/title_max"},
        {SP_TitleBarNormalButton, "MainWindow/title_rst"},
        {SP_MarlCloseDark, "SecondaryWindow/close_alone_dark"},
        {SP_MarlCloseLight, "CommonIcons/close_alone_light"},
        {SP_MarlTextLink, "SecondaryButton/TextLink/textlink"},
        {SP_MarlSecondaryButton, "SecondaryButton/Default/SecondaryButton"},
        {SP_MarlAdd, "CommonIcons/add_17x17"},
        {SP_MarlSave, "CommonIcons/Save"},
        {SP_MarlDelete, "CommonIcons/Delete"},
        {SP_MarlCancel, "CommonIcons/Cancel"},
        {SP_TrashIcon, "CommonIcons/trash_16x16"},
        {SP_MarlSearch, "CommonIcons/Search"},
        {SP_MarlProgressDone, "CommonIcons/progress_done"},
        {SP_MarlContactDefault, "CommonIcons/contact_default"},
    };
    // Unlike addMultiSizeIcon, the icon is stored even if none of its files loaded.
    for (const auto &entry : stateIcons)
        m_icons.insert(entry.first, loadStateIcon(QLatin1String(entry.second), true, entry.first));

    // standardIcon mirrors only these keys, and only in a right-to-left application.
    for (const StandardPixmap key :
         {SP_TitleBarCloseButton, SP_TitleBarMinButton, SP_TitleBarMaxButton, SP_TitleBarNormalButton, SP_MarlTextLink})
        m_mirroredIcons.insert(key);

    const std::pair<StandardPixmap, const char *> pixmaps[] = {
        {SP_MarlDragBubble, "DnD/DnD_Bubble.png"},
        {SP_MarlDragCopy, "DnD/DnD_Copy.png"},
        {SP_MarlDragMove, "DnD/DnD_Move.png"},
        {SP_MarlDragNotAllowed, "DnD/DnD_NotAllowed.png"},
        {SP_MarlDragPaper, "DnD/DnD_Paper.png"},
        {SP_MarlDragCursor, "DnD/MouseCursor.png"},
        {SP_MarlDragBubbleTranslucent, "DnD/DnD_semitrans_bubble.png"},
        {SP_MarlDragMoveTranslucent, "DnD/DnD_semitrans_Move.png"},
        {SP_MarlDragCopyTranslucent, "DnD/DnD_semitrans_Copy.png"},
        {SP_MarlDragNotAllowedTranslucent, "DnD/DnD_semitrans_NotAllowed.png"},
    };
    // Each picture is stored as loadPicture returns it, with no check.
    for (const auto &entry : pixmaps)
        m_pixmaps.insert(entry.first, loadPicture(QLatin1String(entry.second)));
}

// Lookup order: state and multi-size icons, then single pictures, then the switch below, then the
// base style.
QPixmap CMarlWindowsStyle::standardPixmap(StandardPixmap standardPixmap, const QStyleOption *option,
                                          const QWidget *widget) const
{
    const int key = standardPixmap;
    // The icon is rendered at the size recorded for its key in the normal mode and off state.
    if (m_icons.contains(key))
        return m_icons.value(key).pixmap(m_iconSizes.value(key), QIcon::Normal, QIcon::Off);
    if (m_pixmaps.contains(key))
        return m_pixmaps.value(key);

    // Compared as plain numbers because the widget set's values are not enumerators of
    // StandardPixmap.
    switch (static_cast<uint>(standardPixmap)) {
    case SP_MarlShadow: {
        // The shadow picture follows the role of the asking widget; any other role gets the main
        // frame's shadow.
        const QString role = styleRole(widget);
        if (role == QLatin1String("menu"))
            return m_menu;
        if (role == QLatin1String("listpopup.view.frame") || role == QLatin1String("menu.combobox"))
            return m_listShadow;
        return m_mainFrameShadow;
    }
    case SP_MarlWaitAnimationFrame:
        if (const auto *wait = marlstyleoption_cast<CMarlStyleOptionWaitAnimation>(option)) {
            // Only frame indexes 0 to 7 have a picture. Any other index, or a missing wait option,
            // breaks out of the switch to the base style.
            if (wait->frameIndex >= 0 && wait->frameIndex < 8) {
                const QPixmap &frame = m_waitFrames[wait->frameIndex];
                // For a right-to-left option, a mirrored copy of the frame is returned; otherwise
                // the stored frame itself.
                return wait->direction == Qt::RightToLeft ? mirroredPixmap(frame) : frame;
            }
        }
        break;
    case SP_MarlTextHighlightBubble:
        return m_textHighlightBubble;
    case SP_MarlSplashLogo:
        return m_splashLogo;
    case SP_TitleBarMenuButton:
        return m_titleBarIcon;
    default:
        break;
    }
    return CMarlCommonStyle::standardPixmap(standardPixmap, option, widget);
}

// The toolkit 6 asks standardIcon directly; the toolkit 4 reached the same
// answer through a slot named standardIconImplementation.
QIcon CMarlWindowsStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    const int key = standardIcon;
    // Keys missing from m_icons come from the base style and can still be mirrored below.
    const QIcon icon = m_icons.contains(key) ? m_icons.value(key)
                                             : CMarlCommonStyle::standardIcon(standardIcon, option, widget);
    // Mirroring follows the application's layout direction, not the widget's or the option's.
    if (QApplication::layoutDirection() == Qt::RightToLeft && m_mirroredIcons.contains(key))
        return mirroredIcon(icon, QSize(-1, -1));
    return icon;
}
