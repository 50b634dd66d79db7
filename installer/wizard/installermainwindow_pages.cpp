// The wizard's contents by operation type (steps, page titles, the silent
// start of an operation), the maintenance choice, and the run's language.

#include "installermainwindow.h"

#include "completepage.h"
#include "downloadpage.h"
#include "installerwizard.h"
#include "installerwizardpage.h"
#include "languagepage.h"
#include "licensepage.h"
#include "maintenancepage.h"
#include "progresspage.h"
#include "welcomepage.h"

#include "config/trace.h"
#include "engine/enginetypes.h"
#include "engine/installerutils.h"
#include "platform/gate/confined.h"
#include "platform/session/session.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMargins>
#include <QTranslator>

#include <cerrno>
#include <limits>

namespace {

// What the controller proposes when the installed suite has no installed
// language stored (or a forced removal finds no suite).
constexpr uint NoLanguage = 0xFFFFFFFFu;
// Page ids the window titles.
constexpr int PageIdLimit = 10;

// The most a translation catalogue may hold: the installer's texts in one
// language take some tens of kilobytes, the toolkit's largest catalogues a
// few hundred. A larger one is refused unread, and its size always fits
// the toolkit's int.
constexpr qint64 kMaxCatalogueBytes = 4 * 1024 * 1024;
static_assert(kMaxCatalogueBytes <= std::numeric_limits<int>::max());

// The toolkit's locale of each language the installer knows, by Windows
// language identifier (1052 is Filipino here).
struct ToolkitLocale
{
    uint language;
    const char *name;
};
const ToolkitLocale ToolkitLocales[] = {
    {1025, "ar_SA"}, {1028, "zh_TW"}, {1029, "cs_CZ"}, {1030, "da_DK"}, {1031, "de_DE"}, {1032, "el_GR"},
    {1033, "en_US"}, {1034, "es_ES"}, {1035, "fi_FI"}, {1036, "fr_FR"}, {1037, "he_IL"}, {1038, "hu_HU"},
    {1040, "it_IT"}, {1041, "ja_JP"}, {1042, "ko_KR"}, {1043, "nl_NL"}, {1044, "nb_NO"}, {1045, "pl_PL"},
    {1046, "pt_BR"}, {1048, "ro_RO"}, {1049, "ru_RU"}, {1050, "hr_HR"}, {1051, "sk_SK"}, {1052, "fil_PH"},
    {1053, "sv_SE"}, {1054, "th_TH"}, {1055, "tr_TR"}, {1057, "id_ID"}, {1058, "uk_UA"}, {1060, "sl_SI"},
    {1061, "et_EE"}, {1062, "lv_LV"}, {1063, "lt_LT"}, {1066, "vi_VN"}, {1081, "hi_IN"}, {1086, "ms_MY"},
    {2052, "zh_CN"}, {2057, "en_GB"}, {2058, "es_MX"}, {2070, "pt_PT"}, {3076, "zh_HK"}, {3084, "fr_CA"},
};

// The locale whose toolkit catalogue belongs to a language; the toolkit's
// own English (the "C" locale) for a language it does not know.
QLocale toolkitLocale(uint language)
{
    for (const ToolkitLocale &entry : ToolkitLocales) {
        if (entry.language == language)
            return QLocale(QString::fromLatin1(entry.name));
    }
    return QLocale::c();
}

// Contents margins of the pages (left, top, right, bottom).
const QMargins PageMargins(25, 0, 25, 25);
const QMargins LicenseMargins(25, 0, 25, 0);
const QMargins ProgressMargins(25, 0, 25, 15);

} // namespace

void CInstallerMainWindow::addPage(int id, CInstallerWizardPage *page, const QMargins &margins)
{
    page->setTitle(pageTitle(id));
    m_wizard->setPage(id, page);
    page->setContentsMargins(margins);
}

