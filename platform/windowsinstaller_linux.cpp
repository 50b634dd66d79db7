/*
 * Serves the Windows Installer entry points on Linux from shared settings, the product store and
 * an execution object. The UI and log choices live in m_settings under m_mutex. Each install,
 * removal or repair copies them once through settings() and hands the copy to a fresh MsiLog and
 * MsiExecution. m_installMutex lets only one such operation run at a time, and a second caller
 * gets ERROR_INSTALL_ALREADY_RUNNING instead of waiting. Queries for product info, related
 * products and component paths read MsiProductStore directly and take neither lock.
 */
#include "windowsinstaller_linux.h"

#include "errors.h"
#include "msicommandline.h"
#include "msiexecution.h"
#include "msilog.h"
#include "msipackage.h"
#include "msiproductstore.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace platform {
namespace {

// "omus" and friends from the bits of MsiReinstallProduct.
QString reinstallModeText(quint32 mode)
{
    // The letters come out in table order, not in the order of the bits' values. FILEOLDERVERSION,
    // MACHINEDATA, USERDATA and SHORTCUT together give "omus". Bits not in the table are dropped,
    // and a mode of 0 gives an empty string.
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
    for (const auto &entry : letters) {
        if (mode & entry.bit)
            text.append(QLatin1Char(entry.letter));
    }
    return text;
}

} // namespace

// Returns a copy taken under the lock, so an operation keeps one consistent snapshot even if
// another thread changes the UI or log settings while it runs.
LinuxWindowsInstaller::Settings LinuxWindowsInstaller::settings()
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

// Returns the previous level in every case. INSTALLUILEVEL_NOCHANGE only reads the level without
// changing it. The owner window is ignored.
int LinuxWindowsInstaller::MsiSetInternalUI(int uiLevel, quintptr *ownerWindow)
{
    Q_UNUSED(ownerWindow)
    QMutexLocker lock(&m_mutex);
    const int previous = m_settings.uiLevel;
    if (uiLevel != INSTALLUILEVEL_NOCHANGE)
        m_settings.uiLevel = uiLevel;
    return previous;
}

// A null handler also clears the filter and the context, so no stale context is handed to a later
// handler. The previous handler is returned.
INSTALLUI_HANDLER LinuxWindowsInstaller::MsiSetExternalUI(INSTALLUI_HANDLER handler, quint32 messageFilter,
                                                          void *context)
{
    QMutexLocker lock(&m_mutex);
    const INSTALLUI_HANDLER previous = m_settings.handler;
    m_settings.handler = handler;
    m_settings.filter = handler ? messageFilter : 0;
    m_settings.context = handler ? context : nullptr;
    return previous;
}

// Logging ends up either fully on or fully off: an empty file forces the mode to 0, and a mode of
// 0 clears the file. This call never fails.
long LinuxWindowsInstaller::MsiEnableLog(quint32 logMode, const QString &logFile, quint32 logAttributes)
{
    QMutexLocker lock(&m_mutex);
    m_settings.logMode = logFile.isEmpty() ? 0 : logMode;
    m_settings.logFile = logMode == 0 ? QString() : logFile;
    m_settings.logAttributes = logAttributes;
    return ERROR_SUCCESS;
}

// The path and the command line are checked before the install lock is taken, so a malformed call
// is rejected even while another operation runs.
long LinuxWindowsInstaller::MsiInstallProduct(const QString &packagePath, const QString &commandLine)
{
    if (packagePath.isEmpty())
        return ERROR_INVALID_PARAMETER;
    MsiCommandLine properties;
    if (!properties.parse(commandLine))
        return ERROR_INVALID_COMMAND_LINE;
    // tryLock refuses at once rather than blocking behind a running operation.
    if (!m_installMutex.tryLock())
        return ERROR_INSTALL_ALREADY_RUNNING;

    // The settings are read only after the lock is held, so this run uses whatever the UI and log
    // setup is when it actually starts.
    const Settings s = settings();
    long result = ERROR_SUCCESS;
    {
        // The scope ends the log and the execution before the install lock is released, so the
        // next operation never overlaps their teardown.
        MsiLog log(s.logMode, s.logFile, s.logAttributes);
        log.write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (c): MsiInstallProduct(%1, %2)").arg(packagePath, commandLine));
        MsiExecution execution({s.handler, s.filter, s.context}, &log);
        result = execution.installProduct(QFileInfo(packagePath).absoluteFilePath(), properties);
    }
    m_installMutex.unlock();
    return result;
}

// Shared by removal and repair. The product must already be in the store, and that is checked
// before the lock so an unknown code never waits behind a running operation.
long LinuxWindowsInstaller::configure(const QString &productCode, Operation operation, const QString &commandLine)
{
    MsiCommandLine properties;
    if (!properties.parse(commandLine))
        return ERROR_INVALID_COMMAND_LINE;
    MsiProductRecord product;
    if (!MsiProductStore::read(productCode, &product))
        return ERROR_UNKNOWN_PRODUCT;
    if (!m_installMutex.tryLock())
        return ERROR_INSTALL_ALREADY_RUNNING;

    const Settings s = settings();
    long result = ERROR_SUCCESS;
    {
        MsiLog log(s.logMode, s.logFile, s.logAttributes);
        log.write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (c): %1 of %2 (%3)")
                                              .arg(operation == Operation::Remove ? QStringLiteral("Removal")
                                                                                  : QStringLiteral("Repair"),
                                                   productCode, commandLine));
        MsiExecution execution({s.handler, s.filter, s.context}, &log);
        result = operation == Operation::Remove ? execution.removeProduct(product, properties)
                                                : execution.repairProduct(product, properties);
    }
    m_installMutex.unlock();
    return result;
}

