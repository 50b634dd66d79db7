#pragma once

#include "installerwizardpage.h"

#include <QPointer>

class CMarlProgressBar;
class QAbstractButton;
class QHBoxLayout;
class QLabel;

// Page 2 of an install, present when the web update is enabled: the download
// of a newer installer with its progress and the time left; once the newer
// installer is downloaded and verified, a "Restart" button that ends the
// wizard so that the main window starts it.
//
// While the download runs, Cancel, the only button, has the keyboard, and
// Return does nothing: not even on Cancel, which ends the download without
// a question.
class CDownloadPage : public CInstallerWizardPage
{
    Q_OBJECT
public:
    CDownloadPage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip);
    ~CDownloadPage() override;

    bool isDownloadComplete() const { return m_downloadComplete; }
    CMarlProgressBar *progressBar() const { return m_progressBar; }
    QString timeLeftText() const;
    bool isTimeLeftShown() const;

    // The estimate's text for hours, minutes and seconds left; empty when
    // nothing is left.
    static QString timeLeftText(int hours, int minutes, int seconds);

    void retranslate() override;
    void buttonLayout(QList<int> &items) override;
    void pageShown() override;

public slots:
    void initializePage() override;
    void wuProgress(int percent) override;
    void wuFinished(int status) override;
    void wuEstimatedTimeLeft(int hours, int minutes, int seconds) override;
    virtual void wuFinishedForFullPackage();
    void cleanupPage() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DISABLE_COPY(CDownloadPage)
    void rebuildLayout();
    // Return no longer passes through the row's Cancel.
    void releaseCancelButton();

    CMarlProgressBar *m_progressBar = nullptr;
    QLabel *m_timeLeftLabel = nullptr;
    QLabel *m_downloadingLabel = nullptr;
    QLabel *m_completeLabel = nullptr;
    QHBoxLayout *m_mainLayout = nullptr;
    bool m_downloadComplete = false;
    // The row's Cancel while the page keeps Return from it.
    QPointer<QAbstractButton> m_cancelButton;
};
