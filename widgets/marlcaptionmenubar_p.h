#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QFont>
#include <QMap>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>

class CMarlCaptionMenuBar;
class QAction;

class CMarlCaptionMenuBarPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlCaptionMenuBarPrivate(CMarlCaptionMenuBar *bar);

    CMarlCaptionMenuBar *bar() const;

    void createActions();
    void applyTexts();
    void applyIcons();

    // Shown buttons in the order Close, Maximize, Restore, Minimize from the
    // outer edge inward, with their rectangles.
    QList<QPair<int, QRect>> layoutButtons() const;
    // Id of the button at point, 0 for none; rect receives its place.
    int buttonAt(const QPoint &point, QRect *rect = nullptr) const;
    bool isDragArea(const QPoint &point) const;

    QMap<int, QAction *> buttonActions;
    QSet<int> disabledButtons;
    QSet<int> shownButtons;
    Qt::WindowFlags buttonFlags;
    bool dragArmed = false;
    QPoint lastGlobalPos;
    int hoveredId = 0;
    int pressedId = 0;
    QFont titleFont;
    QPalette titlePalette;
    QString title;
};
