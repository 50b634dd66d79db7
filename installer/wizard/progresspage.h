#pragma once

#include "installerwizardpage.h"

#include "engine/enginetypes.h"

#include <QVector>

class CMarlProgressBar;
class CTeaserWidget;
class QHBoxLayout;
class QLabel;

// Page 7: the progress of an install, repair or uninstall. Entering it makes
// the frame start the operation; the page shows the overall progress, what is
// being done and, for an install, a column of rotating teasers. The end of
// the operation moves the wizard on to the completion page; a confirmed
// cancel shows "Cancelling..." and disables Cancel.
class CProgressPage : public CInstallerWizardPage
{
    Q_OBJECT
public:
    CProgressPage(bool teasersEnabled, CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip);
    ~CProgressPage() override;

    CMarlProgressBar *progressBar() const { return m_progressBar; }
    CTeaserWidget *teaserWidget() const { return m_teaserWidget; }
    bool isCancelling() const { return m_cancelling; }
    QString statusText() const;
    QString hintText() const;
    // A teaser column is shown: teasers are enabled and at least one usable
    // teaser arrived.
    bool teasersActive() const;

    void retranslate() override;
    void buttonLayout(QList<int> &items) override;
    void layoutDirectionChanged(Qt::LayoutDirection direction) override;

public slots:
    void setProgressRange(uint minimum, uint maximum);
    void doProgress(uint value);
    void finish();
    // The teasers to show; a second delivery replaces the first. The
    // records belong to the controller.
    void setTeaserInfo(QVector<teaserUiInfo_t *> teasers);
    void cancelClicked();
    void initializePage() override;
    void cleanupPage() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Q_DISABLE_COPY(CProgressPage)
    void rebuildLayout();
    // Hands the usable teasers to the teaser widget, in the pictures of the
    // current layout direction.
    void fillTeaserWidget();

    CMarlProgressBar *m_progressBar = nullptr;
    QVector<teaserUiInfo_t *> m_teasers;
    CTeaserWidget *m_teaserWidget = nullptr;
    bool m_teasersEnabled = false;
    bool m_cancelling = false;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QLabel *m_splitterLabel = nullptr;
    QHBoxLayout *m_mainLayout = nullptr;
    // At least one teaser went to the teaser widget.
    bool m_hasTeasers = false;
};
