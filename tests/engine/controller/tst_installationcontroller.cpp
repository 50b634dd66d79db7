/*
 * Drives the installation controller's command loop on its own thread and checks, from the test
 * thread, several behaviours: the order commands are served in, how StartOperation turns operation
 * types into queued commands, how a cancel is reported while idle, queued or downloading, that
 * signals reach other threads, and that Shutdown stops the thread. RecordingController wraps every
 * served command. It can block one chosen code at its start, logs each code under a mutex, and
 * counts finished commands on a semaphore the test waits on. startController builds each
 * controller over a Factory that keeps a pointer to the package handler, and waits out the first
 * command before returning, so each test counts only the commands it causes. Every test ends with
 * Shutdown, and init gives each test a fresh temporary system root.
 */
#include "engine/installationcontroller.h"
#include "engine/installationpackagehandler.h"

#include "platform/session/session.h"

#include "testsupport.h"
#include "threadsafespy.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <mutex>

#include <thread>

namespace {

// Records every command the loop serves; a command can be held at its start
// until the test releases it.
class RecordingController : public CInstallationController
{
public:
    using CInstallationController::CInstallationController;
    using CInstallationController::QueueCommand;

    // Runs on the controller's thread. A held code blocks here, before it is recorded, until
    // releaseHeld gives the semaphore a permit. The code is logged before the base handler runs,
    // but m_served is released only after that handler returns, so a successful waitServed means
    // the command has fully run.
    void HandleCommand(int code) override
    {
        if (code == m_holdCode)
            m_hold.acquire();
        {
            QMutexLocker lock(&m_mutex);
            m_codes.append(code);
        }
        CInstallationController::HandleCommand(code);
        m_served.release();
    }

    // Returns a copy taken under the lock, since the controller thread appends while the test
    // thread reads.
    QList<int> codes()
    {
        QMutexLocker lock(&m_mutex);
        return m_codes;
    }

    // Waits until n more commands were served.
    bool waitServed(int n = 1) { return m_served.tryAcquire(n, 10000); }

    // Takes effect the next time that code reaches HandleCommand; -1 is none of the codes these
    // tests queue, so it turns holding off.
    void holdCommand(int code) { m_holdCode = code; }
    // Each call lets exactly one held command through; the semaphore starts with no permits.
    void releaseHeld() { m_hold.release(); }

private:
    QMutex m_mutex;
    QList<int> m_codes;
    QSemaphore m_served;
    QSemaphore m_hold;
    // Atomic because the test thread writes it while the controller thread reads it in
    // HandleCommand.
    std::atomic<int> m_holdCode{-1};
};

// Hands out engine objects and remembers the package handler it made.
class Factory : public CEngineFactory
{
public:
    // Ownership of the handler passes to the caller; only a raw pointer stays here, so a test can
    // emit the handler's signals itself.
    std::unique_ptr<CInstallationPackageHandler> CreatePackageHandler() override
    {
        auto handler = CEngineFactory::CreatePackageHandler();
        packageHandler = handler.get();
        return handler;
    }
    // Atomic so the test thread can read it whichever thread made the handler; it stays null until
    // a handler is created.
    std::atomic<CInstallationPackageHandler *> packageHandler{nullptr};
};

// The controller owns the factory it was given, so factory is valid only as long as controller
// lives.
struct Started
{
    Factory *factory = nullptr;
    std::unique_ptr<RecordingController> controller;
};

Started startController()
{
    Started s;
    auto factory = std::make_unique<Factory>();
    s.factory = factory.get();
    s.controller = std::make_unique<RecordingController>(std::move(factory));
    // Starts the controller's thread. The waitServed below consumes command 1's permit, so a later
    // waitServed(n) counts only commands the test itself causes.
    s.controller->Start();
    // Command 1 (initialisation) is always the first.
    s.controller->waitServed();
    return s;
}

} // namespace

class tst_InstallationController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandsServedInOrder();
    void startOperationQueues_data();
    void startOperationQueues();
    void cancelWhileIdleReportsEveryTime();
    void cancelBetweenStepsEndsOnce();
    void startOperationWhileActiveIsRefused();
    void cancelDuringDownloadOnlyCancelsDownload();
    void signalsCrossThreads();
    void shutdownStopsTheThread();

private:
    // Created in init and dropped in cleanup, so each test function runs against its own empty
    // temporary root.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_InstallationController::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    // Registered so these types can travel as arguments of queued signals between the controller
    // thread and the test thread.
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
    qRegisterMetaType<errorInfo_t *>("errorInfo_t");
    qRegisterMetaType<QVector<teaserUiInfo_t *>>("QVector<teaserUiInfo_t*>");
}

void tst_InstallationController::cleanup()
{
    m_root.reset();
}

