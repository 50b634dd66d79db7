#pragma once

#include "enginetypes.h"
#include "installationpackagehandler.h"
#include "msiprogressmodel.h"

#include "platform/gate/heldfile.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The request the worker serves next, written by the request operations.
struct pendingRequest_t
{
    QString productCode;
    QString packagePath;
    QString commandLine;
    QString logFile;
    loggingInfo_t logging;
    // An install or a repair of a package whose file must be the one these
    // describe (CInstallationPackageHandler::ExpectPackage).
    bool checkPackage = false;
    QString expectedProductCode;
    QString expectedVersion;
    checkedPackage_t checked;
    // A repair's package (ExpectRepairPackage).
    QString repairPackagePath;

    void ForgetExpectedPackage()
    {
        checkPackage = false;
        expectedProductCode.clear();
        expectedVersion.clear();
        checked = checkedPackage_t();
        repairPackagePath.clear();
    }
};

// The package handler's worker: its request queue, cancel flag and progress
// model, and the loop of its thread. The external user-interface handler
// gets it as context. It reports with its own signals, which the package
// handler passes on; so a worker that outlives its handler (it did not stop
// in time) reports to nobody instead of to a destroyed object.
class CPackageHandlerWorker : public QObject
{
    Q_OBJECT
public:
    enum request_t : unsigned {
        REQUEST_INSTALL = 0x01,
        REQUEST_UNINSTALL = 0x02,
        REQUEST_REPAIR = 0x04,
        REQUEST_QUIT = 0x08,
        REQUEST_CUSTOM_ACTION = 0x10,
    };

    CPackageHandlerWorker();
    ~CPackageHandlerWorker() override;

    // Updates the pending request under the lock; the change function gets
    // the record.
    template<typename Change>
    void Update(Change change)
    {
        QMutexLocker lock(&m_mutex);
        change(m_request);
    }
    // Marks a request as signalled and wakes the worker.
    void Signal(request_t request);
    // The worker thread's loop; returns after the quit request.
    void Run();
    // Serves every request signalled on the calling thread, and returns
    // once none is left: where the system would not start the worker's
    // thread, the handler's own requests are served so, as they come.
    void ServeSignalled();
    // Stops the loop: quit request, cancel of the running call, and no more
    // waiting for an answer to a question.
    void Quit();

    // How long a custom-action program is waited for before it is let go.
    static constexpr qint64 kCustomActionTimeoutMs = 1800000;
    void SetCustomActionTimeout(qint64 msecs) { m_caTimeoutMs = msecs; }
    qint64 CustomActionTimeout() const { return m_caTimeoutMs; }

    void Cancel() { m_cancel = true; }
    void ResetCancel();
    bool IsCancelled();
    CMsiProgressModel &Progress() { return m_progress; }

    // An error or warning for the window; answers what the window answered,
    // or 0 when it did not answer within the time.
    int AskUser(quint32 messageType, const QString &message);

    // The last install's refusal of its package: the code it failed with
    // and the line that says why; cleared by the call (0 when none).
    uint TakeRefusal(QString *cause);
    // The ProductName of the last package taken for productCode (in any
    // letter case), read from its sealed copy: of a package that was taken,
    // or refused while it held the bytes that were checked. Empty when no
    // such package was met.
    QString CheckedProductName(const QString &productCode);

signals:
    void finish(bool rebootRequired);
    void operationFailed(uint ec);
    void userError(errorInfo_t *info);
    void caComplete(uint ec);
    void rebootRequested();

private:
    // Serves the next request signalled, waiting for one with wait; false
    // once it served the quit request, or without wait when none is
    // signalled.
    bool Serve(bool wait);
    void InstallPackage(const pendingRequest_t &request);
    // Opens the package at path that the request expects (held) and copies
    // its bytes where nothing can change them (sealed); answers 0 when it
    // is the package the request describes, else the code the operation is
    // refused with, its cause kept (the cause ends with outcome, what the
    // refusal left). version: the package's own ProductVersion.
    uint TakePackage(const pendingRequest_t &request, const QString &path, const QString &outcome,
                     platform::confined::HeldFile *held, platform::confined::HeldFile *sealed,
                     QString *version = nullptr);
    // Once Windows Installer returned from the package taken at path: the
    // bytes it read (sealed) stand at path again, put back where another
    // file, other bytes or nothing came there.
    void KeepInstalledAtName(const QString &path, const platform::confined::HeldFile &held,
                             const platform::confined::HeldFile &sealed);
    // Copies the transform the request's checks name where nothing can
    // change it (copy) and makes commandLine name that copy; answers 0
    // when it holds the bytes that were checked (or none were recorded),
    // else the code the install is refused with, its cause kept.
    uint TakeTransform(const pendingRequest_t &request, platform::confined::HeldFile *copy, QString *commandLine);
    // Copies the external cabinets that the package taken at path (its
    // sealed copy) names, each beside path, where nothing can change them
    // (copies, by the name the package gives each); answers 0 when each
    // holds the bytes the request's checks recorded for it (or, for a
    // package checked without a digest, none were recorded), else the
    // code the operation is refused with, its cause kept (ending with
    // outcome). Nothing is copied for a package that names none.
    uint TakeCabinets(const pendingRequest_t &request, const QString &path, const QString &outcome,
                      const platform::confined::HeldFile &sealed,
                      std::map<QString, platform::confined::HeldFile> *copies);
    void UninstallPackage(const pendingRequest_t &request);
    void RepairPackage(const pendingRequest_t &request);
    void ExecCA(const QString &commandLine);
    // Every Windows Installer call of the worker: logging as the request
    // asks, the call traced by name with what it acts on (target) and its
    // command line as the trace shows it, made, its answer traced (named
    // answeredAs) and reported; answers the call's result.
    long CallWindowsInstaller(const pendingRequest_t &request, const QString &name, const QString &target,
                              const QString &shownCommandLine, const QString &answeredAs,
                              const std::function<long()> &call);
    // MsiConfigureProductEx for the request's product.
    long ConfigureProduct(const pendingRequest_t &request, int installState, const QString &commandLine,
                          const QString &shownCommandLine);
    void EnableLogging(const pendingRequest_t &request);
    void ReportResult(long result);
    void ReapAbandoned();

    QMutex m_mutex;
    QWaitCondition m_wake;
    unsigned m_signalled = 0;
    pendingRequest_t m_request;
    errorInfo_t *m_question = nullptr; // the question waiting for its answer
    uint m_refusalCode = 0;             // the last install's refusal (under m_mutex)
    QString m_refusal;
    // Product code (upper case) -> CheckedProductName (under m_mutex).
    QHash<QString, QString> m_checkedNames;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_cancel{false};
    CMsiProgressModel m_progress;
    std::atomic<qint64> m_caTimeoutMs{kCustomActionTimeoutMs};
    // Custom-action programs that nobody waits for any more (worker thread
    // only). They run on, also past the installer's end; the worker
    // collects those that end while it runs.
    std::vector<pid_t> m_abandoned;
};