bool CInstallerMainWindow::isWelcomePageCurrent() const
{
    return m_wizard && m_wizard->currentId() == PAGE_WELCOME && m_wizard->page(PAGE_WELCOME);
}

void CInstallerMainWindow::createPages(CInstallationController::operationType type)
{
    switch (type) {
    case CInstallationController::OPERATION_MAINTENANCE:
        createMaintenancePages(true);
        break;
    case CInstallationController::OPERATION_UNINSTALL:
        createMaintenancePages(false);
        break;
    case CInstallationController::OPERATION_INSTALL:
        createInstallPages();
        break;
    case CInstallationController::OPERATION_REPAIR:
        // Never reported by the controller: a repair is chosen on the
        // maintenance page. A fully silent run repairs; otherwise the
        // maintenance page offers the choice.
        if (pageFlags.silent) {
            if (!m_ending && m_controller)
                beginOperation(CInstallationController::OPERATION_REPAIR);
        } else {
            createMaintenancePages(true);
        }
        break;
    default:
        break;
    }
}

void CInstallerMainWindow::createMaintenancePages(bool repairOffered)
{
    // A fully silent run on the installed suite removes it, and so does a
    // fully silent forced removal.
    if (pageFlags.silent) {
        if (!m_ending && m_controller)
            beginOperation(CInstallationController::OPERATION_UNINSTALL);
        return;
    }
    m_wizard->setStepCount(3);
    if (repairOffered)
        setSteps(maintenanceSteps());
    else
        setSteps({QStringLiteral(QT_TR_NOOP("Start uninstallation")), QStringLiteral(QT_TR_NOOP("Uninstall %1")),
                  QStringLiteral(QT_TR_NOOP("Complete uninstallation"))});
    auto *maintenance = new CMaintenancePage(repairOffered, m_wizard, true, 0, false);
    addPage(PAGE_MAINTENANCE, maintenance, PageMargins);
    connect(maintenance, &CMaintenancePage::repairSelected, this, &CInstallerMainWindow::initRepair);
    connect(maintenance, &CMaintenancePage::uninstallSelected, this, &CInstallerMainWindow::initUninstall);
    // A maintenance run's pages 7 and 8 come with the choice
    // (chooseMaintenance); a forced removal has them from the start.
    if (!repairOffered) {
        addPage(PAGE_PROGRESS, new CProgressPage(false, m_wizard, true, 1, !pageFlags.P), ProgressMargins);
        addPage(PAGE_COMPLETE, new CCompletePage(m_wizard, true, 2, false, false), PageMargins);
    }
}

