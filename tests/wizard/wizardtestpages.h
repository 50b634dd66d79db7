#pragma once

// Small pages and a stand-in main window for the wizard frame's tests.

#include "wizard/installerwizard.h"
#include "wizard/installerwizardpage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

// Records the hooks the frame calls and what the frame relays to it.
class TestPage : public CInstallerWizardPage
{
    Q_OBJECT
public:
    TestPage(CInstallerWizard *wizard, int id, bool showSteps, int stepIndex, bool skip, QStringList *log)
        : CInstallerWizardPage(wizard, showSteps, stepIndex, skip)
        , m_id(id)
        , m_log(log)
    {
        auto *layout = new QVBoxLayout(this);
        m_label = new QLabel(QStringLiteral("Contents of page %1").arg(id), this);
        m_label->setWordWrap(true);
        layout->addWidget(m_label);
        setTitle(QStringLiteral("Page %1").arg(id));
    }

    void retranslate() override { ++retranslations; }
    void pageSkipped() override { record(QStringLiteral("skipped")); }
    void pageShown() override { record(QStringLiteral("shown")); }
    void buttonLayout(QList<int> &items) override { items += extraItems; }
    void initializePage() override { record(QStringLiteral("init")); }
    void cleanupPage() override { record(QStringLiteral("cleanup")); }

    void setText(const QString &text) { m_label->setText(text); }

    // Connected to the frame's relays as the progress page is.
    void listenToProgress()
    {
        connect(wizard(), &CInstallerWizard::progressReset, this, [this](uint minimum, uint maximum) {
            resets.append({minimum, maximum});
        });
        connect(wizard(), &CInstallerWizard::progress, this, [this](uint value) {
            values.append(value);
            // Only the current page acts on progress.
            if (wizard()->page(wizard()->currentId()) == this)
                valuesWhileCurrent.append(value);
        });
        connect(wizard(), &CInstallerWizard::finish, this, [this] { ++finished; });
    }

    QList<int> extraItems;
    int retranslations = 0;
    QList<QPair<uint, uint>> resets;
    QList<uint> values;
    QList<uint> valuesWhileCurrent;
    int finished = 0;

private:
    void record(const QString &what)
    {
        if (m_log)
            m_log->append(QStringLiteral("%1 %2").arg(what).arg(m_id));
    }

    int m_id;
    QStringList *m_log;
    QLabel *m_label = nullptr;
};

// Stands in for the main window: the wizard's parent, which sees the keys.
class Host : public QWidget
{
    Q_OBJECT
public:
    Host()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        wizard = new CInstallerWizard(this);
        wizard->initUi(QString());
        layout->addWidget(wizard);
        resize(553, 382);
    }

    CInstallerWizard *wizard = nullptr;
    // Keys that went on to the window.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};
