#pragma once

#include "msiproductstore.h"
#include "windowsinstaller.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

class MsiCommandLine;
class MsiLog;
class MsiPackage;
struct MsiBehaviourScript;

// The external handler as registered when a call starts.
struct MsiUiRegistration
{
    INSTALLUI_HANDLER handler = nullptr;
    quint32 filter = 0;
    void *context = nullptr;
};

// One step of an installation script.
struct MsiScriptStep
{
    enum Kind {
        CreateFolder,
        InstallFile,
        RemoveFile,
        RemoveFolder,
        CachePackage,
        RemoveCachedPackage,
        RegisterProduct,
        UnregisterProduct,
    };
    Kind kind = InstallFile;
    QString path;            // the file or folder acted on
    QString source;          // InstallFile, CachePackage: the file copied
    qint64 size = 0;
    MsiProductRecord record; // RegisterProduct: the record written
    QString productCode;     // UnregisterProduct

    // Execution ticks of the step (files weigh by size).
    int ticks() const;
};

// What one product operation does, planned before anything changes.
struct MsiScript
{
    QString productCode;
    QList<MsiScriptStep> steps;
};

// Runs one Windows Installer call: plans the scripts, sends the messages of
// the external user-interface protocol, executes the steps with a rollback
// list and commits or rolls back. Lives for one call, on the caller's thread.
class MsiExecution
{
public:
    MsiExecution(const MsiUiRegistration &ui, MsiLog *log);
    ~MsiExecution();
    MsiExecution(const MsiExecution &) = delete;
    MsiExecution &operator=(const MsiExecution &) = delete;

    // MsiInstallProduct: install, or for an installed product REMOVE=ALL
    // (removal) and REINSTALL (repair).
    long installProduct(const QString &packagePath, const MsiCommandLine &commandLine);
    // MsiConfigureProductEx and MsiReinstallProduct for an installed product.
    long removeProduct(const MsiProductRecord &product, const MsiCommandLine &commandLine);
    long repairProduct(const MsiProductRecord &product, const MsiCommandLine &commandLine);

private:
    // Messages.
    int send(quint32 type, const QString &text);
    void actionStart(const QString &action, const QString &description);
    int progressReset(int total, bool forward, bool script);
    int progressIncrement(int ticks);
    void initialize();
    long terminate(long result);

    // The work of the three calls, between INITIALIZE and TERMINATE.
    long install(const QString &packagePath, const MsiCommandLine &commandLine);
    long remove(const MsiProductRecord &product, const MsiCommandLine &commandLine);
    long repair(const MsiProductRecord &product, const MsiCommandLine &commandLine);

    // Planning (msiexecution_plan.cpp).
    long openPackage(MsiPackage *package, const QString &packagePath, const MsiCommandLine &commandLine);
    bool resolveDirectories(const MsiPackage &package, const MsiCommandLine &commandLine,
                            QHash<QString, QString> *paths, QString *error);
    // removedFolders: folders that a removal in the same call takes away.
    long planInstall(const MsiPackage &package, const MsiCommandLine &commandLine,
                     const MsiProductRecord *installed, const QStringList &removedFolders, MsiScript *script);
    MsiScript planRemoval(const MsiProductRecord &product);
    long findRelatedProducts(const MsiPackage &package, MsiCommandLine *properties, QStringList *toRemove);
    bool launchConditionsHold(const MsiPackage &package, const MsiCommandLine &properties);
    void dumpProperties(const MsiPackage *package, const MsiCommandLine &commandLine);

    // Execution.
    long run(const MsiScript &main, const MsiScript *removal, const MsiBehaviourScript &behaviour);
    long executeSteps(const MsiScript &script, bool withMessages, const MsiBehaviourScript &behaviour);
    long executeStep(const MsiScriptStep &step);
    bool backup(const QString &path, QString *backupPath);
    void rollback();
    void commit();
    QString workFolder(const QString &kind);

    MsiUiRegistration m_ui;
    MsiLog *m_log = nullptr;
    QList<std::function<void()>> m_undo;
    QString m_rollbackFolder;
    QString m_stagingFolder;
    int m_backupCount = 0;
    QStringList m_createdFolders; // folders this call made, parents first
    bool m_cancelled = false;
};

} // namespace platform
