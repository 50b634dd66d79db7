#pragma once

class QWidget;

// Gives the keyboard back to the window after a modal dialog over it has
// closed. Without a window manager the keyboard focus falls back to the
// screen's root window when the dialog goes, and nobody gives it to the
// window again: the window asks for it itself (X11 lets a program set the
// input focus there), and the focus returns to the widget of the window that
// had it. A window that is not visible is left alone.
void reactivateAfterDialog(QWidget *window);
