#pragma once

#include "enginetypes.h"

#include "platform/gate/heldfile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <utility>

class CInstallationSettings;
class CPackageHandlerWorker;
class QThread;

namespace platform {
struct OsVersionInfo;
}

// One installed product related to an upgrade code.
struct installedProductInfo_t
{
    QString name;        // "InstalledProductName"
    QString productCode;
    QString version;     // "VersionString"
};

// One entry of the machine's uninstall information.
struct uninstallInfo_t
{
    QString installSource;   // "InstallSource" in its long form
    QString uninstallString; // "UninstallString", environment variables expanded
};

// What was checked of a package file before it is installed or repaired
// from, beyond its product code and version (see
// CInstallationPackageHandler::ExpectPackage).
struct checkedPackage_t
{
    // A download: the file its signature was checked on, held open since.
    // The package's name must still name that very file.
    std::shared_ptr<const platform::confined::HeldFile> download;
    // The SHA-256 digest (platform/gate/sealedcopy.h) of the bytes that were
    // checked: a download's, as its signature was checked; a package's, as
    // this run unpacked it. The file must still hold them. Empty when none
    // was recorded: its product code and version are all that is checked.
    QByteArray digest;
    // A transform an install applies, as the Transforms property names it,
    // and the digest of its bytes as this run unpacked it: the install
    // applies a copy of those bytes alone, whatever stands at its name
    // then. Without a digest it is applied as it stands at its name.
    QString transform{};
    QByteArray transformDigest{};
    // The digests of the files this run unpacked beside the package, by
    // file name: an external cabinet the package names (its Media table's,
    // not stored in it) is handed to Windows Installer as a copy of the
    // bytes recorded here alone. A package with a digest takes no cabinet
    // without one; a package without one takes its cabinets as they stand
    // when it is handed over, as copies that nothing changes after.
    QHash<QString, QByteArray> cabinets{};
};

// Drives Windows Installer: installs, removes and repairs one package at a
// time and runs custom-action programs, all on a worker thread of its own,
// and reports the outcome with its signals (emitted on that thread). The
// checks of installed products and of the system are its methods too.
//
// Each request returns as soon as it is recorded; its outcome arrives later
// as exactly one of finish or operationFailed (install, removal, repair) or
// caComplete (custom action). The caller issues the next request only after
// that signal.
class CInstallationPackageHandler : public QObject
{
    Q_OBJECT
public:
    // msiEnabled false builds a handler without worker and without the
    // Windows Installer user-interface registration (checks only).
    CInstallationPackageHandler(QObject *owner, bool msiEnabled);
    // Stops the worker cooperatively (a running Windows Installer call is
    // cancelled, a running custom-action program is abandoned and runs on)
    // and joins it, waiting at most 10000 ms.
    ~CInstallationPackageHandler() override;

    // ---- Requests to the worker (controller thread) ----------------------
    virtual void SetLoggingInfo(const loggingInfo_t &info);
    // What the next InstallPackage must install: its file is opened, and
    // its bytes copied where nothing can change them (a sealed copy); it is
    // installed only when that copy's own ProductCode (in any letter case)
    // and ProductVersion (compared as versions are; an empty version is not
    // compared) are these, and, where checked says so, when the file is the
    // download that was checked and the copy holds the bytes that were
    // checked. Windows Installer is handed the copy (held, with the
    // package's name as its source), with copies of the external cabinets
    // it names beside it (see checkedPackage_t::cabinets; one whose bytes
    // are not the ones recorded is refused as the package is), so what it
    // reads is what was checked, whatever stands at the file's name, or is
    // written to the file, meanwhile; once it returns, the package's name
    // holds the bytes it installed again (put back, with a line in the
    // debug output, where another file or other bytes came there). Any
    // other file is refused without a Windows Installer call:
    // operationFailed with 1620 (1619 when it cannot be opened or read),
    // and TakePackageRefusal names the file and the cause. An install
    // without it hands the package over by its name, unchecked.
    void ExpectPackage(const QString &productCode, const QString &version, checkedPackage_t checked = {});
    // The same for the next RepairPackage: it repairs from the package at
    // packagePath (where the configuration keeps it), checked and handed
    // over as an install's, in place of Windows Installer's own copy or
    // the recorded source; refused as an install's, nothing repaired. Where
    // no file stands at packagePath, Windows Installer repairs from its own
    // copy as without it.
    void ExpectRepairPackage(const QString &packagePath, const QString &productCode, const QString &version,
                             checkedPackage_t checked = {});
    // The code and the cause of the last install's refusal of its package
    // (see ExpectPackage); clears them. 0, and cause untouched, when there
    // was none.
    uint TakePackageRefusal(QString *cause);
    // The name the package for productCode (any letter case) gives its
    // product, as its sealed copy held it when an install or repair took it
    // (or refused it while it held the bytes that were checked); empty
    // where none was. Never read from the file at the package's name.
    QString CheckedProductName(const QString &productCode);
    // A package's path as a refusal names it: a file of the root's drive as
    // Windows names it ("C:\ProgramData\..."), as Windows Installer's own
    // messages name the suite's files; any other path as it stands.
    static QString ShownPath(const QString &path);
    // false, and nothing started, for an empty packagePath.
    virtual bool InstallPackage(const QString &packagePath, const QString &installDir,
                                const QString &installerExeDir, const QString &installerExePath,
                                const QString &commandLine, const QString &transforms, const QString &logFile);
    virtual bool UninstallPackage(const QString &productCode, const QString &installerExeDir,
                                  const QString &commandLine, const QString &installerExePath,
                                  const QString &logFile);
    virtual bool RepairPackage(const QString &productCode, const QString &reinstallMode,
                               const QString &commandLine, const QString &installerExeDir,
                               const QString &installerExePath, const QString &logFile);
    virtual bool ExecCA(customActionInfo_t action);

