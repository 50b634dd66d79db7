#pragma once

#include "installerwizardpage.h"

class CMarlAnimationWidget;
class CMarlRadioButton;
class QLabel;
class QVBoxLayout;

// Page 1 of an install: tells that the setup looks on the web for a newer
// version, then shows the result of that check: the version is the latest,
// or a choice between downloading the newer one and installing this one.
// The frame requests the check when it first enters the page and asks
// isDownloadSelected() whether Next leads to the download page.
class CWelcomePage : public CInstallerWizardPage
{
    Q_OBJECT
public:
    enum checkState_t {
        CHECK_NOT_STARTED = 0,
        CHECK_RUNNING = 1,
        CHECK_UPDATE_FOUND = 2,
        CHECK_NO_UPDATE = 3
    };

    CWelcomePage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip);
    ~CWelcomePage() override;

    int checkState() const { return m_checkState; }
    QString messageText() const;
    // True only when an update was found and the download is chosen.
    bool isDownloadSelected() const;
    // The check that answers next could not be made (no connection, no
    // usable answer): its result "no update" then says so. Set before
    // wuResult.
    void setCheckFailed(bool failed);
    bool checkFailed() const { return m_checkFailed; }

    void retranslate() override;
    void pageShown() override;
    void buttonLayout(QList<int> &items) override;

public slots:
    void initializePage() override;
    // The check's result; may arrive while another page is current.
    void wuResult(bool updateFound) override;
    void downloadSelected();
    void currentSelected();

private:
    Q_DISABLE_COPY(CWelcomePage)
    void rebuildLayout();
    // Enables or disables Next on the row, only while the page is current:
    // a result that arrives late must not change another page's row.
    void setNextEnabled(bool enabled);

    CMarlAnimationWidget *m_busyAnimation = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    CMarlRadioButton *m_downloadButton = nullptr;
    CMarlRadioButton *m_currentButton = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    int m_checkState = CHECK_NOT_STARTED;
    bool m_checkFailed = false;
};
