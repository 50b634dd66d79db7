/*
 * Shows a bold label above a list of language display names held in a string list model.
 * setLanguages and retranslate both rebuild the list through refreshList, which turns ids into
 * names, drops repeated names, sorts them and makes the preselected one current. Next is enabled
 * in the page's own button map when a row is current, and directly on the frame when a row is
 * clicked or reached with the keyboard. Leaving the page maps the current row's name back to its
 * id and emits languageChanged.
 */
#include "languagepage.h"

#include "installerwizard.h"

#include "engine/installerutils.h"
#include "widgets/marllistview.h"
#include "widgets/marlstylevalues.h"

#include <QDebug>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kLabelListSpacing = 15;
}

CLanguagePage::CLanguagePage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip)
    : CInstallerWizardPage(wizard, showSteps, stepIndex, skip)
{
    m_label = new QLabel;
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_label->setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.body.bolded"));

    m_listView = new CMarlListView(this);
    m_listView->setViewMode(QListView::ListMode);
    m_listView->setMovement(QListView::Static);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setAlternatingRowColors(true);
    m_listView->setSelectionRectVisible(false);
    m_listView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // Run before any languages are set: the list is filled from an empty map, so no row is current
    // and Next starts disabled in the page's map.
    retranslate();

    auto *layout = newColumn();
    layout->addWidget(m_label);
    layout->addSpacing(kLabelListSpacing);
    layout->addWidget(m_listView);
    setLayout(layout);

    // Only clicks are connected here; keyboard moves are connected once the list has its model.
    connect(m_listView, &QAbstractItemView::clicked, this, &CLanguagePage::updateButtonStates);
}

CLanguagePage::~CLanguagePage() = default;

void CLanguagePage::setLanguages(const QMap<int, QString> &languages, int selectedLanguage)
{
    m_languages.clear();
    // Stored before refreshList runs, which looks for this id to choose the current row.
    m_selectedLanguage = selectedLanguage;
    m_languages = languages;
    refreshList();
}

void CLanguagePage::retranslate()
{
    m_label->setText(tr("Start by selecting the installation language",
                        "Text on top of the language selection list view."));
    refreshList();
}

void CLanguagePage::refreshList()
{
    QStringList names;
    QString current;
    QMap<int, QString> kept;
    // The frame hands its utility object over when it registers the page.
    std::unique_ptr<CInstallerUtils> own;
    const CInstallerUtils *utils = m_utils;
    // A utility object is made only when there are languages to name; with none the loop never
    // runs and utils may stay null.
    if (!utils && !m_languages.isEmpty()) {
        own = std::make_unique<CInstallerUtils>();
        utils = own.get();
    }
    for (auto it = m_languages.cbegin(); it != m_languages.cend(); ++it) {
        const QString name = utils->GetLanguageName(it.key());
        // QMap walks ids in ascending order, so if ids 7 and 9 give the same name, 7 is kept and 9
        // leaves m_languages; names stay unique, which the name-to-id lookup on leaving relies on.
        if (names.contains(name)) {
            qDebug().noquote() << QStringLiteral("ts file bug: already contains language %1:%2")
                                      .arg(it.key())
                                      .arg(name);
            continue;
        }
        kept.insert(it.key(), name);
        names.append(name);
        // If the preselected id was the one dropped as a repeat, current stays empty and no row is
        // chosen.
        if (it.key() == m_selectedLanguage)
            current = name;
    }
    m_languages = kept;
    // After sorting, row order no longer follows ids, so rows are found again by name.
    names.sort();
    m_model.setStringList(names);
    // setModel gives the view a new selection model, so the connection follows it; the check keeps
    // later refreshes from adding further connections.
    if (m_listView->model() != &m_model) {
        m_listView->setModel(&m_model);
        // Moving through the list with the keyboard chooses as a click does.
        connect(m_listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &index) {
                    if (index.isValid())
                        updateButtonStates(index);
                });
    }
    // An empty current name gives row -1, whose invalid index clears the view's current row.
    const qsizetype row = current.isEmpty() ? -1 : names.indexOf(current);
    const QModelIndex index = m_model.index(int(row), 0);
    m_listView->setCurrentIndex(index);
    if (index.isValid())
        m_listView->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Before the frame applies the page: Next is usable at once when a
    // language is preselected.
    refreshButtonStates();
}

void CLanguagePage::showEvent(QShowEvent *event)
{
    CInstallerWizardPage::showEvent(event);
    refreshButtonStates();
}

void CLanguagePage::refreshButtonStates()
{
    // row() of an invalid index is -1, so Next is enabled in the map exactly when a row is
    // current.
    setButtonEnabled(CMarlWizardButtons::NextButton, m_listView->currentIndex().row() >= 0);
}

void CLanguagePage::pageShown()
{
    m_listView->setFocus(Qt::OtherFocusReason);
}

void CLanguagePage::pageSkipped()
{
}

void CLanguagePage::updateButtonStates(const QModelIndex &index)
{
    Q_UNUSED(index)
    // Only while the page is current: the row belongs to the current page.
    if (wizard() && isCurrentPage())
        wizard()->setButtonEnabled(CMarlWizardButtons::NextButton, true);
}

void CLanguagePage::cleanupPage()
{
    const QModelIndex index = m_listView->currentIndex();
    // Without a chosen row there is no language to change to.
    if (!index.isValid())
        return;
    const QString name = index.data(Qt::DisplayRole).toString();
    // Names are unique after refreshList, so this finds a single id; 0 is returned if no entry has
    // this name.
    const int id = m_languages.key(name, 0);
    m_selectedLanguage = id;
    // Emitted on every leave with a current row, also when the language did not change.
    emit languageChanged(uint(id));
}