// The install level is ignored. A REMOVE or REINSTALL property can turn a local or default request
// into a removal or a repair.
long LinuxWindowsInstaller::MsiConfigureProductEx(const QString &productCode, int installLevel, int installState,
                                                  const QString &commandLine)
{
    Q_UNUSED(installLevel)
    if (!MsiPackage::isGuid(productCode))
        return ERROR_INVALID_PARAMETER;
    MsiCommandLine properties;
    if (!properties.parse(commandLine))
        return ERROR_INVALID_COMMAND_LINE;
    // Read for every state, but only the local and default cases use it. INSTALLSTATE_ABSENT
    // removes whatever REMOVE says.
    const bool removeAll = properties.value(QStringLiteral("REMOVE")).compare(QLatin1String("ALL"),
                                                                              Qt::CaseInsensitive) == 0;
    // Any state other than absent, local or default is rejected as an invalid parameter.
    switch (installState) {
    case INSTALLSTATE_ABSENT:
        return configure(productCode, Operation::Remove, commandLine);
    case INSTALLSTATE_LOCAL:
    case INSTALLSTATE_DEFAULT:
        if (removeAll)
            return configure(productCode, Operation::Remove, commandLine);
        if (!properties.value(QStringLiteral("REINSTALL")).isEmpty())
            return configure(productCode, Operation::Repair, commandLine);
        {
            // Installed already, in the one feature state the stand-in has.
            MsiProductRecord product;
            // Without REMOVE=ALL or REINSTALL, nothing is run: success only confirms that the
            // product is recorded.
            return MsiProductStore::read(productCode, &product) ? ERROR_SUCCESS : ERROR_UNKNOWN_PRODUCT;
        }
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

// Turns the mode bits into REINSTALL=ALL and a REINSTALLMODE letter string, then runs the same
// repair path as a command line that names REINSTALL. configure parses that built line again.
long LinuxWindowsInstaller::MsiReinstallProduct(const QString &productCode, quint32 reinstallMode)
{
    if (!MsiPackage::isGuid(productCode))
        return ERROR_INVALID_PARAMETER;
    const QString commandLine = MsiCommandLine::quotedPair(QStringLiteral("REINSTALL"), QStringLiteral("ALL"))
        + QLatin1Char(' ') + MsiCommandLine::quotedPair(QStringLiteral("REINSTALLMODE"), reinstallModeText(reinstallMode));
    return configure(productCode, Operation::Repair, commandLine);
}

long LinuxWindowsInstaller::MsiGetProductInfo(const QString &productCode, const QString &property, QString *value)
{
    if (!MsiPackage::isGuid(productCode) || property.isEmpty())
        return ERROR_INVALID_PARAMETER;
    MsiProductRecord product;
    if (!MsiProductStore::read(productCode, &product))
        return ERROR_UNKNOWN_PRODUCT;
    // A version of "5" gives VersionMajor "5" and an empty VersionMinor, because value() returns
    // an empty string past the end of the list.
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
    // Property names match case-sensitively, since the lookup is an exact QMap key.
    const auto it = values.constFind(property);
    if (it == values.constEnd())
        return ERROR_UNKNOWN_PROPERTY;
    // A null value pointer turns the call into a check that the property exists.
    if (value)
        *value = it.value();
    return ERROR_SUCCESS;
}

// Callers enumerate by raising index from 0 until ERROR_NO_MORE_ITEMS. The reserved argument must
// be 0.
long LinuxWindowsInstaller::MsiEnumRelatedProducts(const QString &upgradeCode, quint32 reserved, quint32 index,
                                                   QString *productCode)
{
    if (!MsiPackage::isGuid(upgradeCode) || reserved != 0)
        return ERROR_INVALID_PARAMETER;
    const QStringList products = MsiProductStore::relatedProducts(upgradeCode);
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
    if (!MsiProductStore::read(productCode, &product))
        return INSTALLSTATE_UNKNOWN;
    QString keyPath;
    // The component code is matched case-insensitively and the loop does not stop early, so if
    // several keys differ only in case, the last one in map order wins.
    for (auto it = product.components.constBegin(); it != product.components.constEnd(); ++it) {
        if (it.key().compare(componentCode, Qt::CaseInsensitive) == 0)
            keyPath = it.value();
    }
    if (keyPath.isEmpty())
        return INSTALLSTATE_UNKNOWN;
    if (path)
        *path = keyPath;
    // The path is written even when its file is gone. The file's presence on disk decides between
    // local and absent.
    return QFileInfo::exists(keyPath) ? INSTALLSTATE_LOCAL : INSTALLSTATE_ABSENT;
}

} // namespace platform
