#include "installationpackagehandler.h"
#include "installationpackagehandler_p.h"

#include "customactionprocess.h"
#include "msiexternalui.h"

#include "config/trace.h"
#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sealedcopy.h"
#include "platform/msi/windowsinstaller.h"
#include "platform/session/session.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// How long the worker waits for the window's answer to a question.
constexpr unsigned long kQuestionTimeoutMs = 900000;
// How often an idle worker looks for abandoned programs that have ended.
constexpr unsigned long kReapIntervalMs = 1000;

// The cabinets copied (TakeCabinets) as a held package hands them over.
platform::HeldCabinets HandedCabinets(const std::map<QString, platform::confined::HeldFile> &copies)
{
    platform::HeldCabinets cabinets;
    for (const auto &[name, copy] : copies)
        cabinets.insert(name, &copy);
    return cabinets;
}

} // namespace

CPackageHandlerWorker::CPackageHandlerWorker() = default;

CPackageHandlerWorker::~CPackageHandlerWorker() = default;

void CPackageHandlerWorker::Signal(request_t request)
{
    QMutexLocker lock(&m_mutex);
    m_signalled |= request;
    m_wake.wakeAll();
}

void CPackageHandlerWorker::Quit()
{
    m_quit = true;
    m_cancel = true; // a running Windows Installer call rolls back and returns
    QMutexLocker lock(&m_mutex);
    if (m_question)
        m_question->event.Interrupt();
    m_signalled |= REQUEST_QUIT;
    m_wake.wakeAll();
}

void CPackageHandlerWorker::ResetCancel()
{
    m_cancel = false;
    m_progress.SetCancelSeen(false);
}

bool CPackageHandlerWorker::IsCancelled()
{
    if (!m_cancel)
        return false;
    TraceLine(QStringLiteral("Cancel discovered."));
    m_progress.SetCancelSeen(true);
    return true;
}

void CPackageHandlerWorker::Run()
{
    while (Serve(true)) {
    }
}

void CPackageHandlerWorker::ServeSignalled()
{
    while (Serve(false)) {
    }
}

bool CPackageHandlerWorker::Serve(bool wait)
{
    // Served in this order when several requests are signalled at once.
    static const request_t order[] = {REQUEST_INSTALL, REQUEST_UNINSTALL, REQUEST_REPAIR, REQUEST_QUIT,
                                      REQUEST_CUSTOM_ACTION};
    {
        request_t request = REQUEST_QUIT;
        pendingRequest_t pending;
        {
            QMutexLocker lock(&m_mutex);
            // Abandoned programs that ended meanwhile are collected between
            // requests and, while the worker is idle, at intervals.
            ReapAbandoned();
            if (m_signalled == 0 && !wait)
                return false;
            while (m_signalled == 0) {
                if (m_abandoned.empty()) {
                    m_wake.wait(&m_mutex);
                } else {
                    m_wake.wait(&m_mutex, kReapIntervalMs);
                    ReapAbandoned();
                }
            }
            // Once asked to stop, the worker starts nothing new.
            if (m_quit)
                m_signalled = REQUEST_QUIT;
            for (request_t candidate : order) {
                if (m_signalled & candidate) {
                    request = candidate;
                    break;
                }
            }
            m_signalled &= ~unsigned(request);
            pending = m_request;
            // What an install or a repair expects of its package holds for
            // that one alone.
            if (request == REQUEST_INSTALL || request == REQUEST_REPAIR)
                m_request.ForgetExpectedPackage();
        }
        switch (request) {
        case REQUEST_INSTALL:
            InstallPackage(pending);
            break;
        case REQUEST_UNINSTALL:
            UninstallPackage(pending);
            break;
        case REQUEST_REPAIR:
            RepairPackage(pending);
            break;
        case REQUEST_CUSTOM_ACTION:
            ExecCA(pending.commandLine);
            break;
        case REQUEST_QUIT:
            // Programs still running are not stopped or waited for: they
            // pass to the system when the installer ends.
            ReapAbandoned();
            return false;
        }
    }
    return true;
}

