#pragma once

#include "widgets/marldialogtitlebar.h"
#include "widgets/marlwidgetprivate_p.h"

#include <QStyle>

class QHBoxLayout;
class QMenu;
class QToolButton;

class CMarlDialogTitleBarPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlDialogTitleBarPrivate(CMarlDialogTitleBar *bar);

    CMarlDialogTitleBar *q() const;

    QToolButton *createToolButton(QStyle::StandardPixmap pixmap, const QString &text);
    void createCloseButton();
    void createSystemMenu();
    // The close icon for the colour: light on the dark colours, dark on the
    // light ones.
    static QStyle::StandardPixmap closePixmap(CMarlDialogTitleBar::Color color);
    // The style's icon, or the toolkit's close icon from a style that does
    // not know the widget set's pictures.
    static QIcon closeIcon(const QStyle *style, QStyle::StandardPixmap pixmap, const QWidget *widget);
    static QString closeText();

    QToolButton *closeButton = nullptr;
    QMenu *systemMenu = nullptr;
    QHBoxLayout *layout = nullptr;
    CMarlDialogTitleBar::Color color = CMarlDialogTitleBar::Purple;
};
