/*
 * Writes an Images tree of PNG pictures into a temporary folder that the object owns, and records
 * each picture's colour and size in hashes keyed by its path relative to Images. The constructor
 * builds the whole standard set through addSolid, addFrame and addSplit. Each of these takes its
 * colour from remember, which draws the next value of one shared counter. The order of the add
 * calls therefore decides which colour each picture gets. Tests build a style on root() and then
 * look up colour, secondColour and size by the same relative path to tell which picture covers a
 * probed pixel.
 */
#pragma once

// A picture root of solid colours for pixel probes of the style's drawing.
// Every picture the drawing tests look at is written under a temporary
// folder with a colour of its own and a known size, so that a probe tells
// which picture was drawn where. A "frame" picture has a coloured border and
// a transparent middle (to see what is drawn under it); a "split" picture
// has its left half in its colour and its right half in a second colour (to
// see which part of it was drawn).

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace styletest {

// QTemporaryDir removes the folder and every written picture when the object is destroyed, so a
// style built on root() must not outlive it.
class SolidPictureRoot
{
public:
    // Writes the standard set of pictures.
    SolidPictureRoot()
    {
        // Six state suffixes are shared by the check box and radio pictures. Three stems times six
        // states gives 18 pictures of 13 x 13, each in its own colour.
        const char *const indicatorStates[] = {"_unchecked_rollover.png", "_unchecked.png", "_checked_rollover.png",
                                               "_checked.png", "_checked_disabled.png", "_disabled.png"};
        for (const char *stem : {"CheckBox/checkbox", "RadioButton/radiobutton", "RadioButtonV2/radiobutton"})
            for (const char *state : indicatorStates)
                addSolid(QLatin1String(stem) + QLatin1String(state), QSize(13, 13));
        // The special check box uses the same six suffixes but a wide 73 x 14 size, so it cannot
        // be mistaken for a plain indicator by size.
        for (const char *state : indicatorStates)
            addSolid(QLatin1String("CheckBoxSpecial/checkboxspecial") + QLatin1String(state), QSize(73, 14));

        // The gradient buttons are frames with a 3 pixel border. At 87 x 30, that leaves a
        // transparent middle of 81 x 24 starting at (3, 3). Three kinds times four states gives 12
        // pictures.
        for (const char *kind : {"Black", "White", "Toolbar"})
            for (const char *state : kStates)
                addFrame(QStringLiteral("GradientButton/%1_%2.png").arg(QLatin1String(kind), QLatin1String(state)),
                         QSize(87, 30), 3);
        // Every stem gets the same 40 x 24 size, so only the colour tells these 12 pictures apart.
        for (const char *stem : {"SyncButton/sync", "SyncButton/smallsync", "Buttons/DownloadButton",
                                 "VideoPlayer/background"})
            for (const char *state : {"normal", "pressed", "hover"})
                addSolid(QStringLiteral("%1_%2.png").arg(QLatin1String(stem), QLatin1String(state)), QSize(40, 24));

        addSolid(QStringLiteral("ProgressBar/ProgressBarV2_bg.png"), QSize(219, 19));
        addSolid(QStringLiteral("ProgressBar/ProgressBarV2_fill.png"), QSize(219, 19));
        addSolid(QStringLiteral("ProgressBar/ProgressBarV2_fillcap.png"), QSize(6, 19));
        // The busy picture is 32 wide, so its halves are columns 0 to 15 and 16 to 31. It takes
        // two colours from the counter.
        addSplit(QStringLiteral("ProgressBar/ProgressBarV2_busy.png"), QSize(32, 9));
        addSolid(QStringLiteral("Music/music_player_progress_bg.png"), QSize(6, 6));
        addSolid(QStringLiteral("Music/music_player_progress_fill.png"), QSize(6, 6));

        for (const char *state : {"normal", "selected", "disabled"})
            addSolid(QStringLiteral("Menu/arrow_to_right_%1.png").arg(QLatin1String(state)), QSize(5, 9));
        addSolid(QStringLiteral("MenuButton/arrow_down.png"), QSize(9, 7));
        addSolid(QStringLiteral("MenuButton/arrow_down_pressed.png"), QSize(9, 7));

        // Each of the four states adds ten pictures, 40 in all. The horizontal and vertical scroll
        // bar parts are given transposed sizes.
        for (const char *state : kStates) {
            const QLatin1String s(state);
            addSolid(QStringLiteral("ScrollBar/Horizontal/Horizontal_Background_%1.png").arg(s), QSize(25, 21));
            addSolid(QStringLiteral("ScrollBar/Horizontal/Horizontal_Slider_%1.png").arg(s), QSize(55, 21));
            addSolid(QStringLiteral("ScrollBar/Horizontal/Horizontal_Button_Left_%1.png").arg(s), QSize(21, 21));
            addSolid(QStringLiteral("ScrollBar/Horizontal/Horizontal_Button_Right_%1.png").arg(s), QSize(21, 21));
            addSolid(QStringLiteral("ScrollBar/Vertical/Vertical_Background_%1.png").arg(s), QSize(21, 25));
            addSolid(QStringLiteral("ScrollBar/Vertical/Vertical_Slider_%1.png").arg(s), QSize(21, 55));
            addSolid(QStringLiteral("ScrollBar/Vertical/Vertical_Button_Up_%1.png").arg(s), QSize(21, 21));
            addSolid(QStringLiteral("ScrollBar/Vertical/Vertical_Button_Down_%1.png").arg(s), QSize(21, 21));
            addSolid(QStringLiteral("Slider/Groove_%1.png").arg(s), QSize(20, 6));
            addSolid(QStringLiteral("Slider/Handle_%1.png").arg(s), QSize(11, 11));
        }
        // The mini scroll bar pictures have no state suffix, so each of them exists once.
        addSolid(QStringLiteral("ScrollBar/Horizontal_Mini/background.png"), QSize(20, 8));
        addSolid(QStringLiteral("ScrollBar/Horizontal_Mini/slider.png"), QSize(10, 8));
        addSolid(QStringLiteral("ScrollBar/Vertical_Mini/background.png"), QSize(8, 20));
        addSolid(QStringLiteral("ScrollBar/Vertical_Mini/slider.png"), QSize(8, 10));
        // A 20 x 6 split gives two 10 column halves.
        addSplit(QStringLiteral("Slider/Groove_fill.png"), QSize(20, 6));

        for (const char *colour : {"yellow", "gray", "blue", "purple", "green"})
            addSolid(QStringLiteral("Dialog/%1_top.png").arg(QLatin1String(colour)), QSize(278, 25));
        addSolid(QStringLiteral("SecondaryWindow/WizardTop.png"), QSize(549, 24));
        addSolid(QStringLiteral("SecondaryWindow/TabViewTop.png"), QSize(426, 24));
        addSolid(QStringLiteral("SecondaryWindow/Bottom.png"), QSize(549, 42));
        // Each part letter gives a top picture of 22 x 22 and a bottom picture of 18 x 75, six
        // pictures in all.
        for (const char *part : {"L", "M", "R"}) {
            addSolid(QStringLiteral("MainWindow/mainframeTop%1.png").arg(QLatin1String(part)), QSize(22, 22));
            addSolid(QStringLiteral("MainWindow/mainframeBottom%1.png").arg(QLatin1String(part)), QSize(18, 75));
        }
        addSolid(QStringLiteral("MainWindow/titleBarIcon.png"), QSize(52, 13));
        addSolid(QStringLiteral("MainWindow/toolBar.png"), QSize(100, 66));
        addSolid(QStringLiteral("MainWindow/sizeGrip.png"), QSize(19, 19));

        for (const char *state : {"normal", "pressed", "hover"})
            addSolid(QStringLiteral("ComboBox/ComboBox_%1.png").arg(QLatin1String(state)), QSize(164, 27));
        addSolid(QStringLiteral("LineEdit/border_active.png"), QSize(28, 28));
        addSolid(QStringLiteral("LineEdit/border_active_in.png"), QSize(28, 28));
        addSolid(QStringLiteral("LineEdit/filterBorder.png"), QSize(24, 30));

        addSolid(QStringLiteral("ToolTip/ToolTip.png"), QSize(167, 30));
        addSolid(QStringLiteral("ToolTip/ToolTip_Arrowed.png"), QSize(201, 75));
        addSolid(QStringLiteral("ToolTip/ToolTip_Arrow_Up.png"), QSize(23, 24));
        addSolid(QStringLiteral("ToolTip/ToolTip_Arrow_Down.png"), QSize(23, 24));
        addSolid(QStringLiteral("ToolTip/ToolTip_Arrow_Left.png"), QSize(15, 24));
        addSolid(QStringLiteral("ToolTip/ToolTip_Arrow_Right.png"), QSize(15, 24));
        addSolid(QStringLiteral("RestoreToolTip/restore_arrow.png"), QSize(60, 20));

        addSolid(QStringLiteral("TabWidget/tab_selected.png"), QSize(30, 25));
        addSolid(QStringLiteral("TabWidget/tab_unselected.png"), QSize(30, 25));
        addSolid(QStringLiteral("Bridge/Bridge_mouseover_and_selected_bg.png"), QSize(54, 65));
        addSolid(QStringLiteral("Backgrounds/pane_header_bg.png"), QSize(9, 27));
        addSolid(QStringLiteral("Backgrounds/recipient_popup.png"), QSize(100, 80));
        addSolid(QStringLiteral("Backgrounds/vertical_makkara.png"), QSize(14, 196));
        addSolid(QStringLiteral("CommonIcons/Delete_normal.png"), QSize(14, 14));
        addSolid(QStringLiteral("CommonIcons/Delete_hover.png"), QSize(14, 14));
    }

    // When the temporary folder could not be created, the pictures have nowhere to go, so a test
    // should check this before using root().
    bool isValid() const { return m_dir.isValid(); }
    // The resource root to build the style with; ends with "/".
    QString root() const { return m_dir.path() + QLatin1Char('/'); }

    // An unknown name trips the assertion in debug builds. Without assertions, QHash::value
    // returns an invalid QColor, which sameColour treats as "fully transparent expected".
    QColor colour(const QString &name) const
    {
        Q_ASSERT(m_colours.contains(name));
        return m_colours.value(name);
    }
    // The right half of a split picture.
    QColor secondColour(const QString &name) const
    {
        // Only names added through addSplit have an entry here. Solid and frame pictures fail the
        // assertion.
        Q_ASSERT(m_second.contains(name));
        return m_second.value(name);
    }
    // An unknown name gives a default QSize, which is invalid (-1 x -1).
    QSize size(const QString &name) const { return m_sizes.value(name); }

    // This is public, so a test can add pictures after construction; each takes the next colour.
    // Adding an existing name replaces its hash entries and overwrites the file.
    void addSolid(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(remember(name, size));
        write(name, image);
    }

    // The four strips overlap at the corners, which are painted twice in the same colour. With a
    // border of 0, only the transparent fill remains.
    void addFrame(const QString &name, QSize size, int border)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QColor colour = remember(name, size);
        painter.fillRect(0, 0, size.width(), border, colour);
        painter.fillRect(0, size.height() - border, size.width(), border, colour);
        painter.fillRect(0, 0, border, size.height(), colour);
        painter.fillRect(size.width() - border, 0, border, size.height(), colour);
        painter.end();
        write(name, image);
    }

    // The left half gets width / 2 columns and the right half the rest: a width of 7 gives 3 and 4
    // columns. Together the two fills cover the whole image, so no prior fill is needed.
    void addSplit(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32);
        const QColor left = remember(name, size);
        // The right colour is not recorded through remember, so it has no entry in m_colours or
        // m_sizes. It is stored only in m_second.
        const QColor right = nextColour();
        m_second.insert(name, right);
        QPainter painter(&image);
        painter.fillRect(0, 0, size.width() / 2, size.height(), left);
        painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
        painter.end();
        write(name, image);
    }