void CInstallerMainWindow::createInstallPages()
{
    QMap<uint, QString> languages;
    uint defaultLanguage = uint(-1);
    uint cmdLineLanguage = uint(-1);
    m_controller->GetLanguages(languages, defaultLanguage, cmdLineLanguage);
    const uint language = cmdLineLanguage != uint(-1) ? cmdLineLanguage : defaultLanguage;

    if (!pageFlags.G || languages.size() <= 1) {
        // Without a language page the run takes the language to use at once.
        setLanguage(language);
    } else {
        if (language != uint(-1))
            setLanguage(language);
        auto *languagePage = new CLanguagePage(m_wizard, false, -1, false);
        addPage(PAGE_LANGUAGE, languagePage, PageMargins);
        QMap<int, QString> offered;
        for (auto it = languages.cbegin(); it != languages.cend(); ++it)
            offered.insert(int(it.key()), it.value());
        languagePage->setLanguages(offered, int(language));
        connect(languagePage, &CLanguagePage::languageChanged, this, &CInstallerMainWindow::setLanguage);
    }

    if (pageFlags.silent) {
        if (!m_ending)
            beginOperation(CInstallationController::OPERATION_INSTALL);
        return;
    }

    const bool startedByUpdater = m_controller->IsStartedByUpdater();
    QStringList steps;
    int step = 0;
    auto *welcome = new CWelcomePage(m_wizard, true, step, !pageFlags.W);
    addPage(PAGE_WELCOME, welcome, PageMargins);
    if (pageFlags.W || startedByUpdater) {
        steps << QStringLiteral(QT_TR_NOOP("Get started"));
        ++step;
    }
    // Whether the check could be made at all, told before its result.
    connect(m_controller, &CInstallationController::wuFound, welcome,
            [this, welcome](bool updateFound) {
                welcome->setCheckFailed(!updateFound && m_controller->IsWebUpdateCheckFailed());
            });
    connect(m_controller, &CInstallationController::wuFound, welcome, &CWelcomePage::wuResult);

    if (m_controller->IsWebUpdateEnabled()) {
        auto *downloadPage = new CDownloadPage(m_wizard, true, welcome->stepIndex(), !pageFlags.W);
        addPage(PAGE_DOWNLOAD, downloadPage, PageMargins);
        connect(m_controller, &CInstallationController::wuProgress, downloadPage, &CDownloadPage::wuProgress);
        connect(m_controller, &CInstallationController::wuFinished, downloadPage, &CDownloadPage::wuFinished);
        connect(m_controller, &CInstallationController::wuEstimatedTimeLeft, downloadPage,
                &CDownloadPage::wuEstimatedTimeLeft);
        connect(m_controller, &CInstallationController::fullWebUpdateDownloaded, downloadPage,
                &CDownloadPage::wuFinishedForFullPackage);
    }

    QString eulaFolder, eulaPrefix, eulaFormat;
    m_controller->GetEulaFileInfo(eulaFolder, eulaPrefix, eulaFormat);
    addPage(PAGE_LICENSE, new CLicensePage(m_wizard, true, step, !pageFlags.L, eulaFolder, eulaPrefix, eulaFormat),
            LicenseMargins);
    if (pageFlags.L) {
        steps << QStringLiteral(QT_TR_NOOP("Accept agreement"));
        ++step;
    }

    auto *progress = new CProgressPage(true, m_wizard, true, step, !pageFlags.P);
    addPage(PAGE_PROGRESS, progress, ProgressMargins);
    if (pageFlags.P) {
        steps << QStringLiteral(QT_TR_NOOP("Install"));
        ++step;
        qRegisterMetaType<teaserUiInfo_t *>("teaserUiInfo_t*");
        qRegisterMetaType<QVector<teaserUiInfo_t *>>("QVector<teaserUiInfo_t*>");
        connect(m_controller, &CInstallationController::teasersReady, progress, &CProgressPage::setTeaserInfo);
        connect(this, &CInstallerMainWindow::cancelOngoingOperation, progress, &CProgressPage::cancelClicked);
    }

    addPage(PAGE_COMPLETE, new CCompletePage(m_wizard, true, step, !pageFlags.F, startedByUpdater), PageMargins);
    if (pageFlags.F)
        steps << QStringLiteral(QT_TR_NOOP("Finish"));

    m_wizard->setStepCount(int(steps.size()));
    setSteps(steps);
}

void CInstallerMainWindow::initRepair()
{
    chooseMaintenance(CInstallationController::OPERATION_REPAIR, QT_TR_NOOP("Repair"));
}

void CInstallerMainWindow::initUninstall()
{
    chooseMaintenance(CInstallationController::OPERATION_UNINSTALL, QT_TR_NOOP("Uninstall"));
}

