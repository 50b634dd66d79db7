#pragma once

#include <QMainWindow>

#include <memory>

class CMarlStandardWindowPrivate;
class QMenuBar;

// The widget set's frameless top-level main window. Its caption is a
// CMarlCaptionMenuBar installed as the menu bar; it moves and sizes through
// the window manager's move and resize, maximises to the work area of its
// screen and dims its content while a modal window blocks it. Windows that
// can be maximised also get a resize frame and a size grip.
class CMarlStandardWindow : public QMainWindow
{
    Q_OBJECT
public:
    // flags decide the caption buttons (minimise and maximise hints); the
    // window itself is always frameless.
    explicit CMarlStandardWindow(QWidget *parent = nullptr,
                                 Qt::WindowFlags flags = Qt::Window | Qt::WindowMinimizeButtonHint);
    ~CMarlStandardWindow() override;

    // Appends to the content below the caption.
    void addContentWidget(QWidget *widget);
    void addContentLayout(QLayout *layout);

    // Installs a menu bar; a CMarlCaptionMenuBar becomes the caption.
    void setMenuBar(QMenuBar *menuBar);

    // Enables or disables the caption button of a window hint
    // (Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
    // Qt::WindowMaximizeButtonHint; any other value means Restore).
    void setTitleButtonEnabled(Qt::WindowType hint, bool enabled);

    // True while a modal window blocks this one.
    bool isWindowBlocked() const;

    // Consulted before the Close caption button closes the window.
    virtual bool canClose();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onTitleButtonClicked(int buttonId);

private:
    Q_DISABLE_COPY(CMarlStandardWindow)
    friend class CMarlStandardWindowPrivate;
    std::unique_ptr<CMarlStandardWindowPrivate> d;
};
