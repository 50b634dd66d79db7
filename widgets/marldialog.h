#pragma once

#include "widgets/marldialogtitlebar.h"

#include <QDialog>

#include <memory>

class CMarlDialogPrivate;
class QFrame;

// The widget set's frameless dialog base. It centres itself when shown (on
// its parent's window, else on the application's main frame or another
// visible top-level window, and on the screen when that does not fit), keeps
// the window mask the style gives for dialogs, and keeps the application's
// active modal window above it. Subclasses put in a CMarlDialogTitleBar and
// frames named "contentFrame" and "bottomFrame", which it finds.
class CMarlDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CMarlDialog(QWidget *parent = nullptr);
    ~CMarlDialog() override;

    void setTitleBarColor(CMarlDialogTitleBar::Color color);
    // Blue when the dialog has no title bar.
    CMarlDialogTitleBar::Color titleBarColor() const;

    CMarlDialogTitleBar *titleBar() const;
    QFrame *contentFrame() const;
    QFrame *bottomFrame() const;

protected:
    bool event(QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlDialog)
    friend class CMarlDialogPrivate;
    std::unique_ptr<CMarlDialogPrivate> d;
};