private:
    // Shared by the gradient button loop and the scroll bar and slider loop, in this order of
    // states.
    static constexpr const char *kStates[] = {"normal", "pressed", "hover", "disabled"};

    // Opaque colours that differ from each other by at least 28 in a
    // channel, and from the grey, white and green of the style's tables.
    QColor nextColour()
    {
        // Worked values: n = 0 gives (20, 20, 235); n = 9 gives (48, 48, 235); n = 64 gives (20,
        // 20, 199). Red cycles every step, green every 8 steps and blue every 64 steps over 4
        // levels, so n = 256 repeats n = 0. The constructor's set uses 144 values.
        const int n = m_next++;
        return QColor(20 + (n % 8) * 28, 20 + ((n / 8) % 8) * 28, 235 - ((n / 64) % 4) * 36);
    }

    // The size is recorded here, not read back from the file, so size() reports the size asked
    // for.
    QColor remember(const QString &name, QSize size)
    {
        const QColor colour = nextColour();
        m_colours.insert(name, colour);
        m_sizes.insert(name, size);
        return colour;
    }

    // mkpath creates nested folders such as Images/ScrollBar/Horizontal before the save, since
    // QImage::save does not create folders.
    void write(const QString &name, const QImage &image)
    {
        const QString path = m_dir.path() + QStringLiteral("/Images/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        image.save(path, "PNG");
    }

    // Owns the folder; root() and write both build their paths from it.
    QTemporaryDir m_dir;
    // Holds the first, or only, colour of every added picture.
    QHash<QString, QColor> m_colours;
    // Holds the right-half colour of split pictures only.
    QHash<QString, QColor> m_second;
    QHash<QString, QSize> m_sizes;
    // Shared by all three add methods and only ever increases, so no two pictures of one object
    // share a colour until 256 have been drawn.
    int m_next = 0;
};

} // namespace styletest
