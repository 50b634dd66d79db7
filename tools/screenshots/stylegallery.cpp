// stylegallery: renders the style's pictures and a few compositions of them
// into PNG files, to look at the artwork as a user would see it.
//
// usage: stylegallery <output folder>
//
// pictures.png   every picture of the bundle on a neutral ground
// window.png     the installer's window: title, page, progress, buttons
// dialogs.png    a message box, the copy dialog, tooltips and controls
// widgets.png    real widgets drawn by the style (phased bar, option group)
// dialog.png     a standard window with a dialog over it, as the screen shows
//                them (needs a real display)
// controls.png   controls drawn by the style by role, in their states:
//                buttons, progress bars, menu items, indicators, title
//                bars, scroll bars, line edits, combo box, tooltip, labels
// details.png    parts of the above enlarged three times, to judge edges
// icons.png      the icons enlarged three times

#include "galleryhelpers.h"
#include "style/marlwindowsstyle.h"
#include "widgets/marldialog.h"
#include "widgets/marldialogtitlebar.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marlstandardwindow.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Used both for every picture path and as the resource root the style is built with in main.
const QString kRoot = QStringLiteral(":/InstallerStyle/Resources/");

// Pictures live under "Images/" below the root. A name that is not in the bundle yields a null
// pixmap.
QPixmap picture(const QString &name)
{
    return QPixmap(kRoot + QStringLiteral("Images/") + name);
}

// Passes the picture, the target rectangle and the border widths (left, top, right, bottom) to the
// style's border-pixmap drawing.
void nine(QPainter &p, const QString &name, const QRect &r, int l, int t, int rr, int b)
{
    CMarlCommonStyle::drawBorderPixmap(&p, picture(name), r, l, t, rr, b);
}

// Starts from the application's font and palette and lets resolveFontRole adjust both for role.
// The spacing it reports is not used here. The palette is copied out only when a pointer is given.
QFont roleFont(const CMarlWindowsStyle &style, const QString &role, QPalette *palette = nullptr)
{
    QFont font = QApplication::font();
    QPalette pal = QApplication::palette();
    int spacing = 0;
    style.resolveFontRole(role, pal, font, spacing);
    if (palette)
        *palette = pal;
    return font;
}

// The pen is colour when that colour is valid, otherwise the role palette's active WindowText. By
// default the text is top-left aligned and wraps at word boundaries.
void text(QPainter &p, const CMarlWindowsStyle &style, const QString &role, const QRect &r, const QString &s,
          int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, const QColor &colour = QColor())
{
    QPalette pal;
    p.setFont(roleFont(style, role, &pal));
    p.setPen(colour.isValid() ? colour : pal.color(QPalette::Active, QPalette::WindowText));
    p.drawText(r, flags, s);
}

// A gradient button as the control drawing paints it: the look's gradient,
// its frame, the label centred in the contents rectangle.
void gradientButton(QPainter &p, const CMarlWindowsStyle &style, const QRect &r, bool positive, int state,
                    const QString &label)
{
    // Draws a gradient button whose state must be 0 to 3: normal, pressed, hover or disabled.
    // Positive selects the Black pictures and negative the White ones. For example, positive with
    // state 2 loads "GradientButton/Black_hover.png".
    const char *kind = positive ? "Black" : "White";
    const char *states[] = {"normal", "pressed", "hover", "disabled"};
    const QColor top = positive ? QColor(138, 138, 138) : QColor(255, 255, 255);
    const QColor bottom = positive ? QColor(67, 67, 67) : QColor(225, 225, 225);
    CMarlWindowsStyle::GradientButtonLook look;
    look.pixmap = picture(QStringLiteral("GradientButton/%1_%2.png").arg(QLatin1String(kind), QLatin1String(states[state])));
    // Pressed (state 1) swaps the top and bottom colours, so the gradient runs the other way.
    look.topColor = state == 1 ? bottom : top;
    look.bottomColor = state == 1 ? top : bottom;
    // Disabled gives both colours an alpha of 102 out of 255, about 40 %.
    if (state == 3) {
        look.topColor.setAlpha(102);
        look.bottomColor.setAlpha(102);
    }
    style.drawGradientLook(&p, r, look);
    QPalette pal;
    p.setFont(roleFont(style, QStringLiteral("widgetlibrary.button.gradient.label"), &pal));
    // The positive label is always white; the negative label uses the role palette's ButtonText. A
    // disabled label gets an alpha of 110.
    QColor colour = positive ? QColor(Qt::white) : pal.color(QPalette::Active, QPalette::ButtonText);
    if (state == 3)
        colour.setAlpha(110);
    p.setPen(colour);
    // The label area is inset 15 px on each side, 5 px at the top and 7 px at the bottom: a 100x31
    // button gets a 70x19 area at (15, 5).
    p.drawText(QRect(r.left() + 15, r.top() + 5, r.width() - 30, r.height() - 12), Qt::AlignCenter, label);
}

// The V2 progress bar as the progress drawing paints it.
void progressBar(QPainter &p, const QRect &r, qreal fraction, int busyOffset)
{
    // Draws a V2 progress bar from pictures. The bar is always 19 px high and centred in r: a 25
    // px high r puts its top 12 - 9 = 3 px down, and a 19 px high r puts it at r's top.
    const QRect b(r.left(), r.top() + r.height() / 2 - 19 / 2, r.width(), 19);
    // The background keeps 8 px at each end and stretches in between; there are no top or bottom
    // borders.
    nine(p, QStringLiteral("ProgressBar/ProgressBarV2_bg.png"), b, 8, 0, 8, 0);
    // The filled width is truncated: 483 px at 0.62 gives 299.46, so 299 px.
    const QRect f(b.left(), b.top(), int(b.width() * fraction), b.height());
    p.save();
    // The fill picture is laid out over the whole bar and clipped to the filled part. This way its
    // right end is cut off, not squeezed into the smaller width.
    p.setClipRect(f);
    nine(p, QStringLiteral("ProgressBar/ProgressBarV2_fill.png"), b, 8, 0, 8, 0);
    // The union of stepped rectangles traces the bar's rounded ends, insetting the sides up to 7
    // px near the top and bottom edges.
    QRegion round;
    round += QRect(QPoint(b.left() + 3, b.top() + 7), QPoint(b.right() - 3, b.bottom() - 7));
    round += QRect(QPoint(b.left() + 4, b.top() + 6), QPoint(b.right() - 4, b.bottom() - 6));
    round += QRect(QPoint(b.left() + 5, b.top() + 5), QPoint(b.right() - 5, b.bottom() - 5));
    round += QRect(QPoint(b.left() + 6, b.top() + 4), QPoint(b.right() - 6, b.bottom() - 4));
    round += QRect(QPoint(b.left() + 7, b.top()), QPoint(b.right() - 7, b.bottom()));
    // setClipRegion replaces the clip to f, so the cap drawn just past f's right edge is clipped
    // only by the rounded outline.
    p.setClipRegion(round);
    p.drawPixmap(f.right() + 1, f.top(), picture(QStringLiteral("ProgressBar/ProgressBarV2_fillcap.png")));
    const QPixmap busy = picture(QStringLiteral("ProgressBar/ProgressBarV2_busy.png"));
    QRect s(QPoint(f.left(), f.top() + 5), QPoint(f.right(), f.bottom() - 5));
    // The tiles start one tile width left of f, moved right by busyOffset modulo the tile width.
    // With a 20 px tile and an offset of 9, they start 11 px left of f. The busy picture must
    // load, or the modulo divides by zero.
    s.setLeft(s.left() + (busyOffset % busy.width()) - busy.width());
    // The clip is replaced again, this time by the filled part minus 5 px at the top and bottom,
    // so the stripes never reach past the fill.
    p.setClipRect(f.intersected(QRect(QPoint(f.left(), f.top() + 5), QPoint(f.right(), f.bottom() - 5))));
    p.drawTiledPixmap(s, busy);
    p.restore();
}