void CPackageHandlerWorker::EnableLogging(const pendingRequest_t &request)
{
    if (request.logFile.isEmpty()) {
        platform::windowsInstaller()->MsiEnableLog(0, QString(), 0);
        return;
    }
    TraceLine(QStringLiteral("Log to file: ") + request.logFile);
    platform::windowsInstaller()->MsiEnableLog(request.logging.mode, request.logFile,
                                               request.logging.append ? quint32(platform::INSTALLLOGATTRIBUTES_APPEND) : 0u);
}

void CPackageHandlerWorker::ReportResult(long result)
{
    switch (CInstallationPackageHandler::ClassifyResult(result)) {
    case CInstallationPackageHandler::RESULT_FINISHED:
        emit finish(false);
        break;
    case CInstallationPackageHandler::RESULT_FINISHED_REBOOT:
        emit finish(true);
        break;
    case CInstallationPackageHandler::RESULT_FAILED:
        emit operationFailed(uint(result));
        break;
    }
}

long CPackageHandlerWorker::CallWindowsInstaller(const pendingRequest_t &request, const QString &name,
                                                 const QString &target, const QString &shownCommandLine,
                                                 const QString &answeredAs, const std::function<long()> &call)
{
    EnableLogging(request);
    TraceLine(QStringLiteral("Calling ") + name + QStringLiteral(" for: ") + target);
    TraceLine(QStringLiteral("Command line: ") + shownCommandLine);
    const long result = call();
    TraceLine(answeredAs + QStringLiteral(" returned:") + QString::number(result));
    ReportResult(result);
    return result;
}

long CPackageHandlerWorker::ConfigureProduct(const pendingRequest_t &request, int installState,
                                             const QString &commandLine, const QString &shownCommandLine)
{
    return CallWindowsInstaller(request, QStringLiteral("MsiConfigureProductEx"), request.productCode, shownCommandLine,
                                QStringLiteral("MsiConfigureProduct"), [&] {
                                    return platform::windowsInstaller()->MsiConfigureProductEx(
                                        request.productCode, platform::INSTALLLEVEL_DEFAULT, installState, commandLine);
                                });
}

uint CPackageHandlerWorker::TakeRefusal(QString *cause)
{
    QMutexLocker lock(&m_mutex);
    const uint code = m_refusalCode;
    if (code != 0 && cause)
        *cause = m_refusal;
    m_refusalCode = 0;
    m_refusal.clear();
    return code;
}

QString CPackageHandlerWorker::CheckedProductName(const QString &productCode)
{
    QMutexLocker lock(&m_mutex);
    return m_checkedNames.value(productCode.toUpper());
}

