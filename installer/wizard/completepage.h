#pragma once

#include "installerwizardpage.h"

#include "engine/enginetypes.h"
#include "engine/outcomewords.h"

#include <QStringList>

class CMarlRadioButton;
class CMarlScrollingColumn;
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
    // What the operation had done when it ended (see operationOutcome_t):
    // the page names what a failed or cancelled operation left. Set before
    // the result.
    void setOutcome(const operationOutcome_t &outcome);
    bool isRestartNowChecked() const;

    // The texts as composed (plain: the page keeps the names of the suite
    // and its parts, the paths and the codes whole where it shows them).
    QString titleText() const;
    QString messageText() const;
    QString detailText() const;
    CMarlRadioButton *restartNowButton() const { return m_restartNowButton; }
    CMarlRadioButton *restartLaterButton() const { return m_restartLaterButton; }
    // The column of the texts beside the splitter, which scrolls where they
    // need more room than the page has.
    CMarlScrollingColumn *textColumn() const { return m_textColumn; }

    void retranslate() override;
    void buttonLayout(QList<int> &items) override;
    void pageShown() override;

public slots:
    void initializePage() override;

private:
    Q_DISABLE_COPY(CCompletePage)
    bool rebootRequired() const;
    bool offersRestart() const;
    operationTypes_t::operationType operation() const;
    // Names the page by the outcome and has a screen reader speak it.
    void announceOutcome();

    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QLabel *m_detailLabel = nullptr;
    QLabel *m_splitterLabel = nullptr;
    CMarlRadioButton *m_restartNowButton = nullptr;
    CMarlRadioButton *m_restartLaterButton = nullptr;
    int m_result = RESULT_SUCCEEDED;
    QHBoxLayout *m_mainLayout = nullptr;
    CMarlScrollingColumn *m_textColumn = nullptr;
    bool m_startedByUpdater = false;
    operationOutcome_t m_outcome;
    COutcomeWords::pageTexts_t m_texts;
};
