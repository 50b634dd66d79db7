/*
 * Runs the installer calls on a POSIX system through one shared front. A call that changes the
 * machine parses its command line, takes an installation lock that covers both threads and
 * processes, rolls back journalled work left by a run that did not end, and then hands the parsed
 * properties to an MsiExecution. A query rolls back only when the lock is free, then reads the
 * product store. UI and log settings live in one Settings value guarded by m_mutex and are copied
 * once per operation. An error record, cleared at the start of each recovery and consumed by
 * MsiGetLastErrorRecord, carries the reason a call failed.
 */
#include "platform/msi/windowsinstaller_linux.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/msi/msicommandline.h"
#include "platform/msi/msiexecution.h"
#include "platform/msi/msijournal.h"
#include "platform/msi/msilog.h"
#include "platform/msi/msipackage.h"
#include "platform/msi/msiproductstore.h"
#include "platform/registry/registry.h"
#include "platform/session/session.h"
#include "platform/system/instancelock.h"
#include "platform/system/system.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QScopeGuard>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// "omus" and friends from the bits of MsiReinstallProduct.
QString reinstallModeText(quint32 mode)
{
    static const struct
    {
        quint32 bit;
        char letter;
    } letters[] = {
        {REINSTALLMODE_REPAIR, 'r'},        {REINSTALLMODE_FILEMISSING, 'p'},  {REINSTALLMODE_FILEOLDERVERSION, 'o'},
        {REINSTALLMODE_FILEEQUALVERSION, 'e'}, {REINSTALLMODE_FILEEXACT, 'd'}, {REINSTALLMODE_FILEVERIFY, 'c'},
        {REINSTALLMODE_FILEREPLACE, 'a'},   {REINSTALLMODE_MACHINEDATA, 'm'},  {REINSTALLMODE_USERDATA, 'u'},
        {REINSTALLMODE_SHORTCUT, 's'},      {REINSTALLMODE_PACKAGE, 'v'},
    };
    QString text;
    // Bits are tested in table order, so REPAIR|PACKAGE gives "rv" whatever order the caller used.
    // A mode of 0 gives an empty string, and bits missing from the table are dropped.
    for (const auto &entry : letters) {
        if (mode & entry.bit)
            text.append(QLatin1Char(entry.letter));
    }
    return text;
}

// A Windows Installer patch is a compound file whose root storage carries
// the patch class {000C1086-0000-0000-C000-000000000046}; a package (.msi)
// carries {000C1084-...} instead. 1635 for a file that cannot be read, 1636
// for one that is not a patch.
long checkPatchFile(const QString &path)
{
    // An empty path yields a HeldFile that was never opened, so it answers 1635 without touching
    // the file system.
    const confined::HeldFile patch = path.isEmpty() ? confined::HeldFile() : confined::openPlain(path);
    if (!patch.isOpen())
        return ERROR_PATCH_PACKAGE_OPEN_FAILED;
    const int fd = patch.handle();
    // pread reads at an absolute offset and leaves the file position alone. A failed or short read
    // truncates the result, so a file under 512 bytes fails the size check below instead of being
    // read as zeros.
    auto readAt = [fd](qint64 offset, qint64 size) {
        QByteArray bytes(size, '\0');
        const ssize_t n = ::pread(fd, bytes.data(), std::size_t(size), off_t(offset));
        bytes.truncate(n < 0 ? 0 : n);
        return bytes;
    };
    const QByteArray header = readAt(0, 512);
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (header.size() < 512 || !header.startsWith(QByteArray(kSignature, 8)))
        return ERROR_PATCH_PACKAGE_INVALID;
    // Little-endian readers over the header; the 512-byte check guarantees that offsets 30 and 48
    // and their following bytes lie inside it.
    auto le16 = [&header](int at) { return quint32(quint8(header[at])) | (quint32(quint8(header[at + 1])) << 8); };
    auto le32 = [&header, &le16](int at) { return le16(at) | (le16(at + 2) << 16); };
    const quint32 sectorShift = le16(30);
    // Only shifts 9 and 12 pass (512- or 4096-byte sectors), so the shift below can never grow
    // into a huge or undefined value.
    if (sectorShift != 9 && sectorShift != 12)
        return ERROR_PATCH_PACKAGE_INVALID;
    const qint64 sectorSize = qint64(1) << sectorShift;
    // The header takes up the first sector-sized block, so sector N starts at (N + 1) *
    // sectorSize. For example, le32(48) = 1 with 512-byte sectors gives 1024, and the class id is
    // then read at 1104.
    const qint64 directory = (qint64(le32(48)) + 1) * sectorSize;
    // The root entry is the first entry of the first directory sector; its
    // class id lies at offset 80.
    const QByteArray classId = readAt(directory + 80, 16);
    static const char kPatchClass[] = "\x86\x10\x0C\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";
    // A short read at the class id yields fewer than 16 bytes, which never equals kPatchClass, so
    // a truncated file answers 1636.
    return classId == QByteArray(kPatchClass, 16) ? long(ERROR_SUCCESS) : long(ERROR_PATCH_PACKAGE_INVALID);
}

