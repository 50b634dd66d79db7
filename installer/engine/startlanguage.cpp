/*
 * Installs a translator for the language the command line names, ahead of the run's own language.
 * Apply reads the catalogue bytes into m_catalogue, loads the translator from them, installs it
 * and, for a right-to-left language, sets that layout. Withdraw removes the translator, and the
 * destructor calls it.
 */
#include "startlanguage.h"

#include "installerutils.h"
#include "payloadarchive.h"

#include "config/installationsettings.h"
#include "config/sharedconstants.h"
#include "config/trace.h"
#include "platform/gate/confined.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <limits>

namespace {

// The most a catalogue read into memory may hold, as for the window's.
constexpr qint64 kMaxCatalogueBytes = 4 * 1024 * 1024;
// The catalogue's size is passed to QTranslator::load as an int, so the bound must fit in one.
static_assert(kMaxCatalogueBytes <= std::numeric_limits<int>::max());

} // namespace

CStartLanguage::CStartLanguage(QObject *parent)
    : QObject(parent)
{
}

CStartLanguage::~CStartLanguage()
{
    Withdraw();
}

QByteArray CStartLanguage::ReadCatalogue(uint language, const QString &programFile, const QString &programFolder)
{
    CInstallerUtils utils;
    const QString code = utils.GetLanguageCode(language);
    if (code.isEmpty())
        return QByteArray();
    const QString name = LANGUAGE_FILE_PREFIX + code + QStringLiteral(".qm");
    QByteArray data;
    if (PackerReadEntryOf(programFile, QStringLiteral("Installer/Language/") + name, kMaxCatalogueBytes, &data))
        return data;
    // A program without a payload runs from an unpacked folder: a plain
    // file there, within the bound, read without waiting on anything else.
    data.clear();
    if (!programFolder.isEmpty()
        && platform::confined::readFile(programFolder + QStringLiteral("/Installer/Language/") + name, &data,
                                        kMaxCatalogueBytes))
        return data;
    return QByteArray();
}

bool CStartLanguage::Apply(const QStringList &arguments)
{
    // The file that runs, whatever stands at its name.
    return Apply(arguments, QStringLiteral("/proc/self/exe"), QCoreApplication::applicationDirPath());
}

bool CStartLanguage::Apply(const QStringList &arguments, const QString &programFile, const QString &programFolder)
{
    const int language = CInstallationSettings::StartLanguage(arguments);
    // A negative value means the arguments name no language; an applied catalogue is never
    // replaced, so a second call returns false and keeps the first.
    if (language < 0 || m_applied)
        return false;
    m_catalogue = ReadCatalogue(uint(language), programFile, programFolder);
    // QTranslator reads these bytes in place without copying them, so m_catalogue must stay
    // unchanged while the translator is installed.
    if (m_catalogue.isEmpty()
        || !m_translator.load(reinterpret_cast<const uchar *>(m_catalogue.constData()), int(m_catalogue.size()))) {
        TraceLine(QStringLiteral("CStartLanguage::Apply() no catalogue for language %1").arg(language));
        m_catalogue.clear();
        return false;
    }
    QCoreApplication::installTranslator(&m_translator);
    if (CInstallerUtils::IsRightToLeftLanguage(quint32(language)))
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    m_applied = true;
    return true;
}

void CStartLanguage::Withdraw()
{
    if (!m_applied)
        return;
    m_applied = false;
    QCoreApplication::removeTranslator(&m_translator);
}