void tst_InstallationController::commandsServedInOrder()
{
    platform::DebugOutputCapture capture;
    Started s = startController();
    RecordingController &c = *s.controller;
    // 99 and -3 are queued alongside the others and must still be served, in queue order, after
    // command 1.
    for (int code : {3, 99, 5, 7, 4, 6, 8, -3})
        c.QueueCommand(code);
    QVERIFY(c.waitServed(8));
    QCOMPARE(c.codes(), QList<int>({1, 3, 99, 5, 7, 4, 6, 8, -3}));
    // Command 1 finds no usable configuration here and says so; the texts
    // of the other commands follow in order.
    QStringList texts = capture.texts();
    // Drops the initialisation lines so the comparison does not rest on their wording; eight
    // commands leave six texts, so two of them print nothing.
    texts.removeIf([](const QString &text) { return text.startsWith(QStringLiteral("CInstallationController::InitCommand()")); });
    QCOMPARE(texts, QStringList({QStringLiteral("installInit\n"), QStringLiteral("uninstallInit\n"),
                                           QStringLiteral("repairInit\n"), QStringLiteral("operContinue\n"),
                                           QStringLiteral("operContinue\n"), QStringLiteral("operContinue\n")}));
    QVERIFY(c.Shutdown(10000));
}

void tst_InstallationController::startOperationQueues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("queued");

    // Only three types queue a command: type 3 queues 3, type 4 queues 5 and type 5 queues 7;
    // every other row, a negative type included, queues nothing.
    QTest::newRow("install") << 3 << QList<int>{3};
    QTest::newRow("uninstall") << 4 << QList<int>{5};
    QTest::newRow("repair") << 5 << QList<int>{7};
    QTest::newRow("init failed") << 0 << QList<int>{};
    QTest::newRow("unpack resources") << 1 << QList<int>{};
    QTest::newRow("maintenance") << 2 << QList<int>{};
    QTest::newRow("web update check") << 6 << QList<int>{};
    QTest::newRow("negative") << -1 << QList<int>{};
}

void tst_InstallationController::startOperationQueues()
{
    QFETCH(int, type);
    QFETCH(QList<int>, queued);

    Started s = startController();
    RecordingController &c = *s.controller;
    testsupport::ThreadSafeSignalSpy ends(&c, &CInstallationController::installEnd);
    c.StartOperation(type);
    // A marker command shows where the operation's commands end.
    c.QueueCommand(77);
    // Commands are served in order, so once the marker is served every command StartOperation
    // queued has run; install waits for 2 and expects {1, 3, 77}.
    QVERIFY(c.waitServed(queued.size() + 1));
    QCOMPARE(c.codes(), QList<int>{1} + queued + QList<int>{77});
    // Without a configuration an operation has no steps and ends at once.
    QTRY_COMPARE(ends.count(), queued.size());
    QVERIFY(c.Shutdown(10000));
}

void tst_InstallationController::cancelWhileIdleReportsEveryTime()
{
    Started s = startController();
    RecordingController &c = *s.controller;
    testsupport::ThreadSafeSignalSpy canceled(&c, &CInstallationController::installCanceled);
    // Compared without waiting: while nothing runs, installCanceled is already counted when
    // CancelOperation returns, and a second cancel is reported again.
    c.CancelOperation();
    QCOMPARE(canceled.count(), 1);
    c.CancelOperation();
    QCOMPARE(canceled.count(), 2);
    QVERIFY(c.Shutdown(10000));
}

// A cancel that arrives after the operation was queued but before its
// first step reports the cancel once, when the command runs.
void tst_InstallationController::cancelBetweenStepsEndsOnce()
{
    Started s = startController();
    RecordingController &c = *s.controller;
    testsupport::ThreadSafeSignalSpy canceled(&c, &CInstallationController::installCanceled);
    testsupport::ThreadSafeSignalSpy ended(&c, &CInstallationController::installEnd);
    testsupport::ThreadSafeSignalSpy failed(&c, &CInstallationController::fatalError);

    // Blocks the install command at its start, so the cancel below arrives while the operation is
    // queued but has not run.
    c.holdCommand(CInstallationController::CMD_INSTALL_INIT);
    c.StartOperation(CInstallationController::OPERATION_INSTALL);
    c.CancelOperation();
    QCOMPARE(canceled.count(), 0);
    c.releaseHeld();
    QVERIFY(c.waitServed());
    QTRY_COMPARE(canceled.count(), 1);
    // Waits a little longer to show that no second cancel, end or fatal error follows.
    QTest::qWait(50);
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(failed.count(), 0);

    // The next operation starts clean: the cancel request is gone.
    c.holdCommand(-1);
    c.StartOperation(CInstallationController::OPERATION_REPAIR);
    QVERIFY(c.waitServed());
    // The repair ends normally and adds no cancel, so the earlier request did not carry over.
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(canceled.count(), 1);
    QVERIFY(c.Shutdown(10000));
}

