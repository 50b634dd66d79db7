#pragma once

#include "platform/msi/windowsinstaller.h"

#include <QMutex>

namespace platform {

struct MsiProductRecord;

// Windows Installer stand-in. Installs real .msi packages (read with libmsi
// and libgcab): lays their files out under INSTALLDIR (from the command
// line, else the package's own folders under the system root's drive/),
// records the product in the registry stand-in (the Uninstall entry and a
// record of its own, see MsiProductStore), keeps a copy of the package for
// repairs, removes older products of the same upgrade code (Upgrade table),
// and rolls back on failure or cancel. Messages go to the registered
// external handler on the calling thread; msi-behaviour.ini in the system
// root scripts results, messages and delays (see MsiBehaviour). One
// installation runs at a time on the machine, across threads and processes
// (1618 for a second one). Files named in PATCH must be patches (1635 when
// one cannot be read, 1636 when it is not a patch); their changes are not
// applied. A store of installed products that cannot be read answers the
// registry's error (1015 damaged, 112 the disk is full, 5 access denied,
// ...), never ERROR_UNKNOWN_PRODUCT or ERROR_NO_MORE_ITEMS. Every change to
// the machine is journalled on disk first (MsiJournal): every call rolls
// back what a call that did not end left, once it holds the installation
// lock; a root where that cannot be done (a journal that cannot be rolled
// back, a Config.Msi that is no folder) makes the call answer
// ERROR_INSTALL_FAILURE (1603) or, for a query, ERROR_BAD_CONFIGURATION
// (1610), and its error record (MsiGetLastErrorRecord) says what stands in
// the way and what to do.
class LinuxWindowsInstaller final : public WindowsInstaller
{
public:
    int MsiSetInternalUI(int uiLevel, quintptr *ownerWindow) override;
    INSTALLUI_HANDLER MsiSetExternalUI(INSTALLUI_HANDLER handler, quint32 messageFilter, void *context) override;
    long MsiEnableLog(quint32 logMode, const QString &logFile, quint32 logAttributes) override;
    long MsiInstallProduct(const QString &packagePath, const QString &commandLine) override;
    long MsiInstallProductFrom(const HeldPackage &package, const QString &commandLine) override;
    long MsiConfigureProductEx(const QString &productCode, int installLevel, int installState,
                               const QString &commandLine) override;
    long MsiConfigureProductFrom(const HeldPackage &package, const QString &productCode, int installLevel,
                                 int installState, const QString &commandLine) override;
    long MsiReinstallProduct(const QString &productCode, quint32 reinstallMode) override;
    long MsiGetProductInfo(const QString &productCode, const QString &property, QString *value) override;
    long MsiEnumRelatedProducts(const QString &upgradeCode, quint32 reserved, quint32 index,
                                QString *productCode) override;
    int MsiGetComponentPath(const QString &productCode, const QString &componentCode, QString *path) override;
    long MsiGetProductProperty(const QString &packagePath, const QString &property, QString *value) override;
    long MsiGetLastErrorRecord(QString *text) override;

private:
    struct Settings
    {
        int uiLevel = INSTALLUILEVEL_DEFAULT;
        INSTALLUI_HANDLER handler = nullptr;
        quint32 filter = 0;
        void *context = nullptr;
        quint32 logMode = 0;
        QString logFile;
        quint32 logAttributes = 0;
    };
    Settings settings();

    // An install of the package read at packagePath, recorded as installed
    // from name (packagePath itself when empty); cabinets: the external
    // cabinets handed over with a held package, else none (read beside it).
    long install(const QString &packagePath, const QString &name, const QString &commandLine,
                 const HeldCabinets *cabinets);
    enum class Operation { Remove, Repair };
    // package, when given, is what a repair reads (see
    // MsiConfigureProductFrom).
    long configure(const QString &productCode, Operation operation, const QString &commandLine,
                   const HeldPackage *package = nullptr);
    long configureProduct(const QString &productCode, int installState, const QString &commandLine,
                          const HeldPackage *package);
    // Every call rolls back what calls that did not end left (MsiJournal)
    // before it does anything else; locked: the caller holds the
    // installation lock, else the rollback waits for a call that can take
    // it. ERROR_SUCCESS, the store's error when the installed products
    // cannot be read, or failure when what was left cannot be rolled back
    // (the error record says why).
    long recoverAbandoned(bool locked, long failure);
    // The start of every call that changes the machine: the command line
    // parsed, the installation lock taken for the whole call (refused
    // otherwise), and what a killed run left rolled back; then
    // work(properties) answers the call.
    template<typename Work>
    long changeMachine(const QString &commandLine, Work work);
    // The start of a call that reads a product: what a killed run left
    // rolled back (failure when it cannot be), then the product's record.
    // whole: every part of the record, else its texts and folders alone
    // (MsiProductStore::readSummary).
    long readProduct(const QString &productCode, long failure, MsiProductRecord *product, bool whole = true);
    void setErrorRecord(long code, const QString &text);

    QMutex m_mutex;       // guards m_settings
    Settings m_settings;
    QMutex m_installMutex; // one installation at a time
    QMutex m_recordMutex;  // guards the error record
    long m_recordCode = 0;
    QString m_recordText;
};

} // namespace platform
