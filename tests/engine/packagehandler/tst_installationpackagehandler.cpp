/*
 * Runs CInstallationPackageHandler against a scripted Windows Installer that records each call, so
 * the tests can check command lines, result handling, message answers, cancellation and custom
 * actions. init() puts a FakeInstaller in place through setWindowsInstaller, builds the handler,
 * and attaches a Receiver. cleanup() takes them down in reverse order. Requests made on the test
 * thread run on the handler's worker, which calls into FakeInstaller. During each operation
 * FakeInstaller sends INITIALIZE, any scripted messages and TERMINATE to the registered handler,
 * and keeps the answers. The handler's signals reach Receiver queued on the test thread, so the
 * tests wait for them with QTRY_* macros. Static helpers are checked directly from data rows, and
 * custom actions run as real shell scripts in temporary folders.
 */
#include "engine/installationpackagehandler.h"
#include "engine/msiexternalui.h"

#include "config/trace.h"

#include "platform/errors.h"
#include "platform/msi/msicommandline.h"
#include "platform/session/session.h"
#include "platform/msi/windowsinstaller.h"

#include "testsupport.h"
#include "threadsrefused.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

using namespace platform;

namespace {

// A Windows Installer that records the calls, answers scripted results and
// can talk to the registered external handler from inside a call, as the
// real one does.
class FakeInstaller : public WindowsInstaller
{
public:
    // One recorded call: the function name and its arguments as strings, with numbers formatted as
    // each override chooses (decimal or hex).
    struct Call
    {
        QString function;
        QStringList arguments;
    };

    // Returns INSTALLUILEVEL_DEFAULT whatever the level. registersTheExternalHandler checks that
    // the first recorded call carries INSTALLUILEVEL_NONE.
    int MsiSetInternalUI(int uiLevel, quintptr *) override
    {
        record(QStringLiteral("MsiSetInternalUI"), {QString::number(uiLevel)});
        return INSTALLUILEVEL_DEFAULT;
    }
    // Not recorded in m_calls, so neither calls() nor operations() ever shows it; registered()
    // reports it instead. Handler, filter and context are stored together under the mutex so
    // send() on the worker reads a matching set. Passing a null handler unregisters, which the
    // tests expect when the handler is destroyed.
    INSTALLUI_HANDLER MsiSetExternalUI(INSTALLUI_HANDLER handler, quint32 filter, void *context) override
    {
        QMutexLocker lock(&m_mutex);
        const INSTALLUI_HANDLER previous = m_handler;
        m_handler = handler;
        m_filter = filter;
        m_context = context;
        return previous;
    }
    // The mode is recorded in hex and the attributes in decimal, so a mode of 0x1FDF appears as
    // "1fdf" in loggingPerRequest.
    long MsiEnableLog(quint32 mode, const QString &file, quint32 attributes) override
    {
        record(QStringLiteral("MsiEnableLog"), {QString::number(mode, 16), file, QString::number(attributes)});
        return ERROR_SUCCESS;
    }
    long MsiInstallProduct(const QString &package, const QString &commandLine) override
    {
        return operation(QStringLiteral("MsiInstallProduct"), {package, commandLine});
    }
    // Level and state are recorded in decimal, so an uninstall row expects "0" and "2" and a
    // repair row expects "0" and "5".
    long MsiConfigureProductEx(const QString &productCode, int level, int state, const QString &commandLine) override
    {
        return operation(QStringLiteral("MsiConfigureProductEx"),
                         {productCode, QString::number(level), QString::number(state), commandLine});
    }
    // The mode is recorded in hex, like the logging mode.
    long MsiReinstallProduct(const QString &productCode, quint32 mode) override
    {
        return operation(QStringLiteral("MsiReinstallProduct"), {productCode, QString::number(mode, 16)});
    }
    // Always answers that there is no product or related product, so any lookup the handler makes
    // here finds nothing.
    long MsiGetProductInfo(const QString &, const QString &, QString *) override { return ERROR_UNKNOWN_PRODUCT; }
    long MsiEnumRelatedProducts(const QString &, quint32, quint32, QString *) override { return ERROR_NO_MORE_ITEMS; }
    // Writes the fixed path even when the returned state is not INSTALLSTATE_LOCAL. componentPath
    // switches componentState to make GetComponentPath fail.
    int MsiGetComponentPath(const QString &productCode, const QString &componentCode, QString *path) override
    {
        record(QStringLiteral("MsiGetComponentPath"), {productCode, componentCode});
        *path = QStringLiteral("/opt/app/tool");
        return componentState;
    }

    // Sends one message to the registered handler, as during a call.
    int send(quint32 type, const QString &text)
    {
        // The handler and context are copied under the lock and called outside it. This lets the
        // handler block while it waits for a user answer, or call back into this object
        // (queueResult), without deadlocking on the non-recursive QMutex.
        INSTALLUI_HANDLER handler;
        void *context;
        {
            QMutexLocker lock(&m_mutex);
            // Without a handler, or when the message type's bit is not in the registered filter,
            // nothing is called and no answer is recorded. filesInUseAreIgnored relies on this for
            // its INFO message.
            if (!m_handler || !(m_filter & installLogModeBit(type)))
                return 0;
            handler = m_handler;
            context = m_context;
        }
        const int answer = handler(context, type, text);
        QMutexLocker lock(&m_mutex);
        // Answers are kept in the order the messages were sent, one for each handled message.
        m_answers.append(answer);
        return answer;
    }