    // ---- Cancel ----------------------------------------------------------
    // Asks the running Windows Installer call to cancel (any thread).
    virtual void CancelOperation();
    void ResetCancel();
    // The cancel flag; a set flag is recorded in the progress model.
    bool IsCancelled();

    // ---- Windows Installer queries ---------------------------------------
    virtual bool GetComponentPath(const QString &productCode, const QString &componentCode, QString &path);

    // ---- Products, versions and the system (controller thread) ----------
    // The installed products of an upgrade code, in Windows Installer's
    // order; false when there is none, or when they cannot be read (which
    // TakeQueryFailure then tells).
    virtual bool GetInstalledProduct(const QString &upgradeCode, QList<installedProductInfo_t> &products);

    // The first answer of Windows Installer or the registry, since the last
    // call, that told neither what is installed nor that nothing is: the
    // installed products or the uninstall entries could not be read (1015
    // the store is damaged, 112 the disk is full, 5 access denied, ...).
    // Clears it; 0 when every query was answered. Nothing may be decided on
    // the strength of such a query: the controller ends the run with it.
    long TakeQueryFailure();
    // Whether a product query's answer tells if the product is there:
    // success, 1605 (not installed), 1608 (it has no such property) and 87
    // (not a product code, so no product has it). Any other answer means
    // the installed products cannot be read.
    static bool IsProductAnswer(long result);
    // info with TARGETOS and REQUIREDSPLEVEL of the running system; its
    // PLATFORM is left as it was.
    virtual osSupportInfo_t &GetCurrentOS(osSupportInfo_t &info);
    // The operating-system code (targetOs_t) of the running system.
    virtual int GetCurrentOS();
    // GetVersionExW.
    virtual bool GetVersionEx(platform::OsVersionInfo *info);
    // The processor architecture of GetNativeSystemInfo.
    virtual quint16 GetNativeSystemInfo();
    virtual bool Is64BitWindows();
    virtual bool IsUserAnAdmin();

    // 0 not installed (or no record), 1 an older version is installed, 2 the
    // same product or version, 3 a newer version.
    virtual int GetPackageInstallState(const pkgInfo_t *pkg);
    virtual void UpdatePackageStates(CInstallationSettings *settings, bool resetActionState);
    // 0 no main package, 1 a newer version is installed, 2 an older one or
    // none, 4 the same version under another product code, 12 the same
    // version and product code.
    virtual quint8 GetStartUpMode(CInstallationSettings *settings);
    // Takes out the packages that do not fit the running system (never the
    // main package); answers how many.
    virtual int UpdateToSystemVersion(CInstallationSettings *settings);
    // Take packages out of the list (kept in the model's backup); answer how
    // many.
    virtual int RemoveNotSelectedInstallations(CInstallationSettings *settings);
    virtual int RemoveNotAllowedRepairs(CInstallationSettings *settings);
    virtual int RemoveNotAllowedUninstalls(CInstallationSettings *settings);
    // True when every required product of pkg is installed or selected in
    // a version within its bounds.
    virtual bool CheckForRequiredProducts(pkgInfo_t *pkg, CInstallationSettings *settings);
    // 0 not blocked; 1 blocked; 2 blocked by a version outside the rule's
    // one bound. name and version describe the blocking product.
    virtual int CheckForBlockingProducts(pkgInfo_t *pkg, CInstallationSettings *settings, QString &name,
                                         QString &version);
    // Whether some action state changed; a null pkg checks every package.
    virtual bool ValidatePackageStatus(pkgInfo_t *pkg, CInstallationSettings *settings);
    virtual bool CheckHiddenPackageDependencies(pkgInfo_t *pkg, CInstallationSettings *settings);

