#pragma once

#include <QTextBrowser>

#include <memory>

class CMarlTextBrowserPrivate;

// A read-only rich-text view on a transparent background. With autoResize
// on, it grows and shrinks with its document (document height plus the
// frame) instead of scrolling; the width is left to the layout.
//
// It has no cursor and, in the message box, no frame to show the keyboard
// focus: focus that Tab brings marks the first link at once (Shift+Tab the
// last), as the following Tabs mark the next ones.
class CMarlTextBrowser : public QTextBrowser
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

    // Whether the document holds a link that the keyboard can reach.
    bool hasKeyboardLinks() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    // Tab and Shift+Tab go from link to link, and on to the next widget
    // after the last one (the first one going back).
    bool focusNextPrevChild(bool next) override;

private slots:
    void onAutoResize(const QSizeF &size);

private:
    Q_DISABLE_COPY(CMarlTextBrowser)
    std::unique_ptr<CMarlTextBrowserPrivate> d;
};