    // Returns a copy taken under the lock, so the test can iterate while the worker keeps
    // appending.
    QList<Call> calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Leaves only the operations (install, configure, reinstall) by dropping the logging, UI level
    // and component lookups.
    QList<Call> operations()
    {
        QList<Call> found;
        for (const Call &call : calls()) {
            if (call.function != QLatin1String("MsiEnableLog") && call.function != QLatin1String("MsiSetInternalUI")
                && call.function != QLatin1String("MsiGetComponentPath"))
                found.append(call);
        }
        return found;
    }
    QList<int> answers()
    {
        QMutexLocker lock(&m_mutex);
        return m_answers;
    }
    // Results are consumed first in, first out, one per operation; with none queued, an operation
    // returns ERROR_SUCCESS. This may be called from duringOperation on the worker, because
    // operation() reads the queue only after the script has run.
    void queueResult(long result)
    {
        QMutexLocker lock(&m_mutex);
        m_results.append(result);
    }
    // True while a non-null external handler is registered.
    bool registered()
    {
        QMutexLocker lock(&m_mutex);
        return m_handler != nullptr;
    }

    // Runs inside each operation, on the calling (worker) thread.
    std::function<void(FakeInstaller &)> duringOperation;
    // Returned by MsiGetComponentPath; tests change it to decide whether a component counts as
    // installed.
    int componentState = INSTALLSTATE_LOCAL;

private:
    void record(const QString &function, const QStringList &arguments)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append({function, arguments});
    }
    // The fixed order is: record, INITIALIZE, script, TERMINATE, result. Because of this, the
    // answer lists in the tests start and end with the handler's answers to INITIALIZE and
    // TERMINATE (0 in each test here). A result queued by the script applies to this same
    // operation.
    long operation(const QString &function, const QStringList &arguments)
    {
        record(function, arguments);
        send(INSTALLMESSAGE_INITIALIZE, QString());
        if (duringOperation)
            duringOperation(*this);
        send(INSTALLMESSAGE_TERMINATE, QString());
        QMutexLocker lock(&m_mutex);
        return m_results.isEmpty() ? ERROR_SUCCESS : m_results.takeFirst();
    }

    // Guards every member declared below it. duringOperation and componentState are outside its
    // protection.
    QMutex m_mutex;
    QList<Call> m_calls;
    QList<long> m_results;
    QList<int> m_answers;
    INSTALLUI_HANDLER m_handler = nullptr;
    quint32 m_filter = 0;
    void *m_context = nullptr;
};

// Lives on the test thread: the handler's signals, emitted on its worker,
// arrive here queued, where the spies read them.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Forwards each handler signal to a signal of the same name. Receiver lives on the test thread
    // and the handler emits on its worker, so the automatic connections are queued. The
    // errorInfo_t* carried by userError needs the metatype registered in initTestCase.
    explicit Receiver(CInstallationPackageHandler *handler)
    {
        connect(handler, &CInstallationPackageHandler::finish, this, &Receiver::finish);
        connect(handler, &CInstallationPackageHandler::operationFailed, this, &Receiver::operationFailed);
        connect(handler, &CInstallationPackageHandler::caComplete, this, &Receiver::caComplete);
        connect(handler, &CInstallationPackageHandler::userError, this, &Receiver::userError);
        connect(handler, &CInstallationPackageHandler::rebootRequested, this, &Receiver::rebootRequested);
        connect(handler, &CInstallationPackageHandler::progressReset, this, &Receiver::progressReset);
        connect(handler, &CInstallationPackageHandler::progress, this, &Receiver::progress);
    }
signals:
    void finish(bool rebootRequired);
    void operationFailed(uint ec);
    void caComplete(uint ec);
    void userError(errorInfo_t *info);
    void rebootRequested();
    void progressReset(uint total);
    void progress(uint current, bool forward);
};

// Returns an empty string when the file cannot be opened, so polling loops treat a file not yet
// written as empty.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class tst_InstallationPackageHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registersTheExternalHandler();
    void commandLines_data();
    void commandLines();
    void quotedValuesReadBack();
    void emptyPackagePathStartsNothing();
    void resultMapping_data();
    void resultMapping();
    void workerServesNextRequestAfterFailure();
    void requestsAreServedWhereNoThreadCanBeHad();
    void loggingPerRequest();
    void cancelBeforeRequestIsForgotten();
    void cancelReachesNextProgressMessage();
    void userQuestionIsAnswered();
    void errorIds_data();
    void errorIds();
    void filesInUseAreIgnored();
    void lateAnswerAfterShutdown();
    void componentPath();
    void customActionCommandLine_data();
    void customActionCommandLine();
    void splitCommandLine_data();
    void splitCommandLine();
    void customActionRuns();
    void customActionThatCannotStart_data();
    void customActionThatCannotStart();
    void abandonedProgramRunsOn_data();
    void abandonedProgramRunsOn();

private:
    // cleanup() resets these members explicitly in reverse order, so member destruction order does
    // not matter here.
    std::unique_ptr<FakeInstaller> m_fake;
    std::unique_ptr<CInstallationPackageHandler> m_handler;
    std::unique_ptr<Receiver> m_receiver;
};

void tst_InstallationPackageHandler::initTestCase()
{
    // Lets errorInfo_t* travel through queued connections and be stored by QSignalSpy.
    qRegisterMetaType<errorInfo_t *>("errorInfo_t*");
}

void tst_InstallationPackageHandler::init()
{
    m_fake = std::make_unique<FakeInstaller>();
    // The installer is set before the handler is built, because the constructor already calls into
    // it: the first recorded call is MsiSetInternalUI.
    setWindowsInstaller(m_fake.get());
    // With true the handler uses Windows Installer; registersTheExternalHandler shows that with
    // false nothing is registered.
    m_handler = std::make_unique<CInstallationPackageHandler>(nullptr, true);
    m_receiver = std::make_unique<Receiver>(m_handler.get());
}

