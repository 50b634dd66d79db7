#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QPointer>
#include <QRect>

class CMarlArrowToolTip;
class CTipWindowShape;
class CWindowFadeEffect;
class QHBoxLayout;
class QHelpEvent;
class QLabel;
class QWidget;

class CMarlArrowToolTipPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlArrowToolTipPrivate(CMarlArrowToolTip *tip);

    CMarlArrowToolTip *q() const;
    QWidget *anchor() const;

    QRect geometryFor(const QPoint &point, Qt::Alignment alignment, Qt::Orientation orientation) const;
    // The anchor's rectangle in global coordinates.
    QRect anchorGlobalRect() const;
    // Hides or shows the tip when the scroll content moved the anchor out of
    // or back into sight.
    void followScrolling();
    // Whether widget, found at the anchor's centre, leaves the anchor in
    // sight: the anchor, a child of it, or this tip.
    bool showsAnchor(const QWidget *widget) const;
    // Answers a help request of a watched widget with this tip.
    bool handleHelpEvent(QWidget *widget, QHelpEvent *event);

    QLabel *pictureLabel = nullptr;
    QLabel *textLabel = nullptr;
    QHBoxLayout *layout = nullptr;
    QPointer<QWidget> contentWidget;
    QPointer<QWidget> scrollContent;
    bool useWidgetToolTip = false;
    QRect anchorRect;
    QPoint targetPosition;
    Qt::Alignment arrowAlignment = Qt::AlignLeft | Qt::AlignTop;
    Qt::Alignment requestedAlignment = Qt::AlignLeft | Qt::AlignTop;
    Qt::Orientation orientation = Qt::Vertical;
    bool parentFilterInstalled = false;
    bool hiddenBecauseCovered = false;
    // Set while the tip hides itself for a covered anchor.
    bool hidingForCover = false;
    CWindowFadeEffect *fadeEffect = nullptr;
    // Set while the tip shows itself at an opacity of its own choosing: a
    // fade in starting, or the invisible layout pass before one.
    bool keepOpacity = false;
    CTipWindowShape *shape = nullptr;
    // The anchor's window the tip filters while it is shown.
    QPointer<QWidget> filteredWindow;
};
