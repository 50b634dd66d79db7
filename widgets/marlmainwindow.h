#pragma once

#include "widgets/marlstandardwindow.h"

#include <memory>

class CMarlMainToolBar;
class CMarlMainWindowPrivate;
class CMarlSplitter;
class QFrame;

// The widget set's ready-made main window for an application: a maximisable
// standard window with a tool bar at the top, a horizontal splitter as its
// content and a bottom bar, all drawn by the style through their roles.
// Applications fill the tool bar with actions and the splitter with panes.
class CMarlMainWindow : public CMarlStandardWindow
{
    Q_OBJECT
public:
    explicit CMarlMainWindow(QWidget *parent = nullptr);
    ~CMarlMainWindow() override;

    // The most recently constructed main window; null once it is destroyed.
    static CMarlMainWindow *instance();

    CMarlMainToolBar *toolBar() const;
    CMarlSplitter *splitter() const;
    QFrame *bottomBar() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlMainWindow)
    friend class CMarlMainWindowPrivate;
    std::unique_ptr<CMarlMainWindowPrivate> d;
};
