#include "widgets/marlmaintoolbar.h"

CMarlMainToolBar::CMarlMainToolBar(QWidget *parent)
    : QToolBar(parent)
{
}

void CMarlMainToolBar::contextMenuEvent(QContextMenuEvent *)
{
    // Accepted and ignored, so the request does not reach the main window.
}
