#pragma once

#include "widgets/marlscrollingtext.h"

#include <QTextBrowser>

#include <memory>

class CMarlTextBrowserPrivate;

// A read-only rich-text view on a transparent background. With autoResize
// on, it grows and shrinks with its document (document height plus the
// frame) instead of scrolling; the width is left to the layout.
//
// It has no cursor. A text longer than it shows scrolls as every long text
// of the widget set (CMarlScrollingText): the keys, and the frame over its
// edges once the keyboard has moved in the window. Focus that Tab brings
// marks the first link at once (Shift+Tab the last), as the following Tabs
// mark the next ones.
//
// Its paragraphs take the widget's layout direction (the run's language's),
// not the direction of their first letters: a right-to-left message that
// begins with an English word still reads from the right. A paragraph that
// names its own direction (HTML's dir) keeps it.
class CMarlTextBrowser : public CMarlScrollingText<QTextBrowser>
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
    Q_PROPERTY(bool autoResize READ autoResize WRITE setAutoResize)
public:
    explicit CMarlTextBrowser(QWidget *parent = nullptr);
    ~CMarlTextBrowser() override;

    QString qstyleRole() const;

    bool autoResize() const;
    // Follows the layout of the document the browser has now; a document
    // set later is not followed.
    void setAutoResize(bool enabled);
    // The most the browser grows to while it follows its document (0, the
    // default, for no limit); a longer document scrolls.
    int autoResizeLimit() const;
    void setAutoResizeLimit(int height);

    // Whether the document holds a link that the keyboard can reach.
    bool hasKeyboardLinks() const;
    // Lets Tab stop at the browser where the keyboard has something to do
    // there, a link to reach or a text to scroll, and pass it by otherwise.
    void updateKeyboardStop();

protected:
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // Tab and Shift+Tab go from link to link, and on to the next widget
    // after the last one (the first one going back).
    bool focusNextPrevChild(bool next) override;

private slots:
    void onAutoResize(const QSizeF &size);
    void followDocument();

private:
    Q_DISABLE_COPY(CMarlTextBrowser)
    std::unique_ptr<CMarlTextBrowserPrivate> d;
};