uint CPackageHandlerWorker::TakePackage(const pendingRequest_t &request, const QString &path, const QString &outcome,
                                        platform::confined::HeldFile *held, platform::confined::HeldFile *sealed,
                                        QString *packageVersion)
{
    namespace confined = platform::confined;
    auto refuse = [&](uint code, const QString &what) {
        const QString cause =
            QCoreApplication::translate("CInstallationPackageHandler", "The package %1 %2; %3.",
                                        "%1 = the package file; %2 = what is wrong with it; %3 = what became of it "
                                        "(nothing of it was installed)")
                .arg(CInstallationPackageHandler::ShownPath(path), what, outcome);
        TraceLine(QStringLiteral("CInstallationPackageHandler: ") + cause);
        QMutexLocker lock(&m_mutex);
        m_refusalCode = code;
        m_refusal = cause;
        return code;
    };
    *held = confined::openPlain(path);
    if (!held->isOpen())
        return refuse(platform::ERROR_INSTALL_PACKAGE_OPEN_FAILED,
                      QCoreApplication::translate("CInstallationPackageHandler", "cannot be opened (%1)",
                                                  "%1 = the system's error text")
                          .arg(QString::fromLocal8Bit(strerror(errno))));
    // Everything below reads the copy, and so does Windows Installer: what
    // is written to the file from here on changes nothing of it.
    QByteArray digest;
    const bool digested = !request.checked.digest.isEmpty();
    *sealed = confined::sealedCopy(held->handle(), digested ? &digest : nullptr);
    if (!sealed->isOpen() && errno == EFBIG)
        return refuse(platform::ERROR_INSTALL_PACKAGE_OPEN_FAILED,
                      QCoreApplication::translate("CInstallationPackageHandler",
                                                  "holds more than %1 bytes, the most that is read of a package",
                                                  "%1 = the largest size of a package, in bytes")
                          .arg(confined::kLargestReadWhole));
    if (!sealed->isOpen())
        return refuse(platform::ERROR_INSTALL_PACKAGE_OPEN_FAILED,
                      QCoreApplication::translate("CInstallationPackageHandler", "cannot be read (%1)",
                                                  "%1 = the system's error text")
                          .arg(QString::fromLocal8Bit(strerror(errno))));
    platform::WindowsInstaller *msi = platform::windowsInstaller();
    QString productCode;
    QString version;
    long result = msi->MsiGetProductProperty(sealed->path(), QStringLiteral("ProductCode"), &productCode);
    if (result == platform::ERROR_SUCCESS)
        result = msi->MsiGetProductProperty(sealed->path(), QStringLiteral("ProductVersion"), &version);
    const bool sameProduct =
        result == platform::ERROR_SUCCESS && productCode.compare(request.expectedProductCode, Qt::CaseInsensitive) == 0;
    // The package's own name for its product, read from the copy, is the
    // name an outcome gives the configuration's product where its bytes are
    // the ones that were checked (or the package is taken): never what
    // stands at its name later.
    const auto noteCheckedName = [&](const QString &name) {
        if (name.isEmpty() || request.expectedProductCode.isEmpty())
            return;
        QMutexLocker lock(&m_mutex);
        m_checkedNames.insert(request.expectedProductCode.toUpper(), name);
    };
    // A refusal names the products by the names a person knows them by: the
    // package's product by the package's own name for it (its code where it
    // has none), and the configuration's product by the name Windows
    // Installer has for it installed, else by the one its other version at
    // the package's name gives it; where nothing names it, the refusal says
    // what the package is without it. Looked up for a refusal only.
    QString packageName;
    QString expectedName;
    const auto lookUpNames = [&] {
        if (result == platform::ERROR_SUCCESS
            && (msi->MsiGetProductProperty(sealed->path(), QStringLiteral("ProductName"), &packageName)
                    != platform::ERROR_SUCCESS
                || packageName.isEmpty()))
            packageName = productCode;
        if (msi->MsiGetProductInfo(request.expectedProductCode, QStringLiteral("InstalledProductName"), &expectedName)
                != platform::ERROR_SUCCESS
            || expectedName.isEmpty())
            expectedName = sameProduct ? packageName : QString();
    };
    const auto withVersion = [](const QString &name, const QString &itsVersion) {
        return itsVersion.isEmpty() ? name : name + QLatin1Char(' ') + itsVersion;
    };
    if (result != platform::ERROR_SUCCESS) {
        lookUpNames();
        const QString what = expectedName.isEmpty()
            ? QCoreApplication::translate("CInstallationPackageHandler",
                                          "is not a Windows Installer package (error %1)", "%1 = the error code")
                  .arg(result)
            : QCoreApplication::translate("CInstallationPackageHandler",
                                          "is not a Windows Installer package of %1 (error %2)",
                                          "%1 = the name of the product the configuration names, and its version; "
                                          "%2 = the error code")
                  .arg(withVersion(expectedName, request.expectedVersion), QString::number(result));
        return refuse(platform::ERROR_INSTALL_PACKAGE_INVALID, what);
    }
    // A configuration that gives no version names none to compare with.
    const bool sameVersion = request.expectedVersion.isEmpty()
        || CInstallationPackageHandler::CompareVersionStrings(request.expectedVersion, version) == 0;
    if (!sameProduct || !sameVersion) {
        lookUpNames();
        if (digested && digest == request.checked.digest && packageName != productCode)
            noteCheckedName(packageName);
        const QString what = expectedName.isEmpty()
            // Another product than the configuration's, which is not
            // installed: nothing else names that one.
            ? QCoreApplication::translate("CInstallationPackageHandler", "is %1, not the product the configuration names",
                                          "%1 = the name of the package's product and its version")
                  .arg(withVersion(packageName, version))
            : QCoreApplication::translate("CInstallationPackageHandler", "is %1, not %2 as the configuration names",
                                          "%1 = the name of the package's product and its version; %2 = the name "
                                          "of the product the configuration names, and its version")
                  .arg(withVersion(packageName, version), withVersion(expectedName, request.expectedVersion));
        return refuse(platform::ERROR_INSTALL_PACKAGE_INVALID, what);
    }
    // A download is taken only as the very file its signature was checked
    // on, which has been held since.
    if (request.checked.download) {
        struct stat opened {};
        struct stat checked {};
        if (::fstat(held->handle(), &opened) != 0 || ::fstat(request.checked.download->handle(), &checked) != 0
            || !confined::sameFile(opened, checked))
            return refuse(platform::ERROR_INSTALL_PACKAGE_INVALID,
                          QCoreApplication::translate("CInstallationPackageHandler",
                                                      "is not the download whose signature was checked: another file "
                                                      "took its name"));
    }
    // The same product and version in other bytes (another build, a byte
    // added) is not what was checked.
    if (digested && digest != request.checked.digest)
        return refuse(platform::ERROR_INSTALL_PACKAGE_INVALID,
                      QCoreApplication::translate("CInstallationPackageHandler",
                                                  "changed since it was checked: its bytes are not the ones that "
                                                  "were checked"));
    QString checkedName;
    if (msi->MsiGetProductProperty(sealed->path(), QStringLiteral("ProductName"), &checkedName)
        == platform::ERROR_SUCCESS)
        noteCheckedName(checkedName);
    if (packageVersion)
        *packageVersion = version;
    return 0;
}