// One installation at a time on the machine: the in-process mutex for the
// threads of this process, a kernel lock on msi-install.lock in the system
// root for other processes. The lock belongs to the root's own file and
// goes with the process, however it ends: a copy of a root taken while an
// installation ran is free in the copy.
class InstallLock
{
public:
    // tryLock never blocks, so a second installation in this process fails at once. If the file
    // lock fails, the mutex is released again, so nothing is held whenever m_held is false.
    // m_refusal keeps the file lock's code for refuse.
    explicit InstallLock(QMutex &mutex)
        : m_mutex(mutex)
    {
        if (!m_mutex.tryLock())
            return;
        m_refusal = m_file.tryLock();
        if (m_refusal == ERROR_SUCCESS) {
            m_held = true;
            return;
        }
        m_mutex.unlock();
    }
    ~InstallLock()
    {
        // Both locks are released, file first, only when the constructor took both.
        if (!m_held)
            return;
        m_file.unlock();
        m_mutex.unlock();
    }
    // Copying is forbidden because two copies would each unlock the same mutex and file.
    InstallLock(const InstallLock &) = delete;
    InstallLock &operator=(const InstallLock &) = delete;

    bool held() const { return m_held; }

    // Why a call that needs the lock cannot run: another installation holds
    // it (1618), or the lock file cannot be used, which is told to the
    // user interface as the installer's own lock file is: which file, and
    // what is wrong with it.
    template<typename Settings>
    long refuse(const Settings &s) const
    {
        const QString failure = m_file.failureText();
        // When the lock file reports no failure text, the answer is 1618 and nothing is logged or
        // shown.
        if (failure.isEmpty())
            return ERROR_INSTALL_ALREADY_RUNNING;
        // The log is built from the calling operation's settings and is written even when no
        // handler is registered.
        MsiLog log(s.logMode, s.logFile, s.logAttributes);
        log.write(INSTALLLOGMODE_ERROR, failure);
        // The handler sees the failure only when its filter includes the error message type.
        if (s.handler && (s.filter & installLogModeBit(INSTALLMESSAGE_ERROR)))
            s.handler(s.context, INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, failure);
        return m_refusal;
    }

private:
    QMutex &m_mutex;
    // Built before the constructor body runs, so tryLock on it is always possible there.
    InstanceLock m_file{QStringLiteral("msi-install.lock")};
    bool m_held = false;
    long m_refusal = ERROR_INSTALL_ALREADY_RUNNING;
};