// Draws the indicator 2 px lower than at. The label starts 8 px right of the indicator, in a
// 300x20 box centred vertically.
void checkRow(QPainter &p, const CMarlWindowsStyle &style, const QPoint &at, const QString &pic, const QString &label)
{
    const QPixmap indicator = picture(pic);
    p.drawPixmap(at.x(), at.y() + 2, indicator);
    text(p, style, QStringLiteral("common.wizard.body.normal"), QRect(at.x() + indicator.width() + 8, at.y() - 1, 300, 20),
         label, Qt::AlignLeft | Qt::AlignVCenter);
}

QImage renderPictures()
{
    QStringList names;
    // Lists every file under the bundle's Images folder, including subfolders, as full resource
    // paths sorted as strings.
    QDirIterator it(kRoot + QStringLiteral("Images"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(it.next());
    names.sort();
    // Large pictures get a row of their own, scaled down.
    const int columnWidth = 150;
    // Ten columns of 150 px make the sheet 1520 px wide. The height of 2600 is only a bound; the
    // result is cropped to the rows actually used.
    const int columns = 10;
    QImage sheet(columns * columnWidth + 20, 2600, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(236, 238, 240));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = QApplication::font();
    font.setPixelSize(9);
    p.setFont(font);
    int x = 10;
    int y = 10;
    int rowHeight = 0;
    for (const QString &path : names) {
        QPixmap pm(path);
        // Files that do not load as pictures are skipped and take no cell.
        if (pm.isNull())
            continue;
        QSize shown = pm.size();
        // A picture wider than 140 px is fitted into 140x400 keeping its aspect ratio: 300x60
        // becomes 140x28.
        if (shown.width() > columnWidth - 10)
            shown.scale(columnWidth - 10, 400, Qt::KeepAspectRatio);
        // Pictures of at most 16x16 are drawn at twice their size, so a 12x12 icon shows as 24x24.
        if (shown.width() <= 16 && shown.height() <= 16)
            shown *= 2;
        // A picture wraps to a new row when its cell would pass the sheet's width. The tenth cell
        // starts at x = 1360 and ends at 1510, which fits; an eleventh would start at 1510, so
        // each row holds ten.
        if (x + columnWidth > sheet.width()) {
            x = 10;
            // The extra 24 px leave room under each row for the two-line captions.
            y += rowHeight + 24;
            rowHeight = 0;
        }
        // The white patch shows the picture's own bounds and transparent parts against the grey
        // sheet.
        p.fillRect(QRect(x, y, shown.width(), shown.height()), Qt::white);
        p.drawPixmap(QRect(QPoint(x, y), shown), pm);
        p.setPen(QColor(90, 90, 90));
        // Strips the root and the 7 characters of "Images/", leaving the path inside the picture
        // folder.
        const QString name = path.mid(kRoot.size() + 7);
        // The caption gives the picture's real size, not the size it is drawn at.
        p.drawText(QRect(x, y + shown.height() + 1, columnWidth - 6, 22), Qt::TextWrapAnywhere,
                   QStringLiteral("%1 %2x%3").arg(name).arg(pm.width()).arg(pm.height()));
        rowHeight = std::max(rowHeight, shown.height());
        x += columnWidth;
    }
    p.end();
    // The crop keeps 40 px below the last row; std::min keeps the copy inside the sheet.
    return sheet.copy(0, 0, sheet.width(), std::min(sheet.height(), y + rowHeight + 40));
}

// The installer's main window with its shadow, drawn as the style and the
// wizard would: grey title, caption buttons, a page with a header, text,
// the step bar and the progress bar, and the button row.
QImage renderWindow(const CMarlWindowsStyle &style)
{
    // Paints the window by hand rather than from widgets. The 553x382 window sits on a 629x464
    // image: 36x42 px for the shadow plus a 40 px margin.
    const QSize window(553, 382);
    QImage image(window.width() + 36 + 40, window.height() + 42 + 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(214, 220, 226));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow rectangle starts 18 px left of and 10 px above the window's origin, and its
    // borders 18, 10, 18, 32 match those offsets: 18 px on each side, 10 px above and 32 px below.
    const QPoint origin(38, 30);
    nine(p, QStringLiteral("MainWindow/mainframe-shadow.png"),
         QRect(origin - QPoint(18, 10), window + QSize(36, 42)), 18, 10, 18, 32);
    p.save();
    p.translate(origin);
    // The mask rounds the top-left corner and both bottom corners by stepping rows inward by up to
    // 6 px; every top row reaches r, so the top-right corner stays square.
    QRegion mask;
    {
        // The coordinates start at 0 because the painter is already translated to the window's
        // origin.
        const int l = 0, t = 0, r = window.width() - 1, bb = window.height() - 1;
        auto rows = [](int y1, int y2, int x1, int x2) { return QRegion(QRect(QPoint(x1, y1), QPoint(x2, y2))); };
        mask += rows(t, t, l + 6, r);
        mask += rows(t + 1, t + 1, l + 4, r);
        mask += rows(t + 2, t + 2, l + 3, r);
        mask += rows(t + 3, t + 3, l + 2, r);
        mask += rows(t + 4, t + 5, l + 1, r);
        mask += rows(t + 6, bb - 6, l, r);
        mask += rows(bb - 5, bb - 4, l + 1, r - 1);
        mask += rows(bb - 3, bb - 3, l + 2, r - 2);
        mask += rows(bb - 2, bb - 2, l + 3, r - 3);
        mask += rows(bb - 1, bb - 1, l + 4, r - 4);
        mask += rows(bb, bb, l + 6, r - 6);
    }
    // Everything painted from here on, the white ground included, is clipped to the rounded
    // outline.
    p.setClipRegion(mask);
    p.fillRect(QRect(QPoint(0, 0), window), Qt::white);
    // Title bar: the grey title, the mark, the caption buttons.
    nine(p, QStringLiteral("Dialog/gray_top.png"), QRect(0, 0, window.width(), 22), 18, 0, 18, 0);
    p.drawPixmap(8, 4, picture(QStringLiteral("MainWindow/titleBarIcon.png")));
    p.drawPixmap(window.width() - 30, 0, picture(QStringLiteral("MainWindow/title_close_hover.png")));
    p.drawPixmap(window.width() - 61, 0, picture(QStringLiteral("MainWindow/title_min_normal.png")));
    // The title is centred across the full width of the 22 px grey bar, not beside the mark.
    text(p, style, QStringLiteral("widgetlibrary.window.main.title"), QRect(0, 0, window.width(), 22),
         QStringLiteral("Installer"), Qt::AlignCenter);

    // Page header and text.
    const int margin = 35;
    text(p, style, QStringLiteral("common.wizard.header.label"), QRect(margin, 40, 480, 30),
         QStringLiteral("Installing Corvane Marl Suite"));
    text(p, style, QStringLiteral("common.wizard.body.normal"), QRect(margin, 78, 480, 40),
         QStringLiteral("Please wait while the programs are installed. This may take a few minutes."));

    // Step bar drawn by the style (phased bar), with labels.
    QWidget phasedOwner;
    // phasedOwner is never shown; it only carries the role property that tells the style to draw
    // the phased bar.
    phasedOwner.setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.progressbar.phased"));
    CMarlStyleOptionPhasedProgressBar phased;
    // The bar spans the window less both margins: 553 - 2 × 35 = 483 px.
    phased.rect = QRect(margin, 126, window.width() - 2 * margin, 30);
    phased.minimum = 0;
    // The range 0 to 4 with progress 2 puts the bar at the third of the four labelled phases,
    // keyed 0 to 3.
    phased.maximum = 4;
    phased.progress = 2;
    phased.textVisible = true;
    phased.dark = true;
    QPalette labelPalette;
    // The phased label role supplies both the option's palette and metrics and the painter's font,
    // which is set just before drawControl.
    const QFont labelFont = roleFont(style, QStringLiteral("widgetlibrary.progressbar.phased.label"), &labelPalette);
    phased.palette = labelPalette;
    phased.fontMetrics = QFontMetrics(labelFont);
    phased.phaseTexts = {{0, QStringLiteral("Welcome")},
                         {1, QStringLiteral("Licence")},
                         {2, QStringLiteral("Install")},
                         {3, QStringLiteral("Finish")}};
    p.setFont(labelFont);
    style.drawControl(QStyle::CE_ProgressBar, &phased, &p, &phasedOwner);

    // Progress of the current step.
    text(p, style, QStringLiteral("common.wizard.body.hinttext"), QRect(margin, 176, 480, 18),
         QStringLiteral("Installing Marl Suite Core..."));
    // Uses the same 483 px width, so the fill is 299 px wide, with the busy stripes shifted by 9.
    progressBar(p, QRect(margin, 196, window.width() - 2 * margin, 19), 0.62, 9);

    // Teaser area with splitter.
    p.drawPixmap(margin + 150, 226, picture(QStringLiteral("Installer/ProgressPageSplitter.png")).scaled(14, 70));
    // The check icon is scaled smoothly into 40x40 keeping its aspect, above the shadow picture
    // drawn at y 244.
    const QPixmap check = picture(QStringLiteral("Installer/Icon_OK.png"));
    p.drawPixmap(margin + 10, 244, picture(QStringLiteral("Installer/IconShadow80x7.png")));
    p.drawPixmap(margin + 26, 202 + 40, check.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    text(p, style, QStringLiteral("common.wizard.body.smallhint"), QRect(margin + 180, 236, 300, 50),
         QStringLiteral("Sync contacts, music and photos with one click."));

    // Button row at the bottom.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(226, 226, 227));
    p.drawLine(0, window.height() - 52, window.width(), window.height() - 52);
    // Both buttons are 100x31 and sit 42 px above the bottom. Cancel starts at 553 - 225 = 328 and
    // Next at 553 - 115 = 438, leaving a 10 px gap between them.
    gradientButton(p, style, QRect(window.width() - 2 * 100 - 25, window.height() - 42, 100, 31), false, 0,
                   QStringLiteral("Cancel"));
    // Next is the positive button and is shown in the hover state (2).
    gradientButton(p, style, QRect(window.width() - 100 - 15, window.height() - 42, 100, 31), true, 2,
                   QStringLiteral("Next"));
    // Restoring drops both the translation and the mask clip before the image is returned.
    p.restore();
    p.setClipping(false);
    // The window's outline follows the mask.
    return image;
}

QImage renderDialogs(const CMarlWindowsStyle &style)
{
    // Every composition shares one 900x560 sheet on the desktop ground colour.
    QImage image(900, 560, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(214, 220, 226));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Message box: shadow, blue title with close icon, text, bottom bar.
    const QRect box(30, 30, 400, 200);
    // The same shadow borders as the main window, so the message box matches its depth.
    nine(p, QStringLiteral("MainWindow/mainframe-shadow.png"), box.adjusted(-18, -10, 18, 32), 18, 10, 18, 32);
    p.fillRect(box, Qt::white);
    nine(p, QStringLiteral("Dialog/blue_top.png"), QRect(box.left(), box.top(), box.width(), 22), 18, 0, 18, 0);
    p.drawPixmap(box.right() - 20, box.top() + 3, picture(QStringLiteral("SecondaryWindow/close_alone_dark_normal.png")));
    // The info icon is scaled smoothly to fit 32x32 whatever its own size.
    p.drawPixmap(box.left() + 20, box.top() + 40, picture(QStringLiteral("Installer/Icon_info.png")).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    text(p, style, QStringLiteral("common.dialog.header.label"), QRect(box.left() + 64, box.top() + 36, 320, 28),
         QStringLiteral("Restart required"));
    text(p, style, QStringLiteral("common.dialog.body.normal"), QRect(box.left() + 64, box.top() + 70, 320, 60),
         QStringLiteral("The installation is complete. Restart the computer now to finish it?"));
    // The bottom bar is 42 px high and ends on the box's last row: box.bottom() is 229, so the bar
    // spans 188 to 229.
    nine(p, QStringLiteral("SecondaryWindow/Bottom.png"), QRect(box.left(), box.bottom() - 41, box.width(), 42), 18, 0, 18, 0);
    // box.right() is 429, so Restart starts at 229 and Later at 327. Each is 92 px wide, leaving 6
    // px between them.
    gradientButton(p, style, QRect(box.right() - 200, box.bottom() - 36, 92, 31), true, 0, QStringLiteral("Restart"));
    gradientButton(p, style, QRect(box.right() - 102, box.bottom() - 36, 92, 31), false, 0, QStringLiteral("Later"));

    // Copy dialog: the splash with a wait-animation frame.
    const QPoint splashAt(470, 40);
    // The shadow is sized for a 234x119 splash, and the wait frame is placed from that size: 38 px
    // in from the right and 41 px up from the bottom.
    nine(p, QStringLiteral("MainWindow/mainframe-shadow.png"), QRect(splashAt - QPoint(18, 10), QSize(234 + 36, 119 + 42)), 18, 10, 18, 32);
    p.drawPixmap(splashAt, picture(QStringLiteral("Installer/mls2_installer_splash.png")));
    p.drawPixmap(splashAt + QPoint(234 - 22 - 16, 119 - 22 - 19), picture(QStringLiteral("WaitAnimation/progress3.png")));

    // Buttons in every state.
    const char *names[] = {"Normal", "Pressed", "Hover", "Disabled"};
    // The names follow gradientButton's state order (normal, pressed, hover, disabled). Columns
    // step 105 px for 98 px wide buttons; the positive row is at 270 and the negative row at 310.
    for (int state = 0; state < 4; ++state) {
        gradientButton(p, style, QRect(30 + state * 105, 270, 98, 31), true, state, QLatin1String(names[state]));
        gradientButton(p, style, QRect(30 + state * 105, 310, 98, 31), false, state, QLatin1String(names[state]));
    }
    // Check boxes and radio buttons.
    checkRow(p, style, QPoint(30, 360), QStringLiteral("CheckBox/checkbox_checked.png"), QStringLiteral("Start Marl Suite"));
    checkRow(p, style, QPoint(30, 384), QStringLiteral("CheckBox/checkbox_unchecked_rollover.png"), QStringLiteral("Create a desktop shortcut"));
    checkRow(p, style, QPoint(30, 408), QStringLiteral("CheckBox/checkbox_disabled.png"), QStringLiteral("Not available"));
    checkRow(p, style, QPoint(240, 360), QStringLiteral("RadioButton/radiobutton_checked.png"), QStringLiteral("Repair"));
    checkRow(p, style, QPoint(240, 384), QStringLiteral("RadioButton/radiobutton_unchecked.png"), QStringLiteral("Remove"));
    p.drawPixmap(240, 410, picture(QStringLiteral("CheckBoxSpecial/checkboxspecial_checked.png")));
    p.drawPixmap(320, 410, picture(QStringLiteral("CheckBoxSpecial/checkboxspecial_unchecked.png")));

    // Combo box, line edits.
    nine(p, QStringLiteral("ComboBox/ComboBox_normal.png"), QRect(30, 440, 200, 27), 12, 0, 25, 0);
    text(p, style, QStringLiteral("widgetlibrary.combobox.frame.text"), QRect(40, 443, 160, 19), QStringLiteral("English"),
         Qt::AlignLeft | Qt::AlignVCenter);
    nine(p, QStringLiteral("ComboBox/ComboBox_hover.png"), QRect(240, 440, 200, 27), 12, 0, 25, 0);
    nine(p, QStringLiteral("LineEdit/border_active.png"), QRect(30, 480, 200, 24), 10, 6, 10, 8);
    text(p, style, QStringLiteral("widgetlibrary.lineedit.textfield.text"), QRect(38, 480, 180, 24),
         QStringLiteral("C:/Program Files/Marl"), Qt::AlignLeft | Qt::AlignVCenter);
    nine(p, QStringLiteral("LineEdit/border_active_in.png"), QRect(240, 480, 200, 24), 10, 6, 10, 8);
    nine(p, QStringLiteral("LineEdit/filterBorder.png"), QRect(30, 514, 200, 26), 8, 8, 8, 8);
    p.drawPixmap(38, 519, picture(QStringLiteral("CommonIcons/Search_normal.png")));

    // Tooltips.
    nine(p, QStringLiteral("ToolTip/ToolTip.png"), QRect(470, 230, 220, 34), 9, 5, 8, 11);
    text(p, style, QStringLiteral("widgetlibrary.tooltip.normal.label"), QRect(480, 232, 200, 22),
         QStringLiteral("Closes the installer"), Qt::AlignLeft | Qt::AlignVCenter);
    {
        const QRect r(470, 280, 260, 90);
        const QPixmap arrow = picture(QStringLiteral("ToolTip/ToolTip_Arrow_Up.png"));
        // The arrow's rectangle is placed at the top edge, 30 px in from the tooltip's left.
        QRect a(QPoint(0, 0), arrow.size());
        a.moveLeft(r.left() + 10 + 20);
        a.moveTop(r.top());
        p.save();
        // The frame is painted with the arrow's rectangle cut out, so the arrow drawn afterwards
        // lands on bare ground rather than on the frame.
        p.setClipRegion(QRegion(r).subtracted(a));
        nine(p, QStringLiteral("ToolTip/ToolTip_Arrowed.png"), r, 20, 18, 22, 22);
        p.restore();
        p.drawPixmap(a, arrow);
        // The text is inset 22 px on every side, clear of the frame's borders.
        text(p, style, QStringLiteral("widgetlibrary.richtooltip.info.label"), r.adjusted(22, 22, -22, -22),
             QStringLiteral("The folder must be empty or new."));
    }
    // Action tooltip.
    {
        const QRect r(470, 390, 200, 36);
        const QPixmap left = picture(QStringLiteral("ActionToolTip/ActionToolTip_Left.png"));
        const QPixmap middle = picture(QStringLiteral("ActionToolTip/ActionToolTip_Middle.png"));
        const QPixmap pointer = picture(QStringLiteral("ActionToolTip/ActionToolTip_Pointer.png"));
        const QPixmap right = picture(QStringLiteral("ActionToolTip/ActionToolTip_Right.png"));
        // The pointer is centred on r: px = 470 + 100 - pointer.width() / 2.
        const int px = r.left() + r.width() / 2 - pointer.width() / 2;
        p.drawPixmap(r.topLeft(), left);
        // The left middle strip stretches from the left piece to the pointer. The right strip
        // takes the same width, so the pointer stays central when both end pieces are equally
        // wide.
        p.drawPixmap(QRect(r.left() + left.width(), r.top(), px - r.left() - left.width(), middle.height()), middle);
        p.drawPixmap(px, r.top(), pointer);
        p.drawPixmap(QRect(px + pointer.width(), r.top(), px - r.left() - left.width(), middle.height()), middle);
        p.drawPixmap(px + pointer.width() + px - r.left() - left.width(), r.top(), right);
        // The label box spans the left strip, the pointer and a width equal to that, and is 27 px
        // high. The label is drawn in a fixed light grey.
        text(p, style, QStringLiteral("widgetlibrary.button.actiontooltip.label"), QRect(r.left(), r.top(), 2 * (px - r.left()) + pointer.width(), 27),
             QStringLiteral("Copy to device"), Qt::AlignCenter, QColor(211, 211, 211));
    }
    // Scroll bar.
    {
        const QRect bar(760, 230, 21, 300);
        p.fillRect(bar, Qt::white);
        // The groove keeps 9 px at the top and bottom and stretches in between.
        nine(p, QStringLiteral("ScrollBar/Vertical/Vertical_Background_normal.png"), bar, 0, 9, 0, 9);
        // The slider starts at 230 + 21 + 40 - 8 = 283 and is 106 px high, so 8 px of its borders
        // stick out above and below a 90 px travel.
        nine(p, QStringLiteral("ScrollBar/Vertical/Vertical_Slider_hover.png"), QRect(bar.left(), bar.top() + 21 + 40 - 8, 21, 90 + 16), 0, 9, 0, 9);
        p.drawPixmap(bar.left(), bar.top(), picture(QStringLiteral("ScrollBar/Vertical/Vertical_Button_Up_normal.png")));
        // The 21 px down button is drawn from bottom() - 20 so that it ends on the bar's last row.
        p.drawPixmap(bar.left(), bar.bottom() - 20, picture(QStringLiteral("ScrollBar/Vertical/Vertical_Button_Down_hover.png")));
    }
    // Maintenance icons.
    for (int i = 0; i < 2; ++i) {
        // Repair is drawn first and Uninstall 80 px below it. Each icon is centred horizontally
        // over its shadow, which lies 42 px below the icon's top.
        const QPixmap icon = picture(i ? QStringLiteral("Installer/Icon_Uninstall.png") : QStringLiteral("Installer/Icon_Repair.png"));
        const QPixmap shadow = picture(QStringLiteral("Installer/IconShadow80x7.png"));
        const QPoint at(800, 60 + i * 80);
        p.drawPixmap(at + QPoint(0, 42), shadow);
        p.drawPixmap(at + QPoint((shadow.width() - icon.width()) / 2, 0), icon);
    }
    return image;
}

QImage renderWidgets(CMarlWindowsStyle *style)
{
    QWidget page;
    // A widget's style does not pass on to its children, so every child that must be drawn by this
    // style is given it explicitly. The labels fall back to the application style, which main sets
    // to the same object.
    page.setStyle(style);
    page.setAutoFillBackground(true);
    page.setPalette(style->standardPalette());
    auto *layout = new QVBoxLayout(&page);
    auto *bar = new QProgressBar(&page);
    bar->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.progressbar.phased"));
    // Value 5 in the range 3 to 8 puts the bar 2 steps into its 5. Text is off so that only the
    // phases show.
    bar->setRange(3, 8);
    bar->setValue(5);
    bar->setTextVisible(false);
    bar->setStyle(style);
    layout->addWidget(bar);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // The prefix is added to each role so the style draws the first, middle and last segment of an
    // option group; only the middle segment is checked.
    const char *roles[] = {"button.optiongroup.first", "button.optiongroup", "button.optiongroup.last"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(&page);
        button->setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + QLatin1String(roles[i])));
        button->setCheckable(true);
        button->setChecked(i == 1);
        button->setStyle(style);
        // sizeFromContents is given empty contents and no option, so the button's size comes only
        // from what the style decides for its role.
        button->setFixedSize(style->sizeFromContents(QStyle::CT_PushButton, nullptr, QSize(), button));
        row->addWidget(button);
    }
    row->addStretch();
    layout->addLayout(row);
    auto *label = new QLabel(QStringLiteral("Labels take the palette's text colour; disabled text is lighter."), &page);
    layout->addWidget(label);
    auto *disabled = new QLabel(QStringLiteral("A disabled label"), &page);
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    // The six faces of the embedded family.
    const std::pair<QFont::Weight, bool> faces[] = {{QFont::Light, false}, {QFont::Light, true}, {QFont::Normal, false},
                                                    {QFont::Normal, true}, {QFont::Bold, false}, {QFont::Bold, true}};
    // Each sample uses the same text at 14 pt in one of the six weight and italic combinations
    // listed just above.
    for (const auto &face : faces) {
        auto *sample = new QLabel(QStringLiteral("Corvane Marl Suite 2.5 \u2013 \u00c5ngstr\u00f6m \u0416\u0438\u0437\u043d\u044c \u05e9\u05dc\u05d5\u05dd"), &page);
        QFont font(CMarlWindowsStyle::fontFamily(), 14);
        font.setWeight(face.first);
        font.setItalic(face.second);
        sample->setFont(font);
        layout->addWidget(sample);
    }
    // grab renders the page at this fixed size without it ever being shown on screen.
    page.resize(460, 360);
    return page.grab().toImage();
}

// A question in a dialog of the widget set: title bar, content and a bottom
// frame with a positive and a negative button.
class GalleryDialog : public CMarlDialog
{
public:
    // The dialog is a title bar, a content frame with 15 px margins and a fixed 42 px bottom frame
    // holding the two buttons on the right. The width is fixed at 330 px and the height follows
    // the layout.
    explicit GalleryDialog(QWidget *parent)
        : CMarlDialog(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new CMarlDialogTitleBar(this));
        auto *content = new QFrame;
        content->setObjectName(QStringLiteral("contentFrame"));
        content->setFrameShape(QFrame::StyledPanel);
        auto *text = new QLabel(QStringLiteral("Do you really want to cancel the installation?"), content);
        text->setWordWrap(true);
        auto *contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(15, 15, 15, 15);
        contentLayout->addWidget(text);
        content->setParent(this);
        layout->addWidget(content);
        auto *bottom = new QFrame;
        bottom->setObjectName(QStringLiteral("bottomFrame"));
        bottom->setFrameShape(QFrame::StyledPanel);
        bottom->setFixedHeight(42);
        auto *buttons = new QHBoxLayout(bottom);
        buttons->setContentsMargins(10, 6, 10, 6);
        buttons->addStretch();
        auto *yes = new CMarlGradientButton(bottom, CMarlGradientButton::Positive);
        yes->setText(QStringLiteral("Yes"));
        auto *no = new CMarlGradientButton(bottom, CMarlGradientButton::Negative);
        no->setText(QStringLiteral("No"));
        buttons->addWidget(yes);
        buttons->addWidget(no);
        bottom->setParent(this);
        layout->addWidget(bottom);
        setFixedWidth(330);
        // A blue title bar, to match the hand-drawn message box in dialogs.png.
        setTitleBarColor(CMarlDialogTitleBar::Blue);
    }
};

// The widget set's window and dialog on the screen, drawn by the style.
QImage renderDialog()
{
    // Needs a real display because it grabs the screen. The desktop goes up first, then the window
    // and the dialog. A local event loop waits 800 ms so the windows can be mapped and painted
    // before the grab.
    CMarlStandardWindow window(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint);
    window.setWindowTitle(QStringLiteral("Installer"));
    auto *content = new QLabel(QStringLiteral("Welcome to the setup of the suite."));
    content->setAlignment(Qt::AlignCenter);
    content->setMinimumHeight(300);
    window.addContentWidget(content);
    // The desktop is destroyed when this function returns, after the grab.
    const std::unique_ptr<QWidget> desktop(gallery::showDesktop());
    window.setGeometry(40, 40, 553, 382);
    window.show();
    GalleryDialog dialog(&window);
    dialog.show();
    QEventLoop settle;
    QTimer::singleShot(800, &settle, &QEventLoop::quit);
    settle.exec();
    QScreen *screen = QGuiApplication::primaryScreen();
    // The crop starts 20 px above and to the left of the window at (40, 40) and takes 600x420,
    // enough for the 553x382 window and its edges. Without a screen the image is null, so saving
    // it fails and main exits with 1.
    return screen ? screen->grabWindow(0).toImage().copy(20, 20, 600, 420) : QImage();
}

// A widget that only carries a role for the style to read.
class RoleCarrier
{
public:
    // Owns a widget that is never shown; only its role property, formed as MarlStyleRolePrefix
    // plus role, is read by the style. operator-> sets further properties, and get() hands the
    // widget to the style's drawing calls.
    explicit RoleCarrier(const char *role)
    {
        m_widget.setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + QLatin1String(role)));
    }
    QWidget *operator->() { return &m_widget; }
    const QWidget *get() const { return &m_widget; }

