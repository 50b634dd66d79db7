/*
 * Activates a visible window again after a modal dialog closes.
 */
#include "windowactivation.h"

#include <QWidget>

void reactivateAfterDialog(QWidget *window)
{
    if (window && window->isVisible())
        window->activateWindow();
}