void tst_InstallationPackageHandler::cleanup()
{
    // The receiver goes first, then the handler, whose destruction unregisters its external
    // handler through the installer. Only after that is the installer unhooked and freed.
    m_receiver.reset();
    m_handler.reset();
    setWindowsInstaller(nullptr);
    m_fake.reset();
}

void tst_InstallationPackageHandler::registersTheExternalHandler()
{
    // Construction alone has registered the external handler and set the internal UI level to
    // none.
    QVERIFY(m_fake->registered());
    const auto calls = m_fake->calls();
    QCOMPARE(calls.first().function, QStringLiteral("MsiSetInternalUI"));
    QCOMPARE(calls.first().arguments, QStringList{QString::number(INSTALLUILEVEL_NONE)});
    m_receiver.reset();
    m_handler.reset();
    // Destroying the handler leaves no external handler registered.
    QVERIFY(!m_fake->registered());

    // A handler without Windows Installer registers nothing and still
    // keeps its cancel flag.
    CInstallationPackageHandler checksOnly(nullptr, false);
    QVERIFY(!m_fake->registered());
    // Cancel state is kept even by a handler that registers nothing: set by CancelOperation,
    // cleared by ResetCancel.
    checksOnly.CancelOperation();
    QVERIFY(checksOnly.IsCancelled());
    checksOnly.ResetCancel();
    QVERIFY(!checksOnly.IsCancelled());
}

void tst_InstallationPackageHandler::commandLines_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected"); // the recorded call

    // Worked example: the user properties "OPT=1" come first. The quotes in My "Q" App are doubled
    // inside the quoted INSTALLDIR value. The transform goes into Transforms, EXTUI=1 comes last,
    // and the log path does not appear in the command line.
    QTest::newRow("install, every property")
        << QStringLiteral("install")
        << QStringList{QStringLiteral("/cache/Setup/app.msi"), QStringLiteral("/Program Files/My \"Q\" App/"),
                       QStringLiteral("/cache/"), QStringLiteral("/cache/setup"), QStringLiteral("OPT=1"),
                       QStringLiteral("1031.mst"), QStringLiteral("/cache/app.log")}
        << QStringList{QStringLiteral("MsiInstallProduct"), QStringLiteral("/cache/Setup/app.msi"),
                       QStringLiteral("OPT=1 INSTALLDIR=\"/Program Files/My \"\"Q\"\" App/\" Transforms=\"1031.mst\" "
                                      "INSTALLEREXEDIR=\"/cache/\" INSTALLEREXE=\"/cache/setup\" EXTUI=1")};
    // Empty values leave their property out entirely. User properties pass through unchanged, with
    // their own quotes.
    QTest::newRow("install, empty values left out")
        << QStringLiteral("install")
        << QStringList{QStringLiteral("/p.msi"), QString(), QString(), QString(), QStringLiteral("A=1 B=\"x y\""),
                       QString(), QString()}
        << QStringList{QStringLiteral("MsiInstallProduct"), QStringLiteral("/p.msi"),
                       QStringLiteral("A=1 B=\"x y\" EXTUI=1")};
    // An uninstall is MsiConfigureProductEx with level 0 and state 2. Only the non-empty folder
    // and the user properties appear before EXTUI=1.
    QTest::newRow("uninstall")
        << QStringLiteral("uninstall")
        << QStringList{QStringLiteral("{PRODUCT}"), QStringLiteral("/cache/"), QStringLiteral("OPT=1"), QString(),
                       QStringLiteral("/cache/app.log")}
        << QStringList{QStringLiteral("MsiConfigureProductEx"), QStringLiteral("{PRODUCT}"), QStringLiteral("0"),
                       QStringLiteral("2"), QStringLiteral("OPT=1 INSTALLEREXEDIR=\"/cache/\" EXTUI=1")};
    // The reinstall mode becomes a quoted REINSTALLMODE, and REINSTALL=ALL follows EXTUI=1. With
    // empty user properties the expected line begins with a blank, and the row compares that
    // exactly.
    QTest::newRow("repair with a reinstall mode")
        << QStringLiteral("repair")
        << QStringList{QStringLiteral("{PRODUCT}"), QStringLiteral("omus"), QString(), QStringLiteral("/cache/"),
                       QStringLiteral("/cache/setup"), QString()}
        << QStringList{QStringLiteral("MsiConfigureProductEx"), QStringLiteral("{PRODUCT}"), QStringLiteral("0"),
                       QStringLiteral("5"),
                       QStringLiteral(" REINSTALLMODE=\"omus\" INSTALLEREXEDIR=\"/cache/\" INSTALLEREXE=\"/cache/setup\" "
                                      "EXTUI=1 REINSTALL=ALL")};
    // Without a reinstall mode, no REINSTALLMODE is written and the user properties lead.
    QTest::newRow("repair without a reinstall mode")
        << QStringLiteral("repair")
        << QStringList{QStringLiteral("{PRODUCT}"), QString(), QStringLiteral("OPT=1"), QString(), QString(), QString()}
        << QStringList{QStringLiteral("MsiConfigureProductEx"), QStringLiteral("{PRODUCT}"), QStringLiteral("0"),
                       QStringLiteral("5"), QStringLiteral("OPT=1 EXTUI=1 REINSTALL=ALL")};
}