private:
    QWidget m_widget;
};

// at is the text baseline. save and restore put back the painter's pen and font for the caller.
void caption(QPainter &p, const QPoint &at, const QString &text)
{
    p.save();
    p.setPen(QColor(120, 120, 120));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    p.drawText(at, text);
    p.restore();
}

// The style's own drawing of controls by role, in the states a screenshot
// of live widgets cannot show at once.
QImage renderControls(const CMarlWindowsStyle &style)
{
    // Draws every control by calling the style directly, each with an option and a role carrier,
    // on a 760x640 white sheet.
    QImage image(760, 640, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    const QPalette base = style.standardPalette();
    // Enabled means Enabled plus Active. The disabled samples pass State_None instead.
    const QStyle::State enabled = QStyle::State_Enabled | QStyle::State_Active;

    // Gradient buttons: normal, hover, pressed, disabled.
    {
        QPalette palette = base;
        const QFont font = roleFont(style, QStringLiteral("widgetlibrary.button.gradient.label"), &palette);
        p.setFont(font);
        const QStyle::State states[] = {enabled, enabled | QStyle::State_MouseOver, enabled | QStyle::State_Sunken,
                                        QStyle::State_None};
        const char *names[] = {"normal", "hover", "pressed", "disabled"};
        const char *roles[] = {"button.gradient.Positive", "button.gradient.Negative"};
        for (int row = 0; row < 2; ++row) {
            RoleCarrier widget(roles[row]);
            for (int i = 0; i < 4; ++i) {
                QStyleOptionButton option;
                option.rect = QRect(20 + i * 100, 20 + row * 40, 87, 30);
                option.state = states[i];
                option.text = row == 0 ? QStringLiteral("Next") : QStringLiteral("Cancel");
                option.palette = palette;
                // The colour group follows the Enabled flag, so the disabled button receives the
                // disabled colours.
                option.palette.setCurrentColorGroup((states[i] & QStyle::State_Enabled) ? QPalette::Active
                                                                                         : QPalette::Disabled);
                option.fontMetrics = QFontMetrics(font);
                style.drawControl(QStyle::CE_PushButton, &option, &p, widget.get());
                // Captions are written only once, under the second row at y 112, 20 px in from
                // each column.
                if (row == 1)
                    caption(p, QPoint(option.rect.left() + 20, 112), QLatin1String(names[i]));
            }
        }
    }

    // Progress bars: empty, part, full, busy, range-less, disabled.
    {
        RoleCarrier widget("progressbar");
        // Each bar is 300x25 and starts 28 px below the previous one, from y 125, with its caption
        // to the right. "no range" sets minimum and maximum both to 0.
        const struct
        {
            int minimum, maximum, progress;
            bool busy;
            QStyle::State state;
            const char *name;
        } bars[] = {{0, 100, 0, false, enabled, "0 %"},          {0, 100, 45, false, enabled, "45 %"},
                    {0, 100, 100, false, enabled, "100 %"},      {0, 100, 60, true, enabled, "busy 60 %"},
                    {0, 0, 0, false, enabled, "no range"},       {0, 100, 45, false, QStyle::State_None, "disabled"}};
        int y = 125;
        for (const auto &bar : bars) {
            CMarlStyleOptionProgressBar option;
            option.rect = QRect(20, y, 300, 25);
            option.state = bar.state;
            option.minimum = bar.minimum;
            option.maximum = bar.maximum;
            option.progress = bar.progress;
            option.busy = bar.busy;
            style.drawControl(QStyle::CE_ProgressBar, &option, &p, widget.get());
            caption(p, QPoint(330, y + 16), QLatin1String(bar.name));
            y += 28;
        }
    }

    // A menu: panel, items (selected, disabled, checked, sub-menu), frame.
    {
        RoleCarrier widget("menu");
        // Items are stacked from 2 px below the panel's top. Five 22 px items and one 9 px
        // separator end at y 141, so the frame below is 141 - 20 + 3 = 124 px high, inside the 150
        // px panel.
        const QRect menu(460, 20, 200, 150);
        QStyleOption panel;
        panel.rect = menu;
        panel.palette = base;
        style.drawPrimitive(QStyle::PE_PanelMenu, &panel, &p, widget.get());
        const struct
        {
            const char *text;
            QStyleOptionMenuItem::MenuItemType type;
            QStyle::State state;
            bool checked;
        } items[] = {{"&Restore", QStyleOptionMenuItem::Normal, enabled, false},
                     {"&Move", QStyleOptionMenuItem::Normal, QStyle::State_None, false},
                     {"Show &tips", QStyleOptionMenuItem::Normal, enabled | QStyle::State_Selected, true},
                     {"", QStyleOptionMenuItem::Separator, enabled, false},
                     {"&Language", QStyleOptionMenuItem::SubMenu, enabled, false},
                     {"&Close\tAlt+F4", QStyleOptionMenuItem::Normal, enabled, false}};
        int y = menu.top() + 2;
        for (const auto &item : items) {
            QStyleOptionMenuItem option;
            const int height = item.type == QStyleOptionMenuItem::Separator ? 9 : 22;
            option.rect = QRect(menu.left() + 1, y, menu.width() - 2, height);
            option.menuRect = menu;
            option.state = item.state;
            // The texts carry "&" mnemonics and a tab before the shortcut, as menu item texts do.
            option.text = QLatin1String(item.text);
            option.menuItemType = item.type;
            // Every item is reported as non-exclusively checkable, and only "Show &tips" is
            // checked.
            option.menuHasCheckableItems = true;
            option.checkType = QStyleOptionMenuItem::NonExclusive;
            option.checked = item.checked;
            option.palette = base;
            option.font = roleFont(style, QStringLiteral("widgetlibrary.menu.item.label"));
            option.fontMetrics = QFontMetrics(option.font);
            p.setPen(base.color(QPalette::WindowText));
            style.drawControl(QStyle::CE_MenuItem, &option, &p, widget.get());
            y += height;
        }
        QStyleOptionFrame frame;
        frame.rect = QRect(menu.topLeft(), QSize(menu.width(), y - menu.top() + 3));
        frame.palette = base;
        // The frame gets its own palette, with a grey Window colour in place of the standard one.
        frame.palette.setColor(QPalette::Window, QColor(187, 188, 186));
        style.drawPrimitive(QStyle::PE_FrameMenu, &frame, &p, widget.get());
    }

    // Check boxes and radio buttons in their six states.
    {
        // The last two states lack State_Enabled and so show the disabled look, checked and
        // unchecked.
        const QStyle::State states[] = {enabled | QStyle::State_Off,
                                        enabled | QStyle::State_Off | QStyle::State_MouseOver,
                                        enabled | QStyle::State_On,
                                        enabled | QStyle::State_On | QStyle::State_MouseOver,
                                        QStyle::State_On,
                                        QStyle::State_Off};
        RoleCarrier box("checkbox");
        RoleCarrier radio("radiobutton");
        for (int i = 0; i < 6; ++i) {
            QStyleOptionButton option;
            // 13x13 indicators, 30 px apart; the radio buttons use the same state 24 px lower.
            option.rect = QRect(460 + i * 30, 200, 13, 13);
            option.state = states[i];
            style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, box.get());
            option.rect.translate(0, 24);
            style.drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &p, radio.get());
        }
        caption(p, QPoint(460, 262), QStringLiteral("off, hover, on, hover, disabled on, disabled off"));
        // A read-only check box: the enabled picture, faded.
        RoleCarrier readOnly("checkbox");
        // The read-only flag is a dynamic property on the carrier widget, next to its role.
        readOnly->setProperty("readOnly", true);
        QStyleOptionButton option;
        option.rect = QRect(660, 200, 13, 13);
        option.state = QStyle::State_On;
        style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, readOnly.get());
        caption(p, QPoint(680, 211), QStringLiteral("read-only"));
    }

    // Dialog title bars by colour word, and the main window's.
    {
        // Besides the five named colours, the list includes "Unknown" and the main window's title
        // bar.
        const char *roles[] = {"window.dialog.titleBar.Green", "window.dialog.titleBar.Purple",
                               "window.dialog.titleBar.Blue", "window.dialog.titleBar.Gray",
                               "window.dialog.titleBar.Yellow", "window.dialog.titleBar.Unknown",
                               "window.main.titleBar"};
        int y = 300;
        for (const char *role : roles) {
            RoleCarrier widget(role);
            QStyleOptionTitleBar option;
            option.rect = QRect(20, y, 300, 25);
            // Only the system-menu sub-control is requested, so the bar shows no other caption
            // buttons.
            option.subControls = QStyle::SC_TitleBarSysMenu;
            option.titleBarFlags = Qt::Window | Qt::WindowSystemMenuHint;
            style.drawComplexControl(QStyle::CC_TitleBar, &option, &p, widget.get());
            // mid(7) drops "window." from the caption, leaving for example
            // "dialog.titleBar.Green".
            caption(p, QPoint(330, y + 16), QLatin1String(role).mid(7));
            y += 30;
        }
    }

    // Scroll bars: normal, slider hovered, disabled.
    {
        RoleCarrier widget("scrollbar");
        const QStyle::State states[] = {enabled, enabled | QStyle::State_MouseOver, QStyle::State_None};
        for (int i = 0; i < 3; ++i) {
            QStyleOptionSlider option;
            option.rect = QRect(460, 290 + i * 28, 200, 21);
            option.orientation = Qt::Horizontal;
            option.state = states[i] | QStyle::State_Horizontal;
            option.subControls = QStyle::SC_All;
            // Only the middle bar marks its slider as the active sub-control, which together with
            // MouseOver gives the hover look.
            option.activeSubControls = i == 1 ? QStyle::SC_ScrollBarSlider : QStyle::SC_None;
            option.maximum = 100;
            option.pageStep = 30;
            // Position 40 of 0 to 100 with a page step of 30.
            option.sliderPosition = option.sliderValue = 40;
            option.palette = base;
            // The geometry is relative to the bar's own origin.
            p.save();
            p.translate(option.rect.topLeft());
            option.rect.moveTopLeft(QPoint(0, 0));
            style.drawComplexControl(QStyle::CC_ScrollBar, &option, &p, widget.get());
            p.restore();
        }
        // The vertical bar is drawn the same way, at the origin of a painter translated to (700,
        // 290), with the slider at 70.
        QStyleOptionSlider option;
        option.rect = QRect(0, 0, 21, 200);
        option.orientation = Qt::Vertical;
        option.state = enabled;
        option.subControls = QStyle::SC_All;
        option.maximum = 100;
        option.pageStep = 30;
        option.sliderPosition = option.sliderValue = 70;
        option.palette = base;
        p.save();
        p.translate(700, 290);
        style.drawComplexControl(QStyle::CC_ScrollBar, &option, &p, widget.get());
        p.restore();
    }

    // Line edits, combo box, tooltip, fading label, item-list rows.
    {
        RoleCarrier edit("lineedit");
        for (int i = 0; i < 2; ++i) {
            QStyleOptionFrame option;
            option.rect = QRect(20 + i * 160, 520, 150, 28);
            option.lineWidth = 1;
            // The second field adds State_HasFocus to show the focused frame.
            option.state = enabled | (i == 1 ? QStyle::State_HasFocus : QStyle::State_None);
            style.drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, edit.get());
        }
        caption(p, QPoint(20, 562), QStringLiteral("line edit, without and with focus"));

        RoleCarrier combo("combobox");
        QStyleOptionComboBox box;
        box.rect = QRect(360, 520, 164, 27);
        box.state = enabled;
        box.currentText = QStringLiteral("English (UK)");
        box.palette = base;
        box.subControls = QStyle::SC_All;
        style.drawComplexControl(QStyle::CC_ComboBox, &box, &p, combo.get());
        // The label's metrics come from the painter after its font is set, so the measured text
        // matches the text drawn.
        p.setFont(QApplication::font());
        box.fontMetrics = p.fontMetrics();
        style.drawControl(QStyle::CE_ComboBoxLabel, &box, &p, combo.get());

        RoleCarrier tip("tooltip");
        QStyleOption tipOption;
        tipOption.rect = QRect(560, 515, 170, 34);
        style.drawPrimitive(QStyle::PE_PanelTipLabel, &tipOption, &p, tip.get());
        p.setPen(base.color(QPalette::WindowText));
        // The style draws only the panel; the text is painted here, inset 10 px left, 8 px right
        // and 4 px at the bottom.
        p.drawText(tipOption.rect.adjusted(10, 0, -8, -4), Qt::AlignVCenter, QStringLiteral("A tip of the style"));

        CMarlStyleOptionTextLabel label;
        // A 180 px box is narrower than the text, so the fade has something to act on. No widget
        // is passed, so there is no role.
        label.rect = QRect(20, 585, 180, 20);
        label.state = enabled;
        label.palette = base;
        label.text = QStringLiteral("A fading label that does not fit its place");
        label.fade = true;
        label.textFlags = Qt::AlignLeft | Qt::AlignVCenter;
        p.setPen(base.color(QPalette::WindowText));
        style.drawControl(CE_MarlTextLabel, &label, &p, nullptr);

        // The model exists only so that each row's option holds a valid index, one per row 0 to 2.
        QStandardItemModel model(3, 1);
        RoleCarrier list("itemlist.view");
        const char *texts[] = {"First row", "Second row, selected", "Third row"};
        for (int row = 0; row < 3; ++row) {
            CMarlStyleOptionItemListRow option;
            option.rect = QRect(360, 560 + row * 24, 300, 24);
            option.state = enabled | (row == 1 ? QStyle::State_Selected : QStyle::State_None);
            option.palette = base;
            option.text = QLatin1String(texts[row]);
            option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            option.checkState = row == 0 ? Qt::Checked : Qt::Unchecked;
            option.index = model.index(row, 0);
            // Every row asks for a separator above it, and only the middle row is selected.
            option.separatorAbove = true;
            option.showDecorationSelected = true;
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            option.font = QApplication::font();
            option.fontMetrics = QFontMetrics(option.font);
            style.drawControl(QStyle::CE_ItemViewItem, &option, &p, list.get());
        }
    }
    p.end();
    return image;
}

