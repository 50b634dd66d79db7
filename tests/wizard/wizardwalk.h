#pragma once

// Walks through the real window over the real controller, the Windows
// Installer stand-in and a payload program of real packages: the window runs
// in the application's event loop as main() runs it, driven by steps.

#include "engine/installationcontroller.h"
#include "engine/resourcehandler.h"

#include "config/installationsettings.h"

#include "programfileunpacker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace wizardwalk {

constexpr int WalkFailed = 77;
constexpr int WalkTimedOut = 99;

// Engine objects that see the test's payload program as the running
// program, with the test's command line.
class PayloadFactory : public CEngineFactory
{
public:
    PayloadFactory(QString program, QStringList arguments)
        : m_program(std::move(program))
        , m_arguments(std::move(arguments))
    {
    }
    std::unique_ptr<CUnpacker> CreateUnpacker() override { return std::make_unique<ProgramFileUnpacker>(m_program); }
    std::unique_ptr<CInstallationSettings> CreateSettings() override
    {
        auto settings = CEngineFactory::CreateSettings();
        settings->SetArguments(QStringList{m_program} + m_arguments);
        return settings;
    }
    std::unique_ptr<CResourceHandler> CreateResourceHandler(CUnpacker *unpacker) override
    {
        auto handler = CEngineFactory::CreateResourceHandler(unpacker);
        handler->SetRoot(QFileInfo(m_program).absolutePath());
        return handler;
    }

private:
    QString m_program;
    QStringList m_arguments;
};

struct ShutdownDeleter
{
    void operator()(CInstallationController *controller) const
    {
        controller->Shutdown(20000);
        delete controller;
    }
};
using ControllerPtr = std::unique_ptr<CInstallationController, ShutdownDeleter>;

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

} // namespace wizardwalk