// Whether the store of installed products (the registry's machine hive)
// can be read: ERROR_SUCCESS, or the registry's error (1015 damaged, 112
// the disk is full, 5 access denied, ...).
long readStore()
{
    RegKeyHolder machine;
    // The root of the machine hive is opened for reading only as a probe; only its result is kept.
    const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QString(), KEY_READ, machine.out());
    if (opened != ERROR_SUCCESS)
        MsiLog::trace(QStringLiteral("the installed products cannot be read: %1 (%2)")
                   .arg(system()->FormatMessage(quint32(opened)))
                   .arg(opened));
    return opened;
}

} // namespace

void LinuxWindowsInstaller::setErrorRecord(long code, const QString &text)
{
    // The record has its own mutex, so the install work can set it without holding m_mutex or
    // m_installMutex.
    QMutexLocker lock(&m_recordMutex);
    m_recordCode = code;
    m_recordText = text;
}

long LinuxWindowsInstaller::MsiGetLastErrorRecord(QString *text)
{
    // Reading consumes the record: a second call returns 0 and an empty text. text may be null and
    // the record is still cleared.
    QMutexLocker lock(&m_recordMutex);
    if (text)
        *text = m_recordText;
    const long code = m_recordCode;
    m_recordCode = 0;
    m_recordText.clear();
    return code;
}

long LinuxWindowsInstaller::recoverAbandoned(bool locked, long failure)
{
    // Cleared first, so a text from an earlier call is never reported for this one. Errors set
    // later in the same call, such as a refused patch, survive because they come after this point.
    setErrorRecord(0, QString());
    // A store that cannot be read says nothing about interrupted
    // installations: the call answers the store's own error.
    const long store = readStore();
    if (store != ERROR_SUCCESS) {
        // The person is told which file stands in the way.
        setErrorRecord(store, registry()->storeProblem());
        return store;
    }
    // With nothing journalled, the call succeeds at once without touching the lock.
    if (!MsiJournal::anythingLeft())
        return ERROR_SUCCESS;
    std::unique_ptr<InstallLock> held;
    if (!locked) {
        // Another installation runs: it owns the machine for now, and the
        // next call looks again.
        held = std::make_unique<InstallLock>(m_installMutex);
        if (!held->held())
            return ERROR_SUCCESS;
    }
    QStringList lines;
    QString cause;
    const long result = MsiJournal::recoverAbandoned(&lines, &cause);
    // The journal's lines are traced whether or not the rollback worked.
    for (const QString &line : std::as_const(lines))
        MsiLog::trace(line);
    if (result != ERROR_SUCCESS) {
        // The person sees what the trace says, with the call's own code.
        MsiLog::trace(QStringLiteral("%1 (%2)").arg(cause).arg(failure));
        setErrorRecord(failure, cause);
        return failure;
    }
    return ERROR_SUCCESS;
}

LinuxWindowsInstaller::Settings LinuxWindowsInstaller::settings()
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy, so a handler changed mid-call does not reach an operation that already took
    // its snapshot.
    return m_settings;
}

int LinuxWindowsInstaller::MsiSetInternalUI(int uiLevel, quintptr *ownerWindow)
{
    Q_UNUSED(ownerWindow)
    QMutexLocker lock(&m_mutex);
    const int previous = m_settings.uiLevel;
    // INSTALLUILEVEL_NOCHANGE only reads the current level. ownerWindow is ignored.
    if (uiLevel != INSTALLUILEVEL_NOCHANGE)
        m_settings.uiLevel = uiLevel;
    return previous;
}

INSTALLUI_HANDLER LinuxWindowsInstaller::MsiSetExternalUI(INSTALLUI_HANDLER handler, quint32 messageFilter,
                                                          void *context)
{
    QMutexLocker lock(&m_mutex);
    const INSTALLUI_HANDLER previous = m_settings.handler;
    m_settings.handler = handler;
    // Clearing the handler also clears filter and context, so refuse's filter test fails for a
    // null handler.
    m_settings.filter = handler ? messageFilter : 0;
    m_settings.context = handler ? context : nullptr;
    return previous;
}

