#pragma once

// Running the main window in the application's event loop as main() does,
// answering its message boxes and watching what it shows.

#include "wizard/copyfilesdlg.h"
#include "wizard/installermessagedialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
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

// Answers the installer's message boxes as they open, with the scripted
// standard buttons in order (0 rejects the box); when the script runs out,
// the first button of the row is pressed.
class BoxAnswerer : public QObject
{
public:
    struct Box
    {
        QString header;
        QString text;
        int buttons = 0;
        QStringList buttonTexts;
        bool hasParent = false;
        int iconKind = 0;
        QString windowTitle;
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
    std::function<bool(CInstallerMessageDialog *)> beforeAnswer;

    QList<Box> boxes;
    // Open boxes seen but not answered yet, by the test's choice.
    QPointer<CInstallerMessageDialog> open;

private:
    void check()
    {
        auto *box = qobject_cast<CInstallerMessageDialog *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        open = box;
        if (beforeAnswer && !beforeAnswer(box))
            return;
        Box seen;
        seen.header = box->header();
        seen.text = box->text();
        seen.buttons = box->standardButtons();
        for (QAbstractButton *button : box->buttons())
            seen.buttonTexts << button->text();
        seen.hasParent = box->parentWidget() != nullptr;
        seen.iconKind = box->iconKind();
        seen.windowTitle = box->windowTitle();
        boxes.append(seen);
        QAbstractButton *button = nullptr;
        if (m_answers.isEmpty())
            button = box->buttons().value(0);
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