// Enlarged crops: buttons, indicators, title bar and progress bar.
QImage renderDetails(const QImage &window, const QImage &dialogs)
{
    // Stacks six crops at three times their size with 10 px gaps. The width is the widest crop
    // (420 × 3 = 1260) and the height is (80 + 70 + 40 + 40 + 75 + 50) × 3 + 6 × 10 = 1125.
    struct Crop
    {
        const QImage *source;
        QRect area;
    };
    const Crop crops[] = {
        {&dialogs, QRect(25, 265, 420, 80)},
        {&dialogs, QRect(25, 355, 400, 70)},
        {&window, QRect(30, 25, 200, 40)},
        {&window, QRect(440, 25, 160, 40)},
        {&window, QRect(100, 180, 240, 75)},
        {&window, QRect(380, 380, 220, 50)},
    };
    const int scale = 3;
    int height = 0;
    int width = 0;
    for (const Crop &crop : crops) {
        height += crop.area.height() * scale + 10;
        width = std::max(width, crop.area.width() * scale);
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(60, 60, 60));
    QPainter p(&image);
    int y = 0;
    for (const Crop &crop : crops) {
        const QImage part = crop.source->copy(crop.area);
        // FastTransformation repeats pixels without smoothing, so edges can be judged pixel by
        // pixel.
        p.drawImage(QPoint(0, y), part.scaled(part.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        y += crop.area.height() * scale + 10;
    }
    return image;
}

QImage renderIcons()
{
    const QStringList names = {
        QStringLiteral("Installer/Icon_Repair.png"), QStringLiteral("Installer/Icon_Uninstall.png"),
        QStringLiteral("Installer/Icon_OK.png"), QStringLiteral("Installer/Icon_Failed.png"),
        QStringLiteral("Installer/Icon_info.png"), QStringLiteral("MainWindow/marl_48x48.png"),
        QStringLiteral("MainWindow/marl_16x16.png"), QStringLiteral("MainWindow/titleBarIcon.png"),
        QStringLiteral("CommonIcons/Search_normal.png"), QStringLiteral("CommonIcons/trash_16x16_normal.png"),
        QStringLiteral("CommonIcons/Save_normal.png"), QStringLiteral("CommonIcons/add_17x17_normal.png"),
        QStringLiteral("CommonIcons/Delete_hover.png"), QStringLiteral("CommonIcons/progress_done_normal.png"),
        QStringLiteral("SecondaryButton/Default/SecondaryButton_normal.png"),
        QStringLiteral("SecondaryButton/Default/SecondaryButton_hover.png"),
        QStringLiteral("SecondaryButton/Default/SecondaryButton_pressed.png"),
        QStringLiteral("SecondaryWindow/close_alone_dark_hover.png"), QStringLiteral("DnD/DnD_Copy.png"),
        QStringLiteral("DnD/DnD_Move.png"), QStringLiteral("DnD/DnD_NotAllowed.png"), QStringLiteral("DnD/DnD_Paper.png"),
        QStringLiteral("DnD/MouseCursor.png"), QStringLiteral("CommonIcons/DefaultPhone_48x48.png"),
        QStringLiteral("WaitAnimation/progress0.png"), QStringLiteral("WaitAnimation/progress4.png"),
        QStringLiteral("ComboBox/ComboBox_normal.png"), QStringLiteral("OptionGroup/toggle_left_normal.png"),
        QStringLiteral("OptionGroup/toggle_middle_pressed.png"), QStringLiteral("OptionGroup/toggle_right_normal.png"),
        QStringLiteral("ScrollBar/Horizontal/Horizontal_Slider_hover.png"),
        QStringLiteral("Backgrounds/textHighlightBubble.png"), QStringLiteral("Installer/corvane_logo.png")};
    const int scale = 3;
    QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 247, 248));
    QPainter p(&image);
    int x = 10;
    int y = 10;
    int rowHeight = 0;
    for (const QString &name : names) {
        const QPixmap pm = picture(name);
        // A picture missing from the bundle has size 0 and takes only the 12 px gap.
        const QSize size = pm.size() * scale;
        // An icon wraps to a new row when it would cross the right margin of 10 px.
        if (x + size.width() > image.width() - 10) {
            x = 10;
            y += rowHeight + 12;
            rowHeight = 0;
        }
        p.drawPixmap(QRect(QPoint(x, y), size), pm);
        x += size.width() + 12;
        rowHeight = std::max(rowHeight, size.height());
    }
    p.end();
    // The sheet is cropped 10 px below the last row.
    return image.copy(0, 0, image.width(), y + rowHeight + 10);
}

