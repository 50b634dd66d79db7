#pragma once

#include <QWidget>

#include <memory>

class CMarlArrowToolTipPrivate;

// A frameless tip window (translucent where the display blends translucent
// windows) with a text and an optional picture (or any content widget in their
// place), drawn by the style with an arrow on one edge that points at a spot
// of its anchor widget, the tip's parent. It fades in and out, follows its
// anchor when the anchor's window moves or a scroll area around it scrolls,
// hides while the anchor is scrolled out of sight, and turns half transparent
// while a modal window blocks the anchor's window.
class CMarlArrowToolTip : public QWidget
{
    Q_OBJECT
public:
    // parent is the anchor; the tip is always frameless.
    explicit CMarlArrowToolTip(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::ToolTip);
    ~CMarlArrowToolTip() override;

    // The text label shows exactly when the text is not empty.
    void setText(const QString &text);
    QString text() const;
    // The picture label shows exactly when the picture is not null.
    void setPixmap(const QPixmap &pixmap);

    // A widget shown in place of text and picture; null puts them back (the
    // previous content widget is taken out of the layout, not deleted).
    void setContentWidget(QWidget *widget);
    QWidget *contentWidget() const;

    // Where the arrow sits on its edge; left and right swap in a right-to-left
    // layout.
    void setArrowAlignment(Qt::Alignment alignment);
    Qt::Alignment arrowAlignment() const;
    // Qt::Vertical: the arrow is on the top or bottom edge; Qt::Horizontal:
    // on the left or right edge.
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const;

    // Take the text from the hovered widget's tooltip on a help request.
    void setUseWidgetToolTip(bool use);

    // Where the arrow points, in the anchor's coordinates.
    QPoint targetPosition() const;
    // The window rectangle whose arrow tip touches point (global) with the
    // requested alignment and the orientation.
    QRect tipGeometry(const QPoint &point) const;

    // Shows the tip with its arrow at a global point, faded in when animate.
    virtual void showTip(const QPoint &globalPoint, bool animate);
    // The same for a point in the anchor's coordinates; nothing without an
    // anchor.
    virtual void showTipAt(const QPoint &point, bool animate);
    // Fades out; the window hides at the end.
    virtual void fadeOut();

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlArrowToolTip)
    friend class CMarlArrowToolTipPrivate;
    std::unique_ptr<CMarlArrowToolTipPrivate> d;
};
