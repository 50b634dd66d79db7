#pragma once

#include "installerwizardpage.h"

#include <QStringList>

class CMarlRadioButton;
class QHBoxLayout;
class QLabel;

// Page 8, the last page of an install, repair or uninstall: how the
// operation ended, with a success or failure icon, a title and one or two
// lines, and the choice between restarting Windows now or later when the
// operation asks for a restart. After a failed or cancelled repair or
// uninstall it offers Back to the maintenance page and turns the last button
// into "Cancel".
class CCompletePage : public CInstallerWizardPage
{
    Q_OBJECT
public:
    enum result_t {
        RESULT_SUCCEEDED = 0,
        RESULT_FAILED = 1,
        RESULT_CANCELLED = 2,
        // The operation has not ended yet (the progress page was passed
        // over): nothing is claimed and Finish waits.
        RESULT_RUNNING = 3
    };

    CCompletePage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip, bool startedByUpdater);
    ~CCompletePage() override;

    // Set by the main window before the page is entered; on the current
    // page it shows at once.
    void setResult(int result);
    int result() const { return m_result; }
    // The products the operation installed or took away before it was
    // cancelled or failed (they stay so), and the one whose step failed;
    // the page names them. Set before the result.
    void setFinishedProducts(const QStringList &names, const QString &failed = QString());
    // The products a failed removal leaves installed (the one whose step
    // failed and those it did not reach), and whether a failed install
    // could not store its language; the page names them. Set before the
    // result.
    void setFailureParts(const QStringList &remaining, bool languageNotStored);
    // What a failed install or removal left on the machine, in the page's
    // words without the buttons to press: what stays installed and what
    // failed, or what was removed and what stays. Empty where the
    // operation changed nothing (unless whenNothingChanged: an install
    // then says that it installed nothing), and for a repair.
    static QString failureOutcome(int operation, const QStringList &finished, const QString &failed,
                                  const QStringList &remaining, bool languageNotStored, bool whenNothingChanged);
    bool isRestartNowChecked() const;

    QString titleText() const;
    QString messageText() const;
    QString detailText() const;
    CMarlRadioButton *restartNowButton() const { return m_restartNowButton; }
    CMarlRadioButton *restartLaterButton() const { return m_restartLaterButton; }

    void retranslate() override;
    void buttonLayout(QList<int> &items) override;

public slots:
    void initializePage() override;

private:
    Q_DISABLE_COPY(CCompletePage)
    bool rebootRequired() const;
    bool offersRestart() const;
    int operation() const;
    // failureOutcome's sentences: what was done and stays so, then what
    // failed (either may be empty).
    static QStringList failureSentences(int operation, const QStringList &finished, const QString &failed,
                                        const QStringList &remaining, bool languageNotStored);

    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QLabel *m_detailLabel = nullptr;
    QLabel *m_splitterLabel = nullptr;
    CMarlRadioButton *m_restartNowButton = nullptr;
    CMarlRadioButton *m_restartLaterButton = nullptr;
    int m_result = RESULT_SUCCEEDED;
    QHBoxLayout *m_mainLayout = nullptr;
    bool m_startedByUpdater = false;
    QStringList m_finishedProducts;
    QString m_failedProduct;
    QStringList m_remainingProducts;
    bool m_languageNotStored = false;
};