void CPackageHandlerWorker::KeepInstalledAtName(const QString &path, const platform::confined::HeldFile &held,
                                                const platform::confined::HeldFile &sealed)
{
    namespace confined = platform::confined;
    const confined::HeldFile standing = confined::openPlain(path);
    if (standing.isOpen() && confined::sameContent(standing.handle(), sealed.handle()))
        return;
    // Later repairs start from the package at this name: it holds what
    // Windows Installer used, not what came there meanwhile.
    struct stat st {};
    const int mode = ::fstat(held.handle(), &st) == 0 ? int(st.st_mode & 07777) : 0644;
    const bool put = confined::copyFile(sealed.handle(), path, mode, true, confined::Keep::Durable);
    const QString error = QString::fromLocal8Bit(strerror(errno));
    platform::session()->OutputDebugString(
        put ? QStringLiteral("CInstallationPackageHandler: the package %1 changed while Windows Installer used it; "
                             "the package it used is put back at that name.\n")
                  .arg(path)
            : QStringLiteral("CInstallationPackageHandler: the package %1 changed while Windows Installer used it, "
                             "and the package it used cannot be put back at that name (%2).\n")
                  .arg(path, error));
}

uint CPackageHandlerWorker::TakeTransform(const pendingRequest_t &request, platform::confined::HeldFile *copy,
                                          QString *commandLine)
{
    namespace confined = platform::confined;
    const checkedPackage_t &checked = request.checked;
    if (checked.transformDigest.isEmpty())
        return 0;
    auto refuse = [&](const QString &what) {
        const QString cause =
            QCoreApplication::translate("CInstallationPackageHandler", "The transform %1 %2; nothing of the package %3 "
                                        "was installed.",
                                        "%1 = the transform file; %2 = what is wrong with it; %3 = the package file")
                .arg(checked.transform, what, request.packagePath);
        TraceLine(QStringLiteral("CInstallationPackageHandler: ") + cause);
        QMutexLocker lock(&m_mutex);
        m_refusalCode = platform::ERROR_INSTALL_TRANSFORM_FAILURE;
        m_refusal = cause;
        return m_refusalCode;
    };
    const confined::HeldFile held = confined::openPlain(checked.transform);
    QByteArray digest;
    if (held.isOpen())
        *copy = confined::sealedCopy(held.handle(), &digest);
    if (!copy->isOpen())
        return refuse(QCoreApplication::translate("CInstallationPackageHandler", "cannot be read (%1)",
                                                  "%1 = the system's error text")
                          .arg(QString::fromLocal8Bit(strerror(errno))));
    const QString named = CInstallationPackageHandler::PropertyText(QStringLiteral("Transforms"), checked.transform);
    if (digest != checked.transformDigest || !commandLine->contains(named))
        return refuse(QCoreApplication::translate("CInstallationPackageHandler",
                                                  "changed since it was checked: its bytes are not the ones that "
                                                  "were checked"));
    commandLine->replace(named, CInstallationPackageHandler::PropertyText(QStringLiteral("Transforms"), copy->path()));
    return 0;
}

