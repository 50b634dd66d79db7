#pragma once

#include "installerwizardpage.h"

#include <QStringList>
#include <QStyle>

class CMarlGradientButton;
class QLabel;

// Page 4 when the suite is installed: repair it or remove it, each action in
// a row with its icon, text and button. The main window answers the two
// signals by turning the run into a repair or an uninstall. A forced
// uninstall builds the page without the repair row.
class CMaintenancePage : public CInstallerWizardPage
{
    Q_OBJECT
public:
    CMaintenancePage(bool repairOffered, CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip);
    ~CMaintenancePage() override;

    void setSteps(const QStringList &steps) { m_steps = steps; }
    QStringList steps() const { return m_steps; }
    bool repairOffered() const { return m_repairOffered; }
    CMarlGradientButton *repairButton() const { return m_repairButton; }
    CMarlGradientButton *uninstallButton() const { return m_uninstallButton; }
    QLabel *repairLabel() const { return m_repairLabel; }
    QLabel *uninstallLabel() const { return m_uninstallLabel; }

    void retranslate() override { retranslateStrings(); }
    void pageShown() override;

signals:
    void repairSelected();
    void uninstallSelected();

public slots:
    void retranslateStrings();
    virtual void repairClicked();
    virtual void uninstallClicked();
    void initializePage() override;

private:
    Q_DISABLE_COPY(CMaintenancePage)
    // Icon over its shadow, text, and the button at the right of the row.
    QLayout *actionRow(QStyle::StandardPixmap icon, QLabel *label, CMarlGradientButton *button);

    bool m_layoutBuilt = false;
    bool m_repairOffered = false;
    QLabel *m_introLabel = nullptr;
    QLabel *m_repairLabel = nullptr;
    QLabel *m_uninstallLabel = nullptr;
    CMarlGradientButton *m_repairButton = nullptr;
    CMarlGradientButton *m_uninstallButton = nullptr;
    QStringList m_steps;
};