    // Up to count parts of a version text; the caller clears parts first.
    static void ParseVersion(const QString &text, int parts[], uint count);
    // +1 when b is newer than a, -1 when older, 0 when the first four
    // parts are equal.
    static int CompareVersionStrings(const QString &a, const QString &b);
    // -1 when b is "ALWAYS" or "NEVER" or c and d differ; otherwise
    // CompareVersionStrings(a, b).
    static int CompareVersions(const QString &a, const QString &b, const QString &c, const QString &d);

    // ---- Clean-up of old installations (calling thread) -------------------
    // Removes the cache folders below cacheRoot, and package folders in
    // them, that no installed product needs, and the installed-language keys
    // of products Windows Installer does not know. The folder named keepCode
    // (in any letter case) is never examined. Deletes nothing outside
    // cacheRoot and never follows a link. When the installed products or
    // the uninstall entries cannot be read, nobody can tell what is unused:
    // nothing is deleted in that run, and TakeQueryFailure tells why.
    virtual void CleanOldInstallations(const QString &cacheRoot, const QString &keepCode);
    void _CleanOldInstallations(const QString &cacheRoot, const QString &keepCode);
    // 38 characters, "{" ... "}" with "-" at 9, 14, 19 and 24.
    static bool IsValidGUID(const QString &name);
    // Appends the entries of the machine's uninstall information; false
    // when they cannot be read (a missing key is no failure), which
    // TakeQueryFailure then tells.
    bool GetUninstallInfo(QList<uninstallInfo_t> &entries);
    // Deletes rootPath with everything in it (a link: only the link), when
    // it lies below the folder boundary and no folder between the two is a
    // link.
    void ReoveFilesAndFolder(const QString &rootPath, const QString &boundary);
    // Deletes the installed-language keys of products Windows Installer
    // does not know.
    void CleanInstallerRegistry();

    // ---- Helpers (public for tests) --------------------------------------
    // Appends " NAME="value"" with the value's quotes doubled; an empty value
    // adds nothing.
    static void AddProperty(QString &commandLine, const QString &name, const QString &value);
    // What AddProperty appends for a value that is not empty.
    static QString PropertyText(const QString &name, const QString &value);
    // The custom-action command line: "<folder><file>" <commandLine>, built
    // in one pass.
    static QString CustomActionCommandLine(const customActionInfo_t &action);
    // One argument in double quotes as SplitCommandLine reads it back:
    // blanks stay inside, quotes and the backslashes before them escaped.
    static QString QuoteArgument(const QString &argument);
    // Splits a command line the way Windows does for a program started
    // without an application name: the program up to the closing quote
    // (or the first blank), the arguments by the C runtime's rules.
    static void SplitCommandLine(const QString &commandLine, QString &program, QStringList &arguments);
    // Writes, whatever the trace switch says, that program could not be
    // started, with the system's text for code: "<origin> the program
    // <program> could not be started: <text> (<code>)".
    static void ReportNotStarted(const QString &origin, const QString &program, uint code);
    // How long a custom-action program is waited for before it is left to
    // run on unwatched (1800000 ms unless a test shortens it).
    void SetCustomActionTimeout(qint64 msecs);
    qint64 CustomActionTimeout() const;

    // The Windows Installer call's result as the handler reports it.
    enum resultKind_t { RESULT_FINISHED, RESULT_FINISHED_REBOOT, RESULT_FAILED };
    static resultKind_t ClassifyResult(long result);

protected:
    // Records a query that could not be answered (the first one counts).
    void NoteQueryFailure(long code, const QString &query);

signals:
    void progressReset(uint total);
    void progress(uint current, bool forward);
    void finish(bool rebootRequired);
    void operationFailed(uint ec);
    void userError(errorInfo_t *info);
    // A custom-action program ended with ec, which is not judged. A program
    // that could not be started is reported here too, with the system's
    // reason: missing (2) or not a program this user may run (5). One that
    // outlasted its time, or still ran when the worker was stopped, is
    // reported with 259 and left running.
    void caComplete(uint ec);
    void rebootRequested();
    void cleanCacheComplete();

private:
    // Hands a request of the worker's kind (an install names its package
    // file as target, the others a product code) to the worker: the command
    // line with the properties added in order, and the log file.
    void SendRequest(unsigned request, const QString &target, const QString &commandLine,
                     std::initializer_list<std::pair<QString, QString>> properties, const QString &logFile);

    QObject *m_owner = nullptr;
    // The worker's state outlives the handler when the worker does not stop
    // in time (it is then left to finish on its own).
    CPackageHandlerWorker *m_worker = nullptr;
    QThread *m_thread = nullptr;
    // The system would not start the worker's thread: each request is
    // served on the thread that makes it (ServeSignalled).
    bool m_servedHere = false;
    // Queries run on the controller thread and, for the start-up checks, on
    // the GUI thread.
    std::atomic<long> m_queryFailure{0};
};