uint CPackageHandlerWorker::TakeCabinets(const pendingRequest_t &request, const QString &path, const QString &outcome,
                                         const platform::confined::HeldFile &sealed,
                                         std::map<QString, platform::confined::HeldFile> *copies)
{
    namespace confined = platform::confined;
    const checkedPackage_t &checked = request.checked;
    QStringList names;
    const long listed = platform::externalCabinetsOf(sealed, &names);
    QString cabinet;
    auto refuse = [&](uint code, const QString &what) {
        const QString cause =
            cabinet.isEmpty()
            ? QCoreApplication::translate("CInstallationPackageHandler", "The package %1 %2; %3.",
                                          "%1 = the package file; %2 = what is wrong with it; %3 = what became of "
                                          "it (nothing of it was installed)")
                  .arg(CInstallationPackageHandler::ShownPath(path), what, outcome)
            : QCoreApplication::translate("CInstallationPackageHandler", "The cabinet %1 of the package %2 %3; %4.",
                                          "%1 = the cabinet file; %2 = the package file; %3 = what is wrong with "
                                          "the cabinet; %4 = what became of the package (nothing of it was "
                                          "installed)")
                  .arg(CInstallationPackageHandler::ShownPath(cabinet), CInstallationPackageHandler::ShownPath(path),
                       what, outcome);
        TraceLine(QStringLiteral("CInstallationPackageHandler: ") + cause);
        QMutexLocker lock(&m_mutex);
        m_refusalCode = code;
        m_refusal = cause;
        return code;
    };
    if (listed != platform::ERROR_SUCCESS)
        return refuse(platform::ERROR_INSTALL_PACKAGE_INVALID,
                      QCoreApplication::translate("CInstallationPackageHandler",
                                                  "is not a Windows Installer package (error %1)",
                                                  "%1 = the error code")
                          .arg(listed));
    // Cabinets lie beside the package, where it has its name.
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    for (const QString &name : std::as_const(names)) {
        cabinet = folder + name;
        const QByteArray expected = checked.cabinets.value(name);
        // Bytes of a package that were checked take no cabinet whose bytes
        // nobody checked.
        if (expected.isEmpty() && !checked.digest.isEmpty())
            return refuse(
                platform::ERROR_INSTALL_PACKAGE_INVALID,
                QCoreApplication::translate("CInstallationPackageHandler",
                                            "was not checked: this run did not unpack it beside the package"));
        const confined::HeldFile held = confined::openPlain(cabinet);
        if (!held.isOpen())
            return refuse(platform::ERROR_INSTALL_PACKAGE_OPEN_FAILED,
                          QCoreApplication::translate("CInstallationPackageHandler", "cannot be opened (%1)",
                                                      "%1 = the system's error text")
                              .arg(QString::fromLocal8Bit(strerror(errno))));
        QByteArray digest;
        confined::HeldFile copy = confined::sealedCopy(held.handle(), expected.isEmpty() ? nullptr : &digest);
        if (!copy.isOpen())
            return refuse(platform::ERROR_INSTALL_PACKAGE_OPEN_FAILED,
                          QCoreApplication::translate("CInstallationPackageHandler", "cannot be read (%1)",
                                                      "%1 = the system's error text")
                              .arg(QString::fromLocal8Bit(strerror(errno))));
        if (!expected.isEmpty() && digest != expected)
            return refuse(platform::ERROR_INSTALL_PACKAGE_INVALID,
                          QCoreApplication::translate("CInstallationPackageHandler",
                                                      "changed since it was checked: its bytes are not the ones that "
                                                      "were checked"));
        copies->emplace(name, std::move(copy));
    }
    return 0;
}