// On success the written path goes to standard output; a failure goes to standard error.
bool save(const QImage &image, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path)) {
        std::fprintf(stderr, "stylegallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an output folder the program exits with 2 before drawing anything.
    if (argc < 2) {
        std::fprintf(stderr, "usage: stylegallery <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The result of mkpath is not checked; an unusable folder shows up as failed saves.
    QDir().mkpath(folder);
    // The style is set for the whole application, so QApplication's palette and font in the
    // helpers, and the widgets, all use it.
    auto *style = new CMarlWindowsStyle(kRoot);
    QApplication::setStyle(style);
    // Each later line calls save before testing ok, so every image is still written after one
    // fails.
    bool ok = save(renderPictures(), folder, QStringLiteral("pictures.png"));
    // window and dialogs are kept because renderDetails crops from them.
    const QImage window = renderWindow(*style);
    const QImage dialogs = renderDialogs(*style);
    ok = save(window, folder, QStringLiteral("window.png")) && ok;
    ok = save(dialogs, folder, QStringLiteral("dialogs.png")) && ok;
    ok = save(renderDetails(window, dialogs), folder, QStringLiteral("details.png")) && ok;
    ok = save(renderIcons(), folder, QStringLiteral("icons.png")) && ok;
    ok = save(renderWidgets(style), folder, QStringLiteral("widgets.png")) && ok;
    ok = save(renderControls(*style), folder, QStringLiteral("controls.png")) && ok;
    // Runs last because it needs a real display and waits for the screen to settle.
    ok = save(renderDialog(), folder, QStringLiteral("dialog.png")) && ok;
    return ok ? 0 : 1;
}
