#pragma once

#include <QMargins>
#include <QWidget>

#include <memory>

class CMarlPopupWidgetPrivate;

// A frameless panel, usually a window of its own, that draws a nine-part
// background picture behind a content widget into which its user puts the
// real content, and fades in and out. Hiding it by any means keeps its window
// opacity for the next show.
class CMarlPopupWidget : public QWidget
{
    Q_OBJECT
public:
    // flags with Qt::Window make a window of its own (translucent where the
    // display blends translucent windows, else cut to its background's
    // shape); without them the panel is a child widget.
    explicit CMarlPopupWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CMarlPopupWidget() override;

    // Where the user places the content.
    QWidget *contentWidget() const;

    // The nine-part picture and its border widths (a null picture draws the
    // style's own pop-up background). Takes effect on the next paint.
    void setBackground(const QPixmap &pixmap, int left, int top, int right, int bottom);
    QPixmap background() const;
    QMargins backgroundBorders() const;

    void setVisible(bool visible) override;

public slots:
    virtual void fadeIn();
    virtual void fadeOut();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlPopupWidget)
    friend class CMarlPopupWidgetPrivate;
    std::unique_ptr<CMarlPopupWidgetPrivate> d;
};