void CPackageHandlerWorker::InstallPackage(const pendingRequest_t &request)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::_InstallPackage()"));
    QString commandLine = request.commandLine + QStringLiteral(" EXTUI=1");
    if (!request.checkPackage) {
        trace.SetResult(CallWindowsInstaller(request, QStringLiteral("MsiInstallProduct"), request.packagePath,
                                             request.commandLine, QStringLiteral("MsiInstallProduct"), [&] {
                                                 return platform::windowsInstaller()->MsiInstallProduct(
                                                     request.packagePath, commandLine);
                                             }));
        return;
    }
    // A package that must be the configuration's is installed from a copy
    // of the bytes that were checked, which nothing can change, recorded
    // under the package's own name.
    platform::confined::HeldFile held;
    platform::confined::HeldFile sealed;
    // What Windows Installer keeps of the copy goes with it.
    const auto letGo = qScopeGuard([&sealed] { platform::letGoOfHeldPackage(sealed); });
    const QString outcome = QCoreApplication::translate("CInstallationPackageHandler", "nothing of it was installed");
    uint refused = TakePackage(request, request.packagePath, outcome, &held, &sealed);
    // Its external cabinets and its transform, as the package, are read
    // from copies of the bytes that were checked; the copies go with it.
    std::map<QString, platform::confined::HeldFile> cabinets;
    if (refused == 0)
        refused = TakeCabinets(request, request.packagePath, outcome, sealed, &cabinets);
    platform::confined::HeldFile transform;
    if (refused == 0)
        refused = TakeTransform(request, &transform, &commandLine);
    if (refused != 0) {
        trace.SetResult(qint64(refused));
        emit operationFailed(refused);
        return;
    }
    // The package's name holds what was installed before the outcome is
    // reported.
    const platform::HeldPackage package{&sealed, request.packagePath, HandedCabinets(cabinets)};
    trace.SetResult(CallWindowsInstaller(request, QStringLiteral("MsiInstallProduct"), request.packagePath,
                                         request.commandLine, QStringLiteral("MsiInstallProduct"), [&] {
                                             const long result =
                                                 platform::windowsInstaller()->MsiInstallProductFrom(package,
                                                                                                     commandLine);
                                             KeepInstalledAtName(request.packagePath, held, sealed);
                                             return result;
                                         }));
}

void CPackageHandlerWorker::UninstallPackage(const pendingRequest_t &request)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::_UninstallPackage()"));
    const QString commandLine = request.commandLine + QStringLiteral(" EXTUI=1");
    trace.SetResult(ConfigureProduct(request, platform::INSTALLSTATE_ABSENT, commandLine, request.commandLine));
}