// Dispatches on the row's operation name; any name other than install or uninstall is treated as a
// repair.
void tst_InstallationPackageHandler::commandLines()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);

    bool accepted = false;
    const QStringList &a = arguments;
    if (operation == QLatin1String("install"))
        accepted = m_handler->InstallPackage(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    else if (operation == QLatin1String("uninstall"))
        accepted = m_handler->UninstallPackage(a[0], a[1], a[2], a[3], a[4]);
    else
        accepted = m_handler->RepairPackage(a[0], a[1], a[2], a[3], a[4], a[5]);
    QVERIFY(accepted);
    // QTRY_ is needed because finish reaches the receiver queued from the worker.
    QTRY_COMPARE(finished.count(), 1);

    const auto operations = m_fake->operations();
    QCOMPARE(operations.size(), 1);
    // Function name and arguments are joined into one list so a single compare covers both.
    QCOMPARE(QStringList{operations.at(0).function} + operations.at(0).arguments, expected);
}

void tst_InstallationPackageHandler::quotedValuesReadBack()
{
    // Windows Installer's own reading of the command line gets the folder
    // back whole, and no property out of it.
    const QString folder = QStringLiteral("/x\" TRANSFORMS=\"evil.mst\" Y=\"/");
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    // The folder is built to close INSTALLDIR's quotes early and start a TRANSFORMS property of
    // its own.
    QVERIFY(m_handler->InstallPackage(QStringLiteral("/p.msi"), folder, QString(), QString(), QString(), QString(),
                                      QString()));
    QTRY_COMPARE(finished.count(), 1);
    MsiCommandLine parsed;
    QVERIFY(parsed.parse(m_fake->operations().at(0).arguments.at(1)));
    QCOMPARE(parsed.value(QStringLiteral("INSTALLDIR")), folder);
    // Exactly these two properties come back, so the injected text did not become a property of
    // its own.
    QCOMPARE(parsed.properties().keys(), (QStringList{QStringLiteral("EXTUI"), QStringLiteral("INSTALLDIR")}));
}

void tst_InstallationPackageHandler::emptyPackagePathStartsNothing()
{
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    // An empty package path is refused at once: the call returns false and starts no operation and
    // emits no signal.
    QVERIFY(!m_handler->InstallPackage(QString(), QStringLiteral("/t/"), QString(), QString(), QString(), QString(),
                                       QString()));
    // The next request is served, and it is the only one.
    QVERIFY(m_handler->UninstallPackage(QStringLiteral("{P}"), QString(), QString(), QString(), QString()));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(failed.count(), 0);
    // Only the uninstall reached the installer.
    QCOMPARE(m_fake->operations().size(), 1);
    QCOMPARE(m_fake->operations().at(0).function, QStringLiteral("MsiConfigureProductEx"));
}

void tst_InstallationPackageHandler::resultMapping_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<long>("result");
    QTest::addColumn<int>("finishes"); // -1 operationFailed, 0 finish(false), 1 finish(true)

    for (const char *operation : {"install", "uninstall", "repair"}) {
        const QString name = QLatin1String(operation);
        QTest::addRow("%s 0", operation) << name << long(ERROR_SUCCESS) << 0;
        // ERROR_SUCCESS_REBOOT_INITIATED counts as a plain finish(false), while
        // ERROR_SUCCESS_REBOOT_REQUIRED gives finish(true).
        QTest::addRow("%s 1641", operation) << name << long(ERROR_SUCCESS_REBOOT_INITIATED) << 0;
        QTest::addRow("%s 3010", operation) << name << long(ERROR_SUCCESS_REBOOT_REQUIRED) << 1;
        // User exit and install failure both end in operationFailed, carrying the same code.
        QTest::addRow("%s 1602", operation) << name << long(ERROR_INSTALL_USEREXIT) << -1;
        QTest::addRow("%s 1603", operation) << name << long(ERROR_INSTALL_FAILURE) << -1;
    }
}

void tst_InstallationPackageHandler::resultMapping()
{
    QFETCH(QString, operation);
    QFETCH(long, result);
    QFETCH(int, finishes);
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    // Queued before the request, so the request's single operation returns this code.
    m_fake->queueResult(result);
    if (operation == QLatin1String("install"))
        m_handler->InstallPackage(QStringLiteral("/p.msi"), QString(), QString(), QString(), QString(), QString(), QString());
    else if (operation == QLatin1String("uninstall"))
        m_handler->UninstallPackage(QStringLiteral("{P}"), QString(), QString(), QString(), QString());
    else
        m_handler->RepairPackage(QStringLiteral("{P}"), QString(), QString(), QString(), QString(), QString());

    // Exactly one outcome signal arrives, whichever kind it is.
    QTRY_COMPARE(finished.count() + failed.count(), 1);
    if (finishes < 0) {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toUInt(), uint(result));
    } else {
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), finishes == 1);
    }
    // The static ClassifyResult gives the same class that the emitted signals show for the code.
    QCOMPARE(CInstallationPackageHandler::ClassifyResult(result),
             finishes < 0    ? CInstallationPackageHandler::RESULT_FAILED
             : finishes == 1 ? CInstallationPackageHandler::RESULT_FINISHED_REBOOT
                             : CInstallationPackageHandler::RESULT_FINISHED);
}

void tst_InstallationPackageHandler::workerServesNextRequestAfterFailure()
{
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    // Only the first request fails; the second finds the result queue empty and succeeds.
    m_fake->queueResult(ERROR_INSTALL_FAILURE);
    m_handler->InstallPackage(QStringLiteral("/a.msi"), QString(), QString(), QString(), QString(), QString(), QString());
    QTRY_COMPARE(failed.count(), 1);
    m_handler->InstallPackage(QStringLiteral("/b.msi"), QString(), QString(), QString(), QString(), QString(), QString());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(failed.count(), 1);
    const auto operations = m_fake->operations();
    QCOMPARE(operations.size(), 2);
    // The second request really ran with its own package, after the failure.
    QCOMPARE(operations.at(1).arguments.at(0), QStringLiteral("/b.msi"));
}