long LinuxWindowsInstaller::MsiEnableLog(quint32 logMode, const QString &logFile, quint32 logAttributes)
{
    QMutexLocker lock(&m_mutex);
    // MsiEnableLog(mode, "") stores mode 0, and a mode of 0 clears the file name, so logging is
    // off in both cases. Attributes are stored either way.
    m_settings.logMode = logFile.isEmpty() ? 0 : logMode;
    m_settings.logFile = logMode == 0 ? QString() : logFile;
    m_settings.logAttributes = logAttributes;
    return ERROR_SUCCESS;
}

template<typename Work>
long LinuxWindowsInstaller::changeMachine(const QString &commandLine, Work work)
{
    MsiCommandLine properties;
    // The command line is parsed before the lock, so a malformed one answers at once without
    // waiting or being refused for a running installation.
    if (!properties.parse(commandLine))
        return ERROR_INVALID_COMMAND_LINE;
    InstallLock lock(m_installMutex);
    if (!lock.held())
        return lock.refuse(settings());
    // What a killed run left is rolled back before anything else.
    const long recovered = recoverAbandoned(true, ERROR_INSTALL_FAILURE);
    if (recovered != ERROR_SUCCESS)
        return recovered;
    // The lock is a local, so it stays held until work returns.
    return work(properties);
}

long LinuxWindowsInstaller::readProduct(const QString &productCode, long failure, MsiProductRecord *product,
                                        bool whole)
{
    // locked = false: a query running beside an installation skips the rollback and reads on
    // instead of waiting.
    const long recovered = recoverAbandoned(false, failure);
    if (recovered != ERROR_SUCCESS)
        return recovered;
    return whole ? MsiProductStore::read(productCode, product) : MsiProductStore::readSummary(productCode, product);
}

long LinuxWindowsInstaller::MsiInstallProduct(const QString &packagePath, const QString &commandLine)
{
    if (packagePath.isEmpty())
        return ERROR_INVALID_PARAMETER;
    // The absolute name is what gets recorded, so a relative path does not depend on the working
    // directory later.
    return install(packagePath, QFileInfo(packagePath).absoluteFilePath(), commandLine, nullptr);
}

long LinuxWindowsInstaller::MsiInstallProductFrom(const HeldPackage &package, const QString &commandLine)
{
    // The held file is checked before the name, so a closed file answers 1619 even when no name is
    // given.
    if (!package.file || !package.file->isOpen())
        return ERROR_INSTALL_PACKAGE_OPEN_FAILED;
    if (package.name.isEmpty())
        return ERROR_INVALID_PARAMETER;
    // Read through the descriptor's own name, which reaches the held file
    // alone.
    return install(package.file->path(), QFileInfo(package.name).absoluteFilePath(), commandLine, &package.cabinets);
}

long LinuxWindowsInstaller::install(const QString &packagePath, const QString &name, const QString &commandLine,
                                    const HeldCabinets *cabinets)
{
    // The work runs under the lock after recovery has cleared the error record, so records set
    // inside it reach MsiGetLastErrorRecord.
    return changeMachine(commandLine, [&](const MsiCommandLine &properties) {
        const Settings s = settings();
        MsiLog log(s.logMode, s.logFile, s.logAttributes);
        log.write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (c): MsiInstallProduct(%1, %2)").arg(name, commandLine));
        // Every file named in PATCH must be a patch; the stand-in checks them
        // and lays the package out without applying their changes.
        const QString patches = properties.value(QStringLiteral("PATCH"));
        if (!patches.isEmpty()) {
            // SkipEmptyParts means "a.msp;;b.msp;" checks two files. The first failure stops the
            // install before MsiExecution is created, so nothing on the machine changes.
            const QStringList files = patches.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (const QString &patch : files) {
                const long checked = checkPatchFile(patch);
                if (checked != ERROR_SUCCESS) {
                    log.write(INSTALLLOGMODE_VERBOSE,
                              QStringLiteral("MSI (c): patch %1 refused, error %2").arg(patch).arg(checked));
                    // The person is told which file it is.
                    setErrorRecord(checked, checked == ERROR_PATCH_PACKAGE_INVALID
                                                ? QStringLiteral("%1 is not a patch that can be applied: it is no "
                                                                 "Windows Installer patch package.")
                                                      .arg(patch)
                                                : QStringLiteral("%1 is not a patch that can be applied: it cannot "
                                                                 "be opened as a file.")
                                                      .arg(patch));
                    return checked;
                }
            }
        }
        // The execution gets the handler registration from this call's snapshot and shares the log
        // opened above.
        MsiExecution execution({s.handler, s.filter, s.context}, &log);
        return execution.installProduct(packagePath, properties, name, cabinets);
    });
}

