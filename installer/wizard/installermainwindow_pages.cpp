// The wizard's contents by operation type (steps, page titles, the silent
// start of an operation), the maintenance choice, and the run's language.

#include "installermainwindow.h"

#include "installerwizard.h"
#include "installerwizardpage.h"

#include "platform/session.h"

#include <QApplication>
#include <QTranslator>

namespace {

// Right-to-left languages: Arabic and Hebrew.
constexpr uint LanguageArabic = 1025;
constexpr uint LanguageHebrew = 1037;
// Page ids the window titles.
constexpr int PageIdLimit = 10;

} // namespace

void CInstallerMainWindow::createPages(CInstallationController::operationType type)
{
    switch (type) {
    case CInstallationController::OPERATION_MAINTENANCE:
        createMaintenancePages();
        break;
    case CInstallationController::OPERATION_UNINSTALL:
        createUninstallPages();
        break;
    case CInstallationController::OPERATION_INSTALL:
        createInstallPages();
        break;
    case CInstallationController::OPERATION_REPAIR:
        // Never reported by the controller: a repair is chosen on the
        // maintenance page. A fully silent run repairs; otherwise the
        // wizard stays empty until a page asks for the repair.
        if (pageFlags.silent && !m_ending && m_controller)
            m_controller->StartOperation(CInstallationController::OPERATION_REPAIR);
        break;
    default:
        break;
    }
}

void CInstallerMainWindow::createMaintenancePages()
{
    // A fully silent maintenance run removes the suite.
    if (pageFlags.silent) {
        if (!m_ending && m_controller)
            m_controller->StartOperation(CInstallationController::OPERATION_UNINSTALL);
        return;
    }
    m_wizard->setStepCount(3);
    setSteps({QStringLiteral(QT_TR_NOOP("Get started")), QStringLiteral(QT_TR_NOOP("Repair/Uninstall")),
              QStringLiteral(QT_TR_NOOP("Finish"))});
}

void CInstallerMainWindow::createUninstallPages()
{
    if (pageFlags.silent) {
        if (!m_ending && m_controller)
            m_controller->StartOperation(CInstallationController::OPERATION_UNINSTALL);
        return;
    }
    m_wizard->setStepCount(3);
    setSteps({QStringLiteral(QT_TR_NOOP("Start uninstallation")), QStringLiteral(QT_TR_NOOP("Uninstall %1")),
              QStringLiteral(QT_TR_NOOP("Complete uninstallation"))});
}

void CInstallerMainWindow::createInstallPages()
{
    QMap<uint, QString> languages;
    uint defaultLanguage = uint(-1);
    uint cmdLineLanguage = uint(-1);
    m_controller->GetLanguages(languages, defaultLanguage, cmdLineLanguage);
    const uint language = cmdLineLanguage != uint(-1) ? cmdLineLanguage : defaultLanguage;
    // Without a language page the run takes the language to use at once.
    setLanguage(language);

    if (pageFlags.silent) {
        if (!m_ending)
            m_controller->StartOperation(CInstallationController::OPERATION_INSTALL);
        return;
    }

    QStringList steps;
    if (pageFlags.W || m_controller->IsStartedByUpdater())
        steps << QStringLiteral(QT_TR_NOOP("Get started"));
    if (pageFlags.L)
        steps << QStringLiteral(QT_TR_NOOP("Accept agreement"));
    if (pageFlags.P)
        steps << QStringLiteral(QT_TR_NOOP("Install"));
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

void CInstallerMainWindow::chooseMaintenance(int type, const char *middleStep)
{
    if (!m_wizard)
        return;
    m_operationType = type;
    m_wizard->setOperType(type);
    m_wizard->setStepCount(3);
    m_wizard->setStartId(PAGE_MAINTENANCE);
    setSteps({QStringLiteral(QT_TR_NOOP("Get started")), QLatin1String(middleStep),
              QStringLiteral(QT_TR_NOOP("Finish"))});
    if (m_wizard->page(PAGE_PROGRESS) && m_wizard->page(PAGE_COMPLETE)) {
        const QString title = type == CInstallationController::OPERATION_REPAIR
            ? tr("Repair %1", "%1 = Name of the product").arg(productName())
            : tr("Uninstall %1", "%1 = Name of the product").arg(productName());
        m_wizard->page(PAGE_PROGRESS)->setTitle(title);
        m_wizard->page(PAGE_COMPLETE)->setTitle(title);
    }
    m_wizard->nextClicked();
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
            return tr("Complete uninstallation", "Complete as a verb");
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

void CInstallerMainWindow::setLanguage(uint language)
{
    if (m_controller)
        m_controller->setLanguage(language);
    if (language == m_language)
        return;
    m_language = language;
    QCoreApplication::removeTranslator(m_translator);
    if (m_controller) {
        QString folder, fileName;
        m_controller->GetLanguageFile(folder, fileName);
        if (!m_translator->load(fileName, folder))
            platform::session()->OutputDebugString(
                QStringLiteral("CInstallerMainWindow::setLanguage() failed to load %1 from %2\n")
                    .arg(fileName, folder));
    }
    // Installed also when empty: the texts then stay in their source language.
    QCoreApplication::installTranslator(m_translator);

    const bool rightToLeft = language == LanguageArabic || language == LanguageHebrew;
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