void tst_InstallationPackageHandler::requestsAreServedWhereNoThreadCanBeHad()
{
    // The system will not start the worker's thread: each request is
    // served on the thread that makes it, before the call returns, and
    // answers as it would.
    m_receiver.reset();
    m_handler.reset();
    int refused = 0;
    {
        // Thread starts are refused only while this object lives, so only the handler's
        // construction is affected; refused() counts the refusals.
        const testsupport::ThreadsRefused threads;
        m_handler = std::make_unique<CInstallationPackageHandler>(nullptr, true);
        refused = threads.refused();
    }
    QVERIFY(refused > 0);
    m_receiver = std::make_unique<Receiver>(m_handler.get());
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    m_fake->queueResult(ERROR_INSTALL_FAILURE);
    m_handler->InstallPackage(QStringLiteral("/a.msi"), QString(), QString(), QString(), QString(), QString(), QString());
    // A plain QCOMPARE works here because the request is served on this thread before the call
    // returns, so the spy has already counted the signal.
    QCOMPARE(failed.count(), 1);
    m_handler->UninstallPackage(QStringLiteral("{P}"), QString(), QString(), QString(), QString());
    QCOMPARE(finished.count(), 1);
    const auto operations = m_fake->operations();
    QCOMPARE(operations.size(), 2);
    QCOMPARE(operations.at(0).arguments.at(0), QStringLiteral("/a.msi"));
    QCOMPARE(operations.at(1).arguments.at(0), QStringLiteral("{P}"));
}

void tst_InstallationPackageHandler::loggingPerRequest()
{
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    // The logging settings are given once and must not stick to a request that carries no log
    // path.
    m_handler->SetLoggingInfo({true, 0x1FDF});
    m_handler->InstallPackage(QStringLiteral("/a.msi"), QString(), QString(), QString(), QString(), QString(),
                              QStringLiteral("/cache/a.log"));
    QTRY_COMPARE(finished.count(), 1);
    m_handler->UninstallPackage(QStringLiteral("{P}"), QString(), QString(), QString(), QString());
    QTRY_COMPARE(finished.count(), 2);

    QList<QStringList> logs;
    for (const auto &call : m_fake->calls()) {
        if (call.function == QLatin1String("MsiEnableLog"))
            logs.append(call.arguments);
    }
    QCOMPARE(logs.size(), 2);
    // The first request logs with the given mode (shown in hex) to its own file, with attributes
    // 1.
    QCOMPARE(logs.at(0), (QStringList{QStringLiteral("1fdf"), QStringLiteral("/cache/a.log"), QStringLiteral("1")}));
    // The second request, which has no log path, switches logging off: mode 0, no file, attributes
    // 0.
    QCOMPARE(logs.at(1), (QStringList{QStringLiteral("0"), QString(), QStringLiteral("0")}));
}

void tst_InstallationPackageHandler::cancelBeforeRequestIsForgotten()
{
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    // Two progress messages run inside the operation, so their answers show whether a cancel is
    // seen.
    m_fake->duringOperation = [](FakeInstaller &fake) {
        fake.send(INSTALLMESSAGE_PROGRESS, QStringLiteral("1: 0 2: 10 3: 0 4: 1 "));
        fake.send(INSTALLMESSAGE_PROGRESS, QStringLiteral("1: 2 2: 1 "));
    };
    m_handler->CancelOperation();
    QVERIFY(m_handler->IsCancelled());
    // The cancel was set before this request; the answers show it did not reach the operation.
    m_handler->InstallPackage(QStringLiteral("/a.msi"), QString(), QString(), QString(), QString(), QString(), QString());
    QTRY_COMPARE(finished.count(), 1);
    // INITIALIZE, two progress messages answered IDOK, then TERMINATE.
    QCOMPARE(m_fake->answers(), (QList<int>{0, IDOK, IDOK, 0}));
}

void tst_InstallationPackageHandler::cancelReachesNextProgressMessage()
{
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    QSignalSpy resets(m_receiver.get(), &Receiver::progressReset);
    CInstallationPackageHandler *handler = m_handler.get();
    // The cancel comes between two progress messages. The script answers the second one's IDCANCEL
    // by queuing ERROR_INSTALL_USEREXIT, so the operation returns that code.
    m_fake->duringOperation = [handler](FakeInstaller &fake) {
        fake.send(INSTALLMESSAGE_PROGRESS, QStringLiteral("1: 0 2: 10 3: 0 4: 1 "));
        handler->CancelOperation(); // the user's cancel, between two messages
        if (fake.send(INSTALLMESSAGE_PROGRESS, QStringLiteral("1: 2 2: 1 ")) == IDCANCEL)
            fake.queueResult(ERROR_INSTALL_USEREXIT);
    };
    m_handler->InstallPackage(QStringLiteral("/a.msi"), QString(), QString(), QString(), QString(), QString(), QString());
    QTRY_COMPARE(failed.count(), 1);
    // ERROR_INSTALL_USEREXIT is reported through operationFailed.
    QCOMPARE(failed.at(0).at(0).toUInt(), 1602u);
    QCOMPARE(resets.count(), 1);
    // The first progress message causes exactly one reset, with a total of 100.
    QCOMPARE(resets.at(0).at(0).toUInt(), 100u);
    QCOMPARE(m_fake->answers(), (QList<int>{0, IDOK, IDCANCEL, 0}));
    // The TERMINATE message cleared the flag.
    QVERIFY(!m_handler->IsCancelled());
}

