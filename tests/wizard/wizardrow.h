#pragma once

// What the wizard's button row shows, for the page and walk tests.

#include "wizard/installerwizard.h"

#include <QAbstractButton>
#include <QStringList>

#include <algorithm>

namespace wizardrow {

// The visible buttons of the row from left to right, each by its text,
// followed by " (off)" when it is disabled.
inline QStringList visibleButtons(CInstallerWizard *wizard)
{
    QList<QAbstractButton *> shown;
    for (int id = 0; id <= CMarlWizardButtons::HelpButton; ++id) {
        QAbstractButton *button = wizard->button(id);
        if (button && button->isVisible())
            shown << button;
    }
    std::sort(shown.begin(), shown.end(),
              [](QAbstractButton *a, QAbstractButton *b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
    QStringList texts;
    for (QAbstractButton *button : std::as_const(shown))
        texts << button->text() + (button->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return texts;
}

} // namespace wizardrow