void CInstallerMainWindow::chooseMaintenance(CInstallationController::operationType type, const char *middleStep)
{
    if (!m_wizard)
        return;
    m_operationType = type;
    m_wizard->setOperType(type);
    m_wizard->setStepCount(3);
    m_wizard->setStartId(PAGE_MAINTENANCE);
    setSteps({QStringLiteral(QT_TR_NOOP("Get started")), QLatin1String(middleStep),
              QStringLiteral(QT_TR_NOOP("Finish"))});
    if (!m_wizard->page(PAGE_PROGRESS) && !m_wizard->page(PAGE_COMPLETE)) {
        // The choice decides the operation: its progress is always shown.
        addPage(PAGE_PROGRESS, new CProgressPage(false, m_wizard, true, 1, false), ProgressMargins);
        addPage(PAGE_COMPLETE, new CCompletePage(m_wizard, true, 2, false, false), PageMargins);
    }
    if (m_wizard->page(PAGE_PROGRESS) && m_wizard->page(PAGE_COMPLETE)) {
        const QString title = type == CInstallationController::OPERATION_REPAIR
            ? tr("Repair %1", "%1 = Name of the product").arg(productName())
            : tr("Uninstall %1", "%1 = Name of the product").arg(productName());
        m_wizard->page(PAGE_PROGRESS)->setTitle(title);
        m_wizard->page(PAGE_COMPLETE)->setTitle(title);
    }
    m_wizard->nextClicked();
}

QStringList CInstallerMainWindow::maintenanceSteps()
{
    return {QStringLiteral(QT_TR_NOOP("Get started")), QStringLiteral(QT_TR_NOOP("Repair/Uninstall")),
            QStringLiteral(QT_TR_NOOP("Finish"))};
}

void CInstallerMainWindow::maintenanceStepsOnItsPage(int currentId)
{
    const auto *maintenance =
        qobject_cast<const CMaintenancePage *>(m_wizard ? m_wizard->page(PAGE_MAINTENANCE) : nullptr);
    if (currentId != PAGE_MAINTENANCE || !maintenance || !maintenance->repairOffered())
        return;
    if (m_steps != maintenanceSteps())
        setSteps(maintenanceSteps());
}

void CInstallerMainWindow::setSteps(const QStringList &sources)
{
    m_steps = sources;
    QStringList translated;
    for (const QString &source : sources)
        translated << translateWithProductName(source);
    if (m_wizard)
        m_wizard->setSteps(translated);
}

QString CInstallerMainWindow::productName() const
{
    return tr("Corvane Marl Suite");
}

QString CInstallerMainWindow::translateWithProductName(const QString &source) const
{
    const QString product = productName();
    QString lookup = source;
    if (source.contains(product))
        lookup.replace(product, QStringLiteral("%1"));
    QString translated = QCoreApplication::translate("CInstallerMainWindow", lookup.toUtf8().constData());
    // A step such as "Uninstall %1" names the product too.
    if (translated.contains(QLatin1String("%1")))
        translated = translated.arg(product);
    return translated;
}

QString CInstallerMainWindow::pageTitle(int pageId) const
{
    switch (m_operationType) {
    case CInstallationController::OPERATION_MAINTENANCE:
        return pageId == PAGE_MAINTENANCE ? tr("Maintenance") : QString();
    case CInstallationController::OPERATION_INSTALL:
        if (m_controller && m_controller->IsStartedByUpdater())
            return tr("Update Corvane Marl Suite");
        return tr("Install %1", "%1 = Name of the product").arg(productName());
    case CInstallationController::OPERATION_UNINSTALL:
        switch (pageId) {
        case PAGE_MAINTENANCE:
            return tr("Start uninstallation");
        case PAGE_PROGRESS:
            return tr("Uninstall %1", "%1 = Name of the product").arg(productName());
        case PAGE_COMPLETE:
            return tr("Complete uninstallation", "Complete as a verb");
        default:
            return QString();
        }
    case CInstallationController::OPERATION_REPAIR:
        switch (pageId) {
        case PAGE_MAINTENANCE:
            return tr("Maintenance");
        case PAGE_PROGRESS:
            return tr("Repair Corvane Marl Suite");
        case PAGE_COMPLETE:
            // Titled as the repair it completes, as the choice titled it.
            return tr("Repair %1", "%1 = Name of the product").arg(productName());
        default:
            return QString();
        }
    default:
        return QString();
    }
}

