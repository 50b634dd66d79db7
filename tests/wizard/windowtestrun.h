#pragma once

// Running the main window in the application's event loop as main() does,
// answering its message boxes and watching what it shows.

#include "wizard/copyfilesdlg.h"

#include "widgets/marlmessagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <functional>

namespace windowtest {

// Results of a loop the test itself ended.
constexpr int StoppedByTest = 42;
constexpr int Watchdog = 99;

// Runs the application's event loop until the window ends the run, or until
// stop() holds (StoppedByTest), or until the watchdog fires (Watchdog). The
// checks run inside every modal loop as well.
inline int runLoop(const std::function<bool()> &stop = {}, int timeoutMs = 30000)
{
    QObject owner;
    QTimer::singleShot(timeoutMs, &owner, [] { QCoreApplication::exit(Watchdog); });
    QTimer poll;
    poll.setInterval(5);
    bool stopped = false;
    QObject::connect(&poll, &QTimer::timeout, &owner, [&] {
        if (!stopped && stop && stop()) {
            stopped = true;
            QCoreApplication::exit(StoppedByTest);
        }
    });
    poll.start();
    return QCoreApplication::exec();
}

// The buttons of a message box in the order of its row.
inline QList<QAbstractButton *> rowButtons(CMarlMessageBox *box)
{
    QList<QAbstractButton *> buttons;
    QLayout *row = box->bottomFrame() ? box->bottomFrame()->layout() : nullptr;
    for (int i = 0; row && i < row->count(); ++i) {
        if (auto *button = qobject_cast<QAbstractButton *>(row->itemAt(i)->widget()))
            buttons << button;
    }
    return buttons;
}

// The link targets in a message box's text.
inline QStringList links(CMarlMessageBox *box)
{
    QStringList found;
    auto *body = box->findChild<QTextBrowser *>(QStringLiteral("text"));
    for (QTextBlock block = body->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isAnchor())
                found << it.fragment().charFormat().anchorHref();
        }
    }
    return found;
}

// Answers the installer's message boxes as they open, with the scripted
// standard buttons in order (0 rejects the box); when the script runs out,
// the first button of the row is pressed.
class BoxAnswerer : public QObject
{
public:
    struct Box
    {
        QString header;
        // As shown: rich text without its markup.
        QString text;
        // As laid out: the text's own characters (a blank that does not
        // break stays one), paragraphs separated by line feeds.
        QString rawText;
        QStringList links;
        Qt::TextFormat textFormat = Qt::PlainText;
        int buttons = 0;
        QStringList buttonTexts;
        bool hasParent = false;
        int iconKind = 0;
        QString windowTitle;
        CMarlDialogTitleBar::Color titleBarColor = CMarlDialogTitleBar::Gray;
        bool checkBoxVisible = true;
    };

    explicit BoxAnswerer(QList<int> answers = {})
        : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::check);
        m_timer.start();
    }

    // Called for each box before it is answered; may leave it open by
    // returning false (it is looked at again on the next tick).
    std::function<bool(CMarlMessageBox *)> beforeAnswer;

    QList<Box> boxes;
    // Open boxes seen but not answered yet, by the test's choice.
    QPointer<CMarlMessageBox> open;

private:
    void check()
    {
        auto *box = qobject_cast<CMarlMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        open = box;
        if (beforeAnswer && !beforeAnswer(box))
            return;
        Box seen;
        seen.header = box->header();
        seen.text = box->text();
        if (auto *body = box->findChild<QTextBrowser *>(QStringLiteral("text")))
            seen.rawText = body->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        seen.links = links(box);
        seen.textFormat = box->textFormat();
        seen.buttons = box->standardButtons();
        const QList<QAbstractButton *> row = rowButtons(box);
        for (QAbstractButton *button : row)
            seen.buttonTexts << button->text();
        seen.hasParent = box->parentWidget() != nullptr;
        seen.iconKind = box->iconKind();
        seen.windowTitle = box->windowTitle();
        seen.titleBarColor = box->titleBarColor();
        seen.checkBoxVisible = box->isCheckBoxVisible();
        boxes.append(seen);
        QAbstractButton *button = nullptr;
        if (m_answers.isEmpty())
            button = row.value(0);
        else if (const int answer = m_answers.takeFirst())
            button = box->button(answer);
        if (button)
            button->click();
        else
            box->reject();
    }

    QList<int> m_answers;
    QTimer m_timer;
};

// Records every top-level window that was shown.
class ShowRecorder : public QObject
{
public:
    ShowRecorder() { qApp->installEventFilter(this); }
    ~ShowRecorder() override { qApp->removeEventFilter(this); }

    QStringList shown;
    // Whether the copy dialog existed when each window was shown.
    QList<bool> copyDialogAtShow;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

inline bool copyDialogExists()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (qobject_cast<CCopyFilesDlg *>(widget))
            return true;
    }
    return false;
}

inline bool ShowRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
        shown << QString::fromLatin1(watched->metaObject()->className());
        copyDialogAtShow << copyDialogExists();
    }
    return false;
}

} // namespace windowtest