void tst_InstallationPackageHandler::userQuestionIsAnswered()
{
    QList<int> ids;
    QList<QString> texts;
    QList<uint> buttons;
    // Runs on the test thread, where Receiver delivers queued signals. It fills in IDRETRY and
    // sets the event; the answer the handler returns to the installer is the one chosen here.
    connect(m_receiver.get(), &Receiver::userError, this, [&](errorInfo_t *info) {
        ids.append(info->id);
        texts.append(info->text);
        buttons.append(info->buttons);
        info->result = IDRETRY;
        info->event.Set();
    });
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    m_fake->duringOperation = [](FakeInstaller &fake) {
        // Worked example: "  1: ID25003 Disk full  " yields id 25003 and text " Disk full". The
        // outer blanks are trimmed, and the blank after the number stays.
        fake.send(INSTALLMESSAGE_ERROR | MB_RETRYCANCEL | MB_ICONERROR | MB_DEFBUTTON2,
                  QStringLiteral("  1: ID25003 Disk full  "));
        // The warning has no ID prefix, so its id is -1 and its text is kept whole.
        fake.send(INSTALLMESSAGE_WARNING | MB_OKCANCEL | MB_ICONWARNING, QStringLiteral("Careful"));
    };
    m_handler->InstallPackage(QStringLiteral("/a.msi"), QString(), QString(), QString(), QString(), QString(), QString());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(ids, (QList<int>{25003, -1}));
    QCOMPARE(texts, (QList<QString>{QStringLiteral(" Disk full"), QStringLiteral("Careful")}));
    // The buttons passed on are the message type's bits without the message kind.
    QCOMPARE(buttons, (QList<uint>{MB_RETRYCANCEL | MB_ICONERROR | MB_DEFBUTTON2, MB_OKCANCEL | MB_ICONWARNING}));
    // Both questions are answered with the IDRETRY set in the slot, between the INITIALIZE and
    // TERMINATE answers.
    QCOMPARE(m_fake->answers(), (QList<int>{0, IDRETRY, IDRETRY, 0}));
}

void tst_InstallationPackageHandler::errorIds_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");

    // Each row gives a raw message and the id and text that ParseUserMessage should produce.
    QTest::newRow("id and text") << QStringLiteral("1: ID25003 The text") << 25003 << QStringLiteral(" The text");
    // A letter right after ID gives id 0, and the text starts after ID.
    QTest::newRow("letter after ID") << QStringLiteral("1: IDx25 text") << 0 << QStringLiteral("x25 text");
    // Without the prefix the id is -1, and surrounding blanks and the line break are trimmed.
    QTest::newRow("no id") << QStringLiteral("  Plain message.\r\n") << -1 << QStringLiteral("Plain message.");
    // A lowercase "id" does not count, so the whole message stays the text.
    QTest::newRow("prefix is case-sensitive") << QStringLiteral("1: id7 x") << -1 << QStringLiteral("1: id7 x");
    // The prefix with nothing after it gives id 0 and empty text.
    QTest::newRow("only the prefix") << QStringLiteral("1: ID") << 0 << QString();
}

void tst_InstallationPackageHandler::errorIds()
{
    QFETCH(QString, message);
    // Starts at 99 so each row shows that ParseUserMessage sets the id itself.
    int id = 99;
    QString text;
    CMsiExternalUI::ParseUserMessage(message, id, text);
    QTEST(id, "id");
    QTEST(text, "text");
}

void tst_InstallationPackageHandler::filesInUseAreIgnored()
{
    QSignalSpy reboot(m_receiver.get(), &Receiver::rebootRequested);
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    m_fake->duringOperation = [](FakeInstaller &fake) {
        // Both kinds of files-in-use message are answered IDIGNORE, and each raises
        // rebootRequested, hence the count of 2.
        fake.send(INSTALLMESSAGE_FILESINUSE, QStringLiteral("1: app 2: App Window"));
        fake.send(INSTALLMESSAGE_RMFILESINUSE, QStringLiteral("1: 1 2: app"));
        fake.send(INSTALLMESSAGE_INFO, QStringLiteral("not in the filter"));
        fake.send(INSTALLMESSAGE_FATALEXIT, QStringLiteral("fatal"));
    };
    m_handler->InstallPackage(QStringLiteral("/a.msi"), QString(), QString(), QString(), QString(), QString(), QString());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(reboot.count(), 2);
    // The answers are INITIALIZE 0, two IDIGNORE, FATALEXIT 0 and TERMINATE 0. The INFO message is
    // not in the registered filter, so it adds no entry.
    QCOMPARE(m_fake->answers(), (QList<int>{0, IDIGNORE, IDIGNORE, 0, 0}));
}

void tst_InstallationPackageHandler::lateAnswerAfterShutdown()
{
    // The window holds the question while the handler goes away; its late
    // answer still meets the record (a fault here shows under a memory
    // checker), and the worker did not wait for it.
    std::atomic<errorInfo_t *> held{nullptr};
    // A direct connection, so the lambda runs on the worker and only keeps the pointer; nothing
    // ever sets the event while the handler lives.
    connect(m_handler.get(), &CInstallationPackageHandler::userError, this,
            [&held](errorInfo_t *info) { held = info; }, Qt::DirectConnection);
    m_fake->duringOperation = [](FakeInstaller &fake) {
        fake.send(INSTALLMESSAGE_ERROR | MB_OK, QStringLiteral("Nobody answers"));
    };
    m_handler->InstallPackage(QStringLiteral("/a.msi"), QString(), QString(), QString(), QString(), QString(), QString());
    QTRY_VERIFY(held.load() != nullptr);
    m_receiver.reset();
    // Destroying the handler returns even though the question is still open.
    m_handler.reset(); // returns: the question was given up
    // INITIALIZE answered 0 and the given-up question answered 0; no answer is recorded for
    // TERMINATE.
    QCOMPARE(m_fake->answers(), (QList<int>{0, 0}));
    errorInfo_t *info = held.load();
    QCOMPARE(info->text, QStringLiteral("Nobody answers"));
    info->result = IDOK;
    // Answering after the handler is gone exercises the record's lifetime beyond its handler.
    info->event.Set();
}