long LinuxWindowsInstaller::configure(const QString &productCode, Operation operation, const QString &commandLine,
                                      const HeldPackage *package)
{
    return changeMachine(commandLine, [&](const MsiCommandLine &properties) {
        MsiProductRecord product;
        // The record is read under the lock and after rollback, so it reflects the recovered
        // state. A missing product returns the store's error before anything is logged.
        const long read = MsiProductStore::read(productCode, &product);
        if (read != ERROR_SUCCESS)
            return read;
        const Settings s = settings();
        MsiLog log(s.logMode, s.logFile, s.logAttributes);
        log.write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (c): %1 of %2 (%3)")
                                              .arg(operation == Operation::Remove ? QStringLiteral("Removal")
                                                                                  : QStringLiteral("Repair"),
                                                   productCode, commandLine));
        MsiExecution execution({s.handler, s.filter, s.context}, &log);
        // A removal never uses a handed-over package.
        if (operation == Operation::Remove)
            return execution.removeProduct(product, properties);
        if (package)
            log.write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (c): the package handed over is %1").arg(package->name));
        // A repair reads the held file's path but records the absolute name and cabinets from the
        // HeldPackage.
        return package ? execution.repairProduct(product, properties, package->file->path(), package->name,
                                                 &package->cabinets)
                       : execution.repairProduct(product, properties);
    });
}

long LinuxWindowsInstaller::MsiConfigureProductEx(const QString &productCode, int installLevel, int installState,
                                                  const QString &commandLine)
{
    // installLevel has no effect here or in MsiConfigureProductFrom.
    Q_UNUSED(installLevel)
    return configureProduct(productCode, installState, commandLine, nullptr);
}

long LinuxWindowsInstaller::MsiConfigureProductFrom(const HeldPackage &package, const QString &productCode,
                                                    int installLevel, int installState, const QString &commandLine)
{
    Q_UNUSED(installLevel)
    if (!package.file || !package.file->isOpen())
        return ERROR_INSTALL_PACKAGE_OPEN_FAILED;
    if (package.name.isEmpty())
        return ERROR_INVALID_PARAMETER;
    // A copy that shares the same file and cabinets but carries an absolute name.
    const HeldPackage absolute{package.file, QFileInfo(package.name).absoluteFilePath(), package.cabinets};
    return configureProduct(productCode, installState, commandLine, &absolute);
}