void CPackageHandlerWorker::RepairPackage(const pendingRequest_t &request)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::_RepairPackage()"));
    // The repair takes the assembled command line (with REINSTALLMODE when
    // one is configured) like the removal, and reports 3010 as a restart
    // request like an install.
    const QString commandLine = request.commandLine + QStringLiteral(" EXTUI=1 REINSTALL=ALL");
    const QString &path = request.repairPackagePath;
    struct stat st {};
    // Without a package at the configuration's name, Windows Installer
    // repairs from its own copy.
    if (!request.checkPackage || path.isEmpty()
        || (!platform::confined::statEntry(path, &st) && errno == ENOENT)) {
        trace.SetResult(ConfigureProduct(request, platform::INSTALLSTATE_DEFAULT, commandLine, commandLine));
        return;
    }
    // The package the configuration names is checked as an install's, and
    // the repair reads the copy that was checked.
    platform::confined::HeldFile held;
    platform::confined::HeldFile sealed;
    const auto letGo = qScopeGuard([&sealed] { platform::letGoOfHeldPackage(sealed); });
    QString version;
    const QString outcome = QCoreApplication::translate("CInstallationPackageHandler", "nothing was repaired from it");
    uint refused = TakePackage(request, path, outcome, &held, &sealed, &version);
    if (refused != 0) {
        trace.SetResult(qint64(refused));
        emit operationFailed(refused);
        return;
    }
    // A package of another version than the one installed (under the same
    // product code) is not the product's package: Windows Installer repairs
    // from its own copy.
    QString installed;
    if (platform::windowsInstaller()->MsiGetProductInfo(request.productCode, QStringLiteral("VersionString"),
                                                       &installed)
            == platform::ERROR_SUCCESS
        && CInstallationPackageHandler::CompareVersionStrings(installed, version) != 0) {
        TraceLine(QStringLiteral("CInstallationPackageHandler: the package %1 is version %2, the installed product %3")
                      .arg(path, version, installed));
        trace.SetResult(ConfigureProduct(request, platform::INSTALLSTATE_DEFAULT, commandLine, commandLine));
        return;
    }
    // Its external cabinets, as the package, are read from copies of the
    // bytes that were checked.
    std::map<QString, platform::confined::HeldFile> cabinets;
    refused = TakeCabinets(request, path, outcome, sealed, &cabinets);
    if (refused != 0) {
        trace.SetResult(qint64(refused));
        emit operationFailed(refused);
        return;
    }
    const platform::HeldPackage package{&sealed, path, HandedCabinets(cabinets)};
    trace.SetResult(CallWindowsInstaller(request, QStringLiteral("MsiConfigureProductEx"), request.productCode,
                                         commandLine, QStringLiteral("MsiConfigureProduct"), [&] {
                                             const long result = platform::windowsInstaller()->MsiConfigureProductFrom(
                                                 package, request.productCode, platform::INSTALLLEVEL_DEFAULT,
                                                 platform::INSTALLSTATE_DEFAULT, commandLine);
                                             KeepInstalledAtName(path, held, sealed);
                                             return result;
                                         }));
}

int CPackageHandlerWorker::AskUser(quint32 messageType, const QString &message)
{
    errorInfo_t *info = errorInfo_t::CreateShared();
    CMsiExternalUI::ParseUserMessage(message, info->id, info->text);
    info->buttons = messageType & 0x00FFFFFFu;
    info->kind = messageType & platform::INSTALLMESSAGE_TYPEMASK;
    {
        QMutexLocker lock(&m_mutex);
        if (m_quit) {
            // Shutting down: nobody is asked any more.
            info->Release();
            info->Release();
            return 0;
        }
        m_question = info;
    }
    emit userError(info);
    const bool answered = info->event.Wait(kQuestionTimeoutMs);
    const int answer = answered ? info->result : 0;
    {
        QMutexLocker lock(&m_mutex);
        m_question = nullptr;
    }
    // The answering side keeps its hold until it answers, so a late answer
    // still finds the record.
    info->Release();
    return answer;
}