void tst_InstallationPackageHandler::componentPath()
{
    QString path;
    // The fixed path comes back while the component state is INSTALLSTATE_LOCAL.
    QVERIFY(m_handler->GetComponentPath(QStringLiteral("{P}"), QStringLiteral("{C}"), path));
    QCOMPARE(path, QStringLiteral("/opt/app/tool"));
    m_fake->componentState = INSTALLSTATE_ABSENT;
    // With the component absent the lookup reports false.
    QVERIFY(!m_handler->GetComponentPath(QStringLiteral("{P}"), QStringLiteral("{C}"), path));
}

void tst_InstallationPackageHandler::customActionCommandLine_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QStringLiteral("/c/CA/") << QStringLiteral("tool") << QStringLiteral("/q")
                           << QStringLiteral("\"/c/CA/tool\" /q");
    // Percent placeholders in folder, file and command line are copied literally and not filled
    // in.
    QTest::newRow("placeholders in names stay")
        << QStringLiteral("/c/%2 %3/") << QStringLiteral("t%1.exe") << QStringLiteral("-x %1")
        << QStringLiteral("\"/c/%2 %3/t%1.exe\" -x %1");
}

void tst_InstallationPackageHandler::customActionCommandLine()
{
    customActionInfo_t action;
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, commandLine);
    action.folder = folder;
    action.fileName = file;
    action.commandLine = commandLine;
    QTEST(CInstallationPackageHandler::CustomActionCommandLine(action), "expected");
}

void tst_InstallationPackageHandler::splitCommandLine_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("quoted program with blanks")
        << QStringLiteral("\"/a b/tool x\" one two") << QStringLiteral("/a b/tool x")
        << QStringList{QStringLiteral("one"), QStringLiteral("two")};
    QTest::newRow("quoted argument") << QStringLiteral("\"/t\" \"two words\" 3") << QStringLiteral("/t")
                                     << QStringList{QStringLiteral("two words"), QStringLiteral("3")};
    // A backslash-quote outside quotes gives a literal quote, and a doubled quote inside quotes
    // also gives one: "c""d" becomes c"d.
    QTest::newRow("escaped quote") << QStringLiteral("\"/t\" a\\\"b \"c\"\"d\"") << QStringLiteral("/t")
                                   << QStringList{QStringLiteral("a\"b"), QStringLiteral("c\"d")};
    // Backslashes not before a quote stay as they are. The two before the closing quote in "x\\"
    // become one, giving x\.
    QTest::newRow("backslashes") << QStringLiteral("\"/t\" C:\\dir\\ \"x\\\\\" y") << QStringLiteral("/t")
                                 << QStringList{QStringLiteral("C:\\dir\\"), QStringLiteral("x\\"), QStringLiteral("y")};
    QTest::newRow("unquoted program") << QStringLiteral("/bin/tool -v") << QStringLiteral("/bin/tool")
                                      << QStringList{QStringLiteral("-v")};
    // A trailing blank adds no empty argument.
    QTest::newRow("no arguments") << QStringLiteral("\"/t\" ") << QStringLiteral("/t") << QStringList();
    // Shell characters stay plain text in the split arguments; no shell expands them.
    QTest::newRow("shell characters are text") << QStringLiteral("\"/t\" ;rm -rf $HOME|x") << QStringLiteral("/t")
                                               << QStringList{QStringLiteral(";rm"), QStringLiteral("-rf"),
                                                              QStringLiteral("$HOME|x")};
}

void tst_InstallationPackageHandler::splitCommandLine()
{
    QFETCH(QString, commandLine);
    QString program;
    QStringList arguments;
    CInstallationPackageHandler::SplitCommandLine(commandLine, program, arguments);
    QTEST(program, "program");
    QTEST(arguments, "arguments");
}