long LinuxWindowsInstaller::configureProduct(const QString &productCode, int installState, const QString &commandLine,
                                             const HeldPackage *package)
{
    if (!MsiPackage::isGuid(productCode))
        return ERROR_INVALID_PARAMETER;
    MsiCommandLine properties;
    // Parsed here only to pick the operation; changeMachine parses the same text again under the
    // lock.
    if (!properties.parse(commandLine))
        return ERROR_INVALID_COMMAND_LINE;
    // Case-insensitive, so REMOVE=all selects removal, while REMOVE=FeatureA does not.
    const bool removeAll = properties.value(QStringLiteral("REMOVE")).compare(QLatin1String("ALL"),
                                                                              Qt::CaseInsensitive) == 0;
    switch (installState) {
    case INSTALLSTATE_ABSENT:
        // INSTALLSTATE_ABSENT always removes, ignoring both the properties and any package.
        return configure(productCode, Operation::Remove, commandLine);
    case INSTALLSTATE_LOCAL:
    case INSTALLSTATE_DEFAULT:
        if (removeAll)
            return configure(productCode, Operation::Remove, commandLine);
        // Any non-empty REINSTALL means a repair, and only this path passes the handed-over
        // package on.
        if (!properties.value(QStringLiteral("REINSTALL")).isEmpty())
            return configure(productCode, Operation::Repair, commandLine, package);
        {
            // Installed already, in the one feature state the stand-in has.
            MsiProductRecord product;
            // No change is requested, so the answer is whether the product's full record can be
            // read after any rollback: success, or the store or recovery error.
            return readProduct(productCode, ERROR_INSTALL_FAILURE, &product);
        }
    default:
        // Any other requested state is rejected before the lock or store is touched.
        return ERROR_INVALID_PARAMETER;
    }
}

long LinuxWindowsInstaller::MsiReinstallProduct(const QString &productCode, quint32 reinstallMode)
{
    if (!MsiPackage::isGuid(productCode))
        return ERROR_INVALID_PARAMETER;
    // Two pairs joined by a space: REINSTALL with ALL, and REINSTALLMODE with the letters. A mode
    // of 0 produces an empty REINSTALLMODE value.
    const QString commandLine = MsiCommandLine::quotedPair(QStringLiteral("REINSTALL"), QStringLiteral("ALL"))
        + QLatin1Char(' ') + MsiCommandLine::quotedPair(QStringLiteral("REINSTALLMODE"), reinstallModeText(reinstallMode));
    return configure(productCode, Operation::Repair, commandLine);
}

long LinuxWindowsInstaller::MsiGetProductInfo(const QString &productCode, const QString &property, QString *value)
{
    if (!MsiPackage::isGuid(productCode) || property.isEmpty())
        return ERROR_INVALID_PARAMETER;
    // What it tells is the record's texts: its thousands of files and
    // components are not read for it.
    MsiProductRecord product;
    // whole = false reads only the summary. A rollback that fails answers 1610.
    const long read = readProduct(productCode, ERROR_BAD_CONFIGURATION, &product, false);
    if (read != ERROR_SUCCESS)
        return read;
    // "10.2.3" gives VersionMajor "10" and VersionMinor "2". "7" gives an empty VersionMinor,
    // because value() past the end returns an empty string.
    const QStringList parts = product.version.split(QLatin1Char('.'));
    const QMap<QString, QString> values = {
        {QStringLiteral("InstalledProductName"), product.productName},
        {QStringLiteral("VersionString"), product.version},
        {QStringLiteral("VersionMajor"), parts.value(0)},
        {QStringLiteral("VersionMinor"), parts.value(1)},
        {QStringLiteral("Publisher"), product.publisher},
        {QStringLiteral("InstallSource"), product.installSource},
        {QStringLiteral("InstallLocation"), product.installLocation},
        {QStringLiteral("Language"), product.language},
        {QStringLiteral("LocalPackage"), product.localPackage},
        {QStringLiteral("InstallDate"), product.installDate},
        {QStringLiteral("PackageName"), product.packageName},
    };
    // Property names match exactly, case included.
    const auto it = values.constFind(property);
    if (it == values.constEnd())
        return ERROR_UNKNOWN_PROPERTY;
    // value may be null; success then only confirms that the property is known.
    if (value)
        *value = it.value();
    return ERROR_SUCCESS;
}

