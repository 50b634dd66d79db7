#pragma once

#include "installerwizardpage.h"

#include <QMap>
#include <QModelIndex>
#include <QStringListModel>

class CMarlListView;
class QLabel;

// Page 0 of an install: the offered languages by their display names,
// sorted, with the current one preselected. The choice takes effect when the
// page is left (languageChanged), in either direction.
class CLanguagePage : public CInstallerWizardPage
{
    Q_OBJECT
public:
    CLanguagePage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip);
    ~CLanguagePage() override;

    // The offered language ids (their names are replaced by the display
    // names) and the one to preselect.
    void setLanguages(const QMap<int, QString> &languages, int selectedLanguage);
    QMap<int, QString> languages() const { return m_languages; }
    int selectedLanguage() const { return m_selectedLanguage; }
    CMarlListView *listView() const { return m_listView; }
    QStringList names() const { return m_model.stringList(); }

    void retranslate() override;
    void refreshButtonStates() override;
    void pageShown() override;
    void pageSkipped() override;

signals:
    void languageChanged(uint langId);

public slots:
    void updateButtonStates(const QModelIndex &index);
    void cleanupPage() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Q_DISABLE_COPY(CLanguagePage)
    void refreshList();

    QLabel *m_label = nullptr;
    CMarlListView *m_listView = nullptr;
    QMap<int, QString> m_languages;
    QStringListModel m_model;
    int m_selectedLanguage = -1;
};