void tst_InstallationPackageHandler::customActionRuns()
{
    // A folder whose name holds a placeholder and blanks.
    QTemporaryDir dir;
    // The folder name holds a blank and a literal %1, checking that neither is expanded or split.
    const QString folder = dir.filePath(QStringLiteral("ca %1 dir")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    const QString script = folder + QStringLiteral("run %2.sh");
    // The script writes each argument on its own line to args.txt beside itself, then exits with
    // 7.
    QVERIFY(testsupport::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 7\n"));
    // Without the owner's execute bit the script could not be started.
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QSignalSpy completed(m_receiver.get(), &Receiver::caComplete);
    customActionInfo_t action;
    action.folder = folder;
    action.fileName = QStringLiteral("run %2.sh");
    // Worked example: the command line splits into one, two words and 3"q, the last from the
    // backslash-escaped quote.
    action.commandLine = QStringLiteral("one \"two words\" 3\\\"q");
    QVERIFY(m_handler->ExecCA(action));
    QTRY_COMPARE(completed.count(), 1);
    // caComplete carries the program's exit code.
    QCOMPARE(completed.at(0).at(0).toUInt(), 7u);
    QCOMPARE(readText(folder + QStringLiteral("args.txt")), QStringLiteral("one\ntwo words\n3\"q\n"));
}

void tst_InstallationPackageHandler::customActionThatCannotStart_data()
{
    QTest::addColumn<QByteArray>("content"); // of the file; none when null
    QTest::addColumn<bool>("runBit");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << QByteArray() << false << uint(ERROR_FILE_NOT_FOUND)
                             << QStringLiteral("The system cannot find the file specified.");
    QTest::newRow("not a program") << QByteArray("text") << false << uint(ERROR_ACCESS_DENIED)
                                   << QStringLiteral("Access is denied.");
    // Not handed to a shell either.
    QTest::newRow("text with the run bit") << QByteArray("exit 3\n") << true << uint(ERROR_ACCESS_DENIED)
                                           << QStringLiteral("Access is denied.");
}

void tst_InstallationPackageHandler::customActionThatCannotStart()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, runBit);
    QFETCH(uint, code);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    customActionInfo_t action;
    action.folder = dir.path() + QLatin1Char('/');
    action.fileName = QStringLiteral("farewell.exe");
    const QString program = dir.filePath(action.fileName);
    // A null array means no file is written, for the missing-program row.
    if (!content.isNull())
        QVERIFY(testsupport::writeFile(program, content));
    if (runBit)
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Reported as the action's end, with the system's reason and never as
    // success; the reason is written out, also without the trace.
    QVERIFY(!IsTraceOn());
    DebugOutputCapture output;
    QSignalSpy completed(m_receiver.get(), &Receiver::caComplete);
    QVERIFY(m_handler->ExecCA(action));
    QTRY_COMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0).at(0).toUInt(), code);
    const QString expected =
        QStringLiteral("the program %1 could not be started: %2 (%3)").arg(program, reason).arg(code);
    // Exactly one captured line must contain the message; on failure all captured lines are
    // printed.
    QVERIFY2(output.lines().filter(expected).size() == 1, qPrintable(output.lines().join(QLatin1Char('\n'))));

    // The worker still serves package requests afterwards.
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    // The failed start leaves the worker able to run the next request.
    m_handler->UninstallPackage(QStringLiteral("{P}"), QString(), QString(), QString(), QString());
    QTRY_COMPARE(finished.count(), 1);
}

void tst_InstallationPackageHandler::abandonedProgramRunsOn_data()
{
    QTest::addColumn<bool>("timeOut");       // the program outlasts a short wait
    QTest::addColumn<bool>("installerEnds"); // the handler goes while the program runs

    QTest::newRow("outlasts its time, the run goes on") << true << false;
    QTest::newRow("outlasts its time, then the run ends") << true << true;
    QTest::newRow("the run ends while it runs") << false << true;
}

void tst_InstallationPackageHandler::abandonedProgramRunsOn()
{
    // A program that is not waited for any longer is abandoned, not
    // stopped: it runs to its own end, also after the handler (at the
    // installer's end) is gone, and nothing waits for it.
    QFETCH(bool, timeOut);
    QFETCH(bool, installerEnds);
    QTemporaryDir dir;
    // The script writes its pid, waits for a go file, and writes after only once go exists.
    const QString script = dir.filePath(QStringLiteral("gated.sh"));
    // It waits for the test's word, then writes its file; it gives up when
    // its folder goes (a test that failed half-way).
    QVERIFY(testsupport::writeFile(script, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho $$ > pid\n"
                                           "while [ ! -e go ] && [ -e pid ]; do sleep 0.05; done\n"
                                           "echo done > after\n"));
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (timeOut)
        m_handler->SetCustomActionTimeout(300);

    QSignalSpy completed(m_receiver.get(), &Receiver::caComplete);
    customActionInfo_t action;
    action.folder = dir.path() + QLatin1Char('/');
    action.fileName = QStringLiteral("gated.sh");
    QVERIFY(m_handler->ExecCA(action));
    // Polled because the script writes its pid only after it has started.
    QTRY_VERIFY(!readText(dir.filePath(QStringLiteral("pid"))).trimmed().isEmpty());
    const pid_t pid = pid_t(readText(dir.filePath(QStringLiteral("pid"))).trimmed().toInt());
    QVERIFY(pid > 0);
    if (timeOut) {
        QTRY_COMPARE(completed.count(), 1);
        // A wait that timed out reports STILL_ACTIVE as the action's code.
        QCOMPARE(completed.at(0).at(0).toUInt(), uint(STILL_ACTIVE));
    }
    if (installerEnds) {
        // The handler stops its worker while the program still waits.
        m_receiver.reset();
        m_handler.reset();
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("after"))));
    // Signal 0 only tests whether the process exists; here it is still running, and the after file
    // is not yet there.
    QCOMPARE(::kill(pid, 0), 0);

    QVERIFY(testsupport::writeFile(dir.filePath(QStringLiteral("go")), QByteArray()));
    // The script was not stopped: once go exists it writes after and ends.
    QTRY_COMPARE(readText(dir.filePath(QStringLiteral("after"))), QStringLiteral("done\n"));
    if (installerEnds) {
        // No worker is left to collect it: the system does that once the
        // installer has ended; this process does it here.
        const QDeadlineTimer deadline(10000);
        pid_t collected = 0;
        while ((collected = ::waitpid(pid, nullptr, WNOHANG)) == 0 && !deadline.hasExpired())
            QThread::msleep(10);
        QCOMPARE(collected, pid);
        return;
    }
    // The worker collects the program once it has ended (no zombie stays)
    // and serves the next request.
    QTRY_VERIFY(::kill(pid, 0) != 0);
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    m_handler->UninstallPackage(QStringLiteral("{P}"), QString(), QString(), QString(), QString());
    QTRY_COMPARE(finished.count(), 1);
}

// A QCoreApplication event loop delivers the queued signals while the QTRY_ macros wait; the moc
// include is needed for the Q_OBJECT classes in this file.
QTEST_GUILESS_MAIN(tst_InstallationPackageHandler)
#include "tst_installationpackagehandler.moc"
