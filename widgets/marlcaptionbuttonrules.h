#pragma once

#include <QSet>
#include <Qt>

// Which caption buttons apply and which of their commands are enabled, for
// given window flags and state. The caption menu bar and the main title bar
// both decide their buttons here, so that the two captions never disagree.
//
// Ids are the caption button ids of MarlTitleBar::Button.
class CMarlCaptionButtonRules
{
public:
    // flags: the window flags given to the window (minimise and maximise
    // hints); disabledButtons: ids switched off by the application.
    CMarlCaptionButtonRules(Qt::WindowFlags flags, Qt::WindowStates state, bool blocked,
                            const QSet<int> &disabledButtons);

    // Minimize, Maximize and Restore apply by flags and state; Close always
    // applies; Move and Size have no button and never "apply".
    bool applies(int buttonId) const;
    // Whether the command of the id may run now. A blocked window has every
    // command disabled.
    bool isEnabled(int buttonId) const;

private:
    Qt::WindowFlags m_flags;
    bool m_blocked;
    QSet<int> m_disabled;
    bool m_minimizeApplies;
    bool m_maximizeApplies;
    bool m_restoreApplies;
};
