#include "widgets/marlcaptionbuttonrules.h"

#include "widgets/marlwidgettypes.h"

// On Windows the rules also set the native minimise and maximise box bits of
// the frameless window so that its taskbar button keeps those commands. The
// toolkit has no equivalent on Linux, where the window manager decides.

CMarlCaptionButtonRules::CMarlCaptionButtonRules(Qt::WindowFlags flags, Qt::WindowStates state, bool blocked,
                                                 const QSet<int> &disabledButtons)
    : m_flags(flags)
    , m_blocked(blocked)
    , m_disabled(disabledButtons)
    , m_minimizeApplies((flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
                        && !state.testFlag(Qt::WindowMinimized))
    , m_maximizeApplies(flags.testFlag(Qt::WindowMaximizeButtonHint) && !state.testFlag(Qt::WindowMaximized))
    , m_restoreApplies(state.testFlag(Qt::WindowMinimized) || state.testFlag(Qt::WindowMaximized))
{
}

bool CMarlCaptionButtonRules::applies(int buttonId) const
{
    switch (buttonId) {
    case MarlTitleBar::Minimize:
        return m_minimizeApplies;
    case MarlTitleBar::Maximize:
        return m_maximizeApplies;
    case MarlTitleBar::Restore:
        return m_restoreApplies;
    case MarlTitleBar::Close:
        return true;
    default:
        return false;
    }
}

bool CMarlCaptionButtonRules::isEnabled(int buttonId) const
{
    if (m_blocked) {
        return false;
    }
    switch (buttonId) {
    case MarlTitleBar::Minimize:
    case MarlTitleBar::Maximize:
    case MarlTitleBar::Restore:
    case MarlTitleBar::Close:
        return applies(buttonId) && !m_disabled.contains(buttonId);
    case MarlTitleBar::Size:
        return !m_restoreApplies && m_flags.testFlag(Qt::WindowMaximizeButtonHint);
    case MarlTitleBar::Move:
        return !m_restoreApplies;
    default:
        return false;
    }
}