long LinuxWindowsInstaller::MsiEnumRelatedProducts(const QString &upgradeCode, quint32 reserved, quint32 index,
                                                   QString *productCode)
{
    if (!MsiPackage::isGuid(upgradeCode) || reserved != 0)
        return ERROR_INVALID_PARAMETER;
    const long recovered = recoverAbandoned(false, ERROR_BAD_CONFIGURATION);
    if (recovered != ERROR_SUCCESS)
        return recovered;
    QStringList products;
    const long read = MsiProductStore::relatedProducts(upgradeCode, &products);
    if (read != ERROR_SUCCESS)
        return read;
    // Past the end gives ERROR_NO_MORE_ITEMS: with two related products, index 2 ends the walk.
    // The list is read afresh on each call, so a change between calls shifts the indexes.
    if (index >= quint32(products.size()))
        return ERROR_NO_MORE_ITEMS;
    if (productCode)
        *productCode = products.at(int(index));
    return ERROR_SUCCESS;
}

int LinuxWindowsInstaller::MsiGetComponentPath(const QString &productCode, const QString &componentCode,
                                               QString *path)
{
    if (!MsiPackage::isGuid(productCode) || !MsiPackage::isGuid(componentCode))
        return INSTALLSTATE_INVALIDARG;
    MsiProductRecord product;
    const long read = readProduct(productCode, ERROR_BAD_CONFIGURATION, &product);
    // Only an unknown product maps to INSTALLSTATE_UNKNOWN. Store errors and failed rollbacks map
    // to INSTALLSTATE_BADCONFIG.
    if (read == ERROR_UNKNOWN_PRODUCT)
        return INSTALLSTATE_UNKNOWN;
    if (read != ERROR_SUCCESS)
        return INSTALLSTATE_BADCONFIG;
    QString keyPath;
    // The comparison ignores case and the loop runs to the end, so if several keys match, the last
    // in map order wins.
    for (auto it = product.components.constBegin(); it != product.components.constEnd(); ++it) {
        if (it.key().compare(componentCode, Qt::CaseInsensitive) == 0)
            keyPath = it.value();
    }
    // A component missing from the record, or recorded with an empty key path, answers
    // INSTALLSTATE_UNKNOWN.
    if (keyPath.isEmpty())
        return INSTALLSTATE_UNKNOWN;
    // The path is written before the existence check, so it is also set when the answer is
    // INSTALLSTATE_ABSENT.
    if (path)
        *path = keyPath;
    struct stat st {};
    // LOCAL when the key path's entry exists, ABSENT otherwise.
    return confined::statEntry(keyPath, &st) ? INSTALLSTATE_LOCAL : INSTALLSTATE_ABSENT;
}

long LinuxWindowsInstaller::MsiGetProductProperty(const QString &packagePath, const QString &property,
                                                  QString *value)
{
    // A patch answers only PATCH_TARGETS_PROPERTY. Any file that fails the patch check, whether
    // unreadable or not a patch, falls through to be opened as a package, which reports its own
    // error.
    if (checkPatchFile(packagePath) == ERROR_SUCCESS) {
        if (property != QStringView(PATCH_TARGETS_PROPERTY))
            return ERROR_UNKNOWN_PROPERTY;
        QString targets, error;
        // Every failure to read the targets becomes ERROR_INSTALL_PACKAGE_INVALID, and the error
        // text is dropped.
        if (MsiPackage::readPatchTargets(packagePath, &targets, &error) != ERROR_SUCCESS)
            return ERROR_INSTALL_PACKAGE_INVALID;
        if (value)
            *value = targets;
        return ERROR_SUCCESS;
    }
    MsiPackage package;
    QString error;
    const long opened = package.openProperties(packagePath, &error);
    // The package's open error is returned unchanged.
    if (opened != ERROR_SUCCESS)
        return opened;
    // The property must exist in the package under exactly this name.
    if (!package.properties().contains(property))
        return ERROR_UNKNOWN_PROPERTY;
    if (value)
        *value = package.property(property);
    return ERROR_SUCCESS;
}

} // namespace platform