void tst_InstallationController::startOperationWhileActiveIsRefused()
{
    Started s = startController();
    RecordingController &c = *s.controller;
    testsupport::ThreadSafeSignalSpy ended(&c, &CInstallationController::installEnd);
    c.holdCommand(CInstallationController::CMD_INSTALL_INIT);
    c.StartOperation(CInstallationController::OPERATION_INSTALL);
    // Refused while the install is still in progress, so no uninstall command reaches the loop.
    c.StartOperation(CInstallationController::OPERATION_UNINSTALL);
    c.releaseHeld();
    QVERIFY(c.waitServed());
    QTRY_COMPARE(ended.count(), 1);
    // Anything the refused start had queued would be served before this marker, so {1, 3, 77}
    // shows nothing was.
    c.QueueCommand(77);
    QVERIFY(c.waitServed());
    QCOMPARE(c.codes(), QList<int>({1, 3, 77}));
    QVERIFY(c.Shutdown(10000));
}

void tst_InstallationController::cancelDuringDownloadOnlyCancelsDownload()
{
    Started s = startController();
    RecordingController &c = *s.controller;
    testsupport::ThreadSafeSignalSpy canceled(&c, &CInstallationController::installCanceled);
    testsupport::ThreadSafeSignalSpy ended(&c, &CInstallationController::installEnd);
    c.DownloadUpdate();
    c.CancelOperation();
    // The download is what is running, so the cancel goes to it and installCanceled stays at zero.
    QCOMPARE(canceled.count(), 0);
    // The download's end clears the flag; the cancel request stays set
    // until the next operation starts.
    c.downloadStatus(1, QString());
    c.StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY(c.waitServed());
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(canceled.count(), 0);
    QVERIFY(c.Shutdown(10000));
}

void tst_InstallationController::signalsCrossThreads()
{
    Started s = startController();
    RecordingController &c = *s.controller;

    // The operation type of command 1 was emitted on the controller thread.
    testsupport::ThreadSafeSignalSpy types(&c, &CInstallationController::operationTypeDetected);
    // Queued again because the spy was created after command 1 ran; the temporary root has no
    // configuration, so the type reported is OPERATION_INIT_FAILED.
    c.QueueCommand(CInstallationController::CMD_INIT);
    QVERIFY(c.waitServed());
    QTRY_COMPARE(types.count(), 1);
    QCOMPARE(types.at(0).at(0).value<CInstallationController::operationType>(),
             CInstallationController::OPERATION_INIT_FAILED);

    // A package handler's question crosses from its worker to the window.
    testsupport::ThreadSafeSignalSpy errors(&c, &CInstallationController::installerError);
    // Lives on the stack; the QTRY_COMPARE below keeps it in scope until the queued signal
    // arrives, and the comparison checks that its address, not a copy, is what arrives.
    errorInfo_t info;
    info.id = 25003;
    CInstallationPackageHandler *handler = s.factory->packageHandler;
    QVERIFY(handler);
    // Emitted from a thread Qt does not manage; the controller passes the signal on as
    // installerError.
    std::thread worker([handler, &info] { emit handler->userError(&info); });
    worker.join();
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).value<errorInfo_t *>(), &info);

    // The teaser vector travels queued to an object on another thread; the
    // test reads what arrived there under a lock.
    std::mutex receivedMutex;
    QVector<teaserUiInfo_t *> received;
    // Copies under the lock, because the receiver's thread writes received.
    auto receivedNow = [&] {
        std::lock_guard<std::mutex> lock(receivedMutex);
        return received;
    };
    QThread other;
    QObject receiver;
    receiver.moveToThread(&other);
    other.start();
    // Connected with receiver as context, so the lambda runs on other's thread through a queued
    // connection.
    connect(&c, &CInstallationController::teasersReady, &receiver, [&](QVector<teaserUiInfo_t *> teasers) {
        std::lock_guard<std::mutex> lock(receivedMutex);
        received = teasers;
    });
    teaserUiInfo_t teaser;
    teaser.texts.insert(1, QStringLiteral("text"));
    emit c.teasersReady({&teaser});
    QTRY_COMPARE(receivedNow().size(), 1);
    QCOMPARE(receivedNow().at(0), &teaser);
    // Stops the thread before receiver, received and the mutex go out of scope.
    other.quit();
    other.wait();
    QVERIFY(c.Shutdown(10000));
}

void tst_InstallationController::shutdownStopsTheThread()
{
    Started s = startController();
    RecordingController &c = *s.controller;
    QVERIFY(c.isRunning());
    QVERIFY(c.Shutdown(10000));
    // Shutdown must return true within its timeout and leave the thread finished.
    QVERIFY(c.isFinished());
    // A second shutdown of a stopped controller is harmless.
    QVERIFY(c.Shutdown(1000));
}

// Gives the test a core application and event loop, which the QTRY_ waits and queued signals
// depend on.
QTEST_GUILESS_MAIN(tst_InstallationController)
#include "tst_installationcontroller.moc"
