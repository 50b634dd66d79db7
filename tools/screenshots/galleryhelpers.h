#pragma once

// Helpers shared by the galleries: a desktop behind the windows they show on
// screen, and notes in place of widgets whose pictures no bundle carries.

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <cstdio>

namespace gallery {

// The colour of the galleries' desktop and picture grounds.
inline QColor groundColour()
{
    return QColor(214, 220, 226);
}

// A frameless window over the whole screen in the ground colour, shown before
// anything else so that it lies under every window the gallery shows. A
// screenshot then shows it instead of the display's bare root window.
// Translucent windows that are not blended still show black over it. The
// caller owns the window.
inline QWidget *showDesktop()
{
    auto *desktop = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    desktop->setAutoFillBackground(true);
    QPalette palette = desktop->palette();
    palette.setColor(QPalette::Window, groundColour());
    desktop->setPalette(palette);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        desktop->setGeometry(screen->geometry());
    desktop->show();
    return desktop;
}

// The pictures, named relative to the style's picture folder under root, that
// are not there.
inline QStringList missingPictures(const QString &root, const QStringList &names)
{
    QStringList missing;
    for (const QString &name : names) {
        if (QPixmap(root + QStringLiteral("Images/") + name).isNull())
            missing.append(name);
    }
    return missing;
}

// A note that stands where a widget would be drawn from pictures that the
// bundle lacks, so that a picture of the gallery does not show an empty space
// as that widget. The note's text also goes to the standard output, after
// "note: ".
inline QLabel *missingPictureNote(const QString &widget, const QStringList &pictures, QWidget *parent = nullptr)
{
    auto *note = new QLabel(parent);
    note->setText(QStringLiteral("%1: not drawn, the picture bundle has no %2")
                      .arg(widget, pictures.join(QStringLiteral(", "))));
    std::printf("note: %s\n", qPrintable(note->text()));
    std::fflush(stdout);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("QLabel { color: #7a2e1a; background: #fff6e8; border: 1px dashed #c0703a;"
                                       " padding: 3px 6px; font-style: italic; }"));
    return note;
}

} // namespace gallery
