#pragma once

// Walks through the real window over the real controller, the Windows
// Installer stand-in and a payload program of real packages: the window runs
// in the application's event loop as main() runs it, driven by steps.

#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"

#include "engine/installationcontroller.h"

#include "payloadfactory.h"
#include "suitefixture.h"
#include "testsupport.h"
#include "windowtestrun.h"

#include <QAbstractButton>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace wizardwalk {

constexpr int WalkFailed = 77;
constexpr int WalkTimedOut = 99;

using testsupport::ControllerPtr;
using testsupport::PayloadFactory;

// A run of the window in the application's event loop, driven by steps: each
// waits for its condition, then acts (and may check). The result is the
// run's exit code, WalkFailed after a failed check, WalkTimedOut when a step
// waited in vain.
class Walk : public QObject
{
public:
    struct Step
    {
        QString name;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void step(const QString &name, std::function<bool()> ready, std::function<void()> act = {})
    {
        m_steps.append({name, std::move(ready), std::move(act)});
    }

    int run(int timeoutMs = 60000)
    {
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [this, &poll] {
            if (m_done)
                return;
            if (QTest::currentTestFailed()) {
                m_done = true;
                QCoreApplication::exit(WalkFailed);
                return;
            }
            if (m_next >= m_steps.size() || !m_steps.at(m_next).ready())
                return;
            const Step current = m_steps.at(m_next++);
            if (current.act)
                current.act();
            if (QTest::currentTestFailed()) {
                m_done = true;
                QCoreApplication::exit(WalkFailed);
            }
            // The next step comes a full interval after this one, as a
            // user's next click would: the row ignores a click that follows
            // the last one at once.
            poll.start();
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [this] {
            m_done = true;
            QCoreApplication::exit(WalkTimedOut);
        });
        poll.start();
        watchdog.start(timeoutMs);
        const int code = QCoreApplication::exec();
        m_done = true;
        if (code == WalkTimedOut)
            qWarning("walk: step %lld (%s) never became ready", m_next,
                     qPrintable(m_steps.value(m_next).name));
        return code;
    }

    // Steps acted on.
    qsizetype stepsDone() const { return m_next; }
    qsizetype stepCount() const { return m_steps.size(); }

private:
    QList<Step> m_steps;
    qsizetype m_next = 0;
    bool m_done = false;
};

// A page of the window's wizard; none before the wizard is made.
inline CInstallerWizardPage *page(CInstallerMainWindow &window, int id)
{
    return window.wizard() ? window.wizard()->page(id) : nullptr;
}

// Clicks a button of the row, which must be shown and enabled.
inline void click(CInstallerMainWindow &window, int button)
{
    QAbstractButton *row = window.wizard()->button(button);
    QVERIFY2(row && row->isVisible() && row->isEnabled(), qPrintable(QString::number(button)));
    row->click();
}

// Runs fn once control is back in the event loop: a key or a close that
// opens a question must not hold the walk's step in the question's loop.
inline void later(std::function<void()> fn)
{
    QTimer::singleShot(0, qApp, std::move(fn));
}

// A key as a person presses it: to the widget with the keyboard focus, in
// the open box when there is one, else to the active window itself.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A window that has just been shown or has just got the keyboard back
    // after a box may not be active yet.
    QTRY_VERIFY(QApplication::activeModalWidget() || QApplication::activeWindow());
    QWidget *target = nullptr;
    if (QWidget *modal = QApplication::activeModalWidget())
        target = modal->focusWidget() ? modal->focusWidget() : modal;
    else
        target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY2(target, "no window is active");
    QTest::keyClick(target, key, modifiers);
}

// A step that waits for the page and clicks a button of the row.
inline void clickOnPage(Walk &walk, const QString &name, CInstallerMainWindow &window, int id, int button)
{
    walk.step(name, [&window, id] { return window.wizard()->currentId() == id; },
              [&window, button] { click(window, button); });
}

// A second base of a walk test class (after QObject): the payload program of
// its suite, made by initTestCase in m_work, and a fresh system root for each
// walk (initWalk and cleanupWalk from init and cleanup).
class WalkFixture
{
protected:
    // For initTestCase: the types of the controller's queued signals, and
    // clicks as quick as a walk's steps.
    static void prepareApplication()
    {
        qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
        qRegisterMetaType<errorInfo_t *>("errorInfo_t");
        // The row drops a click that follows another within half this time.
        QApplication::setDoubleClickInterval(2);
    }

    void initWalk() { m_root = std::make_unique<testsupport::TempSystemRoot>(); }

    // Undoes a walk's layout direction; every window of the walk is gone.
    void cleanupWalk()
    {
        m_root.reset();
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // A controller that runs the payload program with the arguments.
    ControllerPtr controller(const QStringList &arguments = {}) const
    {
        return ControllerPtr(new CInstallationController(std::make_unique<PayloadFactory>(m_program, arguments)));
    }

    // Installs the suite with a silent run of the window in the language (a
    // language id); the run must succeed.
    void installSilentlyIn(const QString &language)
    {
        auto engine = controller({QStringLiteral("/S=1"), QStringLiteral("/L=") + language});
        CInstallerMainWindow window;
        window.setController(engine.get());
        QCOMPARE(windowtest::runLoop(), 0);
    }

    // A file the suite installs, below its target folder.
    QString target(const QString &file) const
    {
        return m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/") + file);
    }

    // A file of the suite's unpack cache.
    QString cacheFile(const QString &relative) const
    {
        return m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/") + suitefixture::kStudioCode
                                + QLatin1Char('/') + relative);
    }

    // Whether the run asked the system to restart (the session stand-in
    // records it in session.log).
    bool restartRequested() const
    {
        return testsupport::readFile(m_root->filePath(QStringLiteral("session.log"))).contains("ExitWindowsEx");
    }

    // Scripts the Windows Installer stand-in (msi-behaviour.ini).
    void writeBehaviour(const QString &text) const
    {
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")), text.toUtf8()));
    }

    QTemporaryDir m_work;
    QString m_program;
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

} // namespace wizardwalk
