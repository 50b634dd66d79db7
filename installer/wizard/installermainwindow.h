#pragma once

#include "engine/installationcontroller.h"

#include <QTranslator>
#include <QWidget>

// The installer's only top-level window: it takes over the controller and
// turns what the controller reports into what the user sees.
class CInstallerMainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CInstallerMainWindow(QWidget *parent = nullptr);
    ~CInstallerMainWindow() override;

    void setController(CInstallationController *controller);

public slots:
    void setOperationType(CInstallationController::operationType type);
    void installerError(errorInfo_t *pError);
    void customActionFailed(uint nErrorId);
    void newerVersionInstalled();
    void unknownStartupMode();
    void setGraphics(const QString &graphicRoot);
    void operationFailed(uint ec);
    void showInitError(uint errorId);
    void showInitError(uint errorId, const QString &variable);
    void setLanguage(uint language);
    void closeApp();
    void silentWuCheckResult(bool updateFound);

private:
    // Ends the event loop of a run that failed.
    void quitWithFailure();

    QString m_graphicRoot;
    CInstallationController *m_controller = nullptr;
    QTranslator *m_translator = nullptr;
    uint m_language = 0;
    int m_operationType = 0;
};