void CInstallerMainWindow::retranslateUi()
{
    if (!m_wizard)
        return;
    QStringList translated;
    for (const QString &source : std::as_const(m_steps))
        translated << translateWithProductName(source);
    m_wizard->setSteps(translated);
    for (int id = 0; id < PageIdLimit; ++id) {
        if (CInstallerWizardPage *page = m_wizard->page(id))
            page->setTitle(pageTitle(id));
    }
}

bool CInstallerMainWindow::loadCatalogue(const QString &folder, const QString &fileName)
{
    // The catalogue lies in the unpack cache: it is read through the file
    // gate, only when it is a plain file and within its bound, and nothing
    // in its place makes the read wait. The name with ".qm" first, then as
    // it is.
    for (const QString &name : {fileName + QStringLiteral(".qm"), fileName}) {
        QByteArray data;
        if (fileName.isEmpty())
            continue;
        if (!platform::confined::readFile(folder + name, &data, kMaxCatalogueBytes)) {
            if (errno == EFBIG)
                RefuseTooLargeFile(folder + name, kMaxCatalogueBytes, tr("a catalogue"));
            continue;
        }
        const bool loaded =
            m_translator->load(reinterpret_cast<const uchar *>(data.constData()), int(data.size()), folder);
        // The translator reads the bytes where they lie for as long as it
        // is loaded.
        m_catalogue = std::move(data);
        return loaded;
    }
    return false;
}

void CInstallerMainWindow::setLanguage(uint language)
{
    if (m_controller)
        m_controller->setLanguage(language);
    if (language == m_language)
        return;
    m_language = language;
    QCoreApplication::removeTranslator(m_translator);
    QCoreApplication::removeTranslator(m_toolkitTranslator);
    // The run's locale is the language's: the toolkit's own texts, dates
    // and numbers (the licence page's save dialog) follow it.
    const QLocale locale = toolkitLocale(language);
    QLocale::setDefault(locale);
    // The toolkit's catalogue first: the installer's own is asked before it.
    const QString toolkitFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (m_toolkitTranslator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                  toolkitFolder))
        QCoreApplication::installTranslator(m_toolkitTranslator);
    else
        TraceLine(QStringLiteral("CInstallerMainWindow::setLanguage() no toolkit catalogue for %1 in %2")
                      .arg(language)
                      .arg(toolkitFolder));
    if (m_controller) {
        QString folder, fileName;
        m_controller->GetLanguageFile(folder, fileName);
        if (!loadCatalogue(folder, fileName)) {
            // Without a language code there is no catalogue to name: a run
            // on the installed suite with no installed language stored has
            // no language at all, and an id the installer does not know has
            // no code.
            uint languageId = 0;
            QString code;
            m_controller->GetLanguageCode(languageId, code);
            QString line;
            if (language == NoLanguage)
                line = QStringLiteral("CInstallerMainWindow::setLanguage() no language chosen: the texts stay in "
                                      "their source language\n");
            else if (code.isEmpty())
                line = QStringLiteral("CInstallerMainWindow::setLanguage() language %1 is not one the installer "
                                      "knows: the texts stay in their source language\n")
                           .arg(language);
            else
                line = QStringLiteral("CInstallerMainWindow::setLanguage() failed to load %1 from %2\n")
                           .arg(fileName, folder);
            platform::session()->OutputDebugString(line);
        }
    }
    // Installed also when empty: the texts then stay in their source language.
    QCoreApplication::installTranslator(m_translator);

    const bool rightToLeft = CInstallerUtils::IsRightToLeftLanguage(language);
    if (rightToLeft && QApplication::layoutDirection() == Qt::LeftToRight)
        QApplication::setLayoutDirection(Qt::RightToLeft);
    else if (!rightToLeft && QApplication::layoutDirection() == Qt::RightToLeft)
        QApplication::setLayoutDirection(Qt::LeftToRight);

    if (m_controller && m_wizard) {
        uint languageId = 0;
        QString code;
        m_controller->GetLanguageCode(languageId, code);
        m_wizard->setLanguage(int(languageId), code);
    }
}
