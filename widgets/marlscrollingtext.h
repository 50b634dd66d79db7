#pragma once

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QTextEdit>

#include <type_traits>

// What a widget that scrolls a long text does with the keyboard, the same
// in each: the arrows, Page Up and Page Down scroll through it, Home and End
// (with Ctrl or without) to its start and end. Tab stops at it where the
// keyboard has something to do there (the widget decides) and passes it by
// otherwise; a widget that stops being a stop while it has the keyboard
// passes it on. Once the keyboard has moved in its window, the widget shows
// that it has the keyboard by a frame: along its edges where it keeps room
// for it (viewport margins), over the edges of the text where not.
//
// The widget alone has the focus: its viewport does not report it too, so
// that a screen reader finds one focused object, the one it names.
namespace MarlScrollingText {

// Whether the text is longer than the widget shows.
bool scrolls(const QAbstractScrollArea *area);
// Scrolls to the start or the end for Home or End (with Ctrl or without,
// on the keypad too); false for any other key.
bool scrollToEdge(QAbstractScrollArea *area, const QKeyEvent *event);
// Whether the widget shows that it has the keyboard now.
bool showsKeyboardCue(const QAbstractScrollArea *area);
// Whether the frame that shows it lies in the room the widget keeps along
// its edges (room: its viewport margins), else over the edges of its
// viewport.
bool cueAroundViewport(const QMargins &room);
// Draws the frame along the edges of rect.
void drawKeyboardCue(QWidget *on, const QRect &rect);
// The viewport no longer stands in for the widget when the focus is asked.
void keepFocusOnTheArea(QAbstractScrollArea *area);

} // namespace MarlScrollingText

// A scroll area (Area: QScrollArea, QTextBrowser, …) that scrolls a long
// text as described above.
template <class Area>
class CMarlScrollingText : public Area
{
    static_assert(std::is_base_of_v<QAbstractScrollArea, Area>);

public:
    explicit CMarlScrollingText(QWidget *parent = nullptr)
        : Area(parent)
    {
        MarlScrollingText::keepFocusOnTheArea(this);
    }

    // Whether the text is longer than the widget shows.
    bool scrolls() const { return MarlScrollingText::scrolls(this); }

protected:
    // Lets Tab stop at the widget, or pass it by; the keyboard the widget
    // has when it stops being a stop goes on to the next stop.
    void setKeyboardStop(bool stop)
    {
        this->setFocusPolicy(stop ? Qt::StrongFocus : Qt::NoFocus);
        if (!stop && this->hasFocus())
            this->QWidget::focusNextPrevChild(true);
    }

    bool event(QEvent *event) override
    {
        const bool handled = Area::event(event);
        if (event->type() == QEvent::Paint && MarlScrollingText::cueAroundViewport(this->viewportMargins())
            && MarlScrollingText::showsKeyboardCue(this)) {
            MarlScrollingText::drawKeyboardCue(this, this->rect());
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            this->update();
            this->viewport()->update();
        }
        return handled;
    }

    // The viewport's paint: the cue goes over the text's edges where the
    // widget keeps no room for it.
    void paintEvent(QPaintEvent *event) override
    {
        Area::paintEvent(event);
        if (!MarlScrollingText::cueAroundViewport(this->viewportMargins()) && MarlScrollingText::showsKeyboardCue(this))
            MarlScrollingText::drawKeyboardCue(this->viewport(), this->viewport()->rect());
    }

    void scrollContentsBy(int dx, int dy) override
    {
        Area::scrollContentsBy(dx, dy);
        // The scroll moved the cue drawn over the text with it.
        if (!MarlScrollingText::cueAroundViewport(this->viewportMargins()) && MarlScrollingText::showsKeyboardCue(this))
            this->viewport()->update();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        bool scrollsOnly = true;
        if constexpr (std::is_base_of_v<QTextEdit, Area>)
            scrollsOnly = this->isReadOnly();
        if (scrollsOnly && MarlScrollingText::scrollToEdge(this, event)) {
            event->accept();
            return;
        }
        Area::keyPressEvent(event);
    }
};
