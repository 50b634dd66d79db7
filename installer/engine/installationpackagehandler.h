#pragma once

#include "enginetypes.h"

#include <QObject>

// Drives Windows Installer on its own worker thread.
class CInstallationPackageHandler : public QObject
{
    Q_OBJECT
public:
    CInstallationPackageHandler(QObject *owner, bool msiEnabled);
    ~CInstallationPackageHandler() override;

    // The operating-system code (targetOs_t) of the running system.
    virtual int GetCurrentOS();
    // Asks the running Windows Installer call to cancel.
    virtual void CancelOperation();

signals:
    void progressReset(uint total);
    void progress(uint current, bool forward);
    void finish(bool rebootRequired);
    void operationFailed(uint ec);
    void userError(errorInfo_t *info);
    void caComplete(uint ec);
    void rebootRequested();
    void cleanCacheComplete();
};
