#include "installationcontroller.h"

#include "cachelayout.h"
#include "installationpackagehandler.h"
#include "resourcehandler.h"

#include "config/installationsettings.h"
#include "config/sharedconstants.h"
#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/gate/confined.h"
#include "platform/system/system.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QTextStream>

#include <cerrno>

// Languages, licence texts, the resource list and the teasers.

namespace {

constexpr uint kNoLanguage = 0xFFFFFFFFu;
constexpr quint32 kEnglishUk = 2057;
constexpr quint32 kEnglishUs = 1033;

// The package at the model's main-package index, when there is one.
pkgInfo_t *MainPackage(const CInstallationSettings *settings)
{
    pkgInfo_t *pkg = nullptr;
    if (!settings->GetPackage(settings->GetMainPackageIndex(), pkg))
        return nullptr;
    return pkg;
}

// The product code of the first installed product of the upgrade code.
bool FindInstalledProduct(CInstallationPackageHandler *handler, const QString &upgradeCode, QString &productCode)
{
    QList<installedProductInfo_t> products;
    if (!handler || !handler->GetInstalledProduct(upgradeCode, products) || products.isEmpty())
        return false;
    productCode = products.first().productCode;
    return true;
}

// Teaser texts are UTF-16 or 8-bit files. A byte-order mark chooses the
// Unicode form. Without one the files were written in the system code page
// of the maker's Windows: text that is not valid UTF-8 is read as
// Windows-1252 (Latin-1 where that converter is missing).
QString DecodeTeaserText(const QByteArray &bytes)
{
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom); // drops the byte-order mark
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder codePage("windows-1252");
    if (codePage.isValid())
        return codePage.decode(bytes);
    return QString::fromLatin1(bytes);
}

// The most a teaser's text file may hold: a few lines shown beside a
// picture, and the web update takes no larger teaser file either.
constexpr qint64 kMaxTeaserTextFileBytes = 1024 * 1024;

// Each line: leading decimal digits give the number (none: 0), the rest,
// trimmed, the text; a later line with the same number replaces the text.
void ReadTeaserTexts(const QString &path, QMap<int, QString> &texts)
{
    // Only a plain file is read, and nothing in its place makes it wait;
    // one beyond the bound is refused unread, and its teaser has no texts.
    QByteArray bytes;
    if (!platform::confined::readFile(path, &bytes, kMaxTeaserTextFileBytes)) {
        if (errno == EFBIG)
            RefuseTooLargeFile(path, kMaxTeaserTextFileBytes,
                               QCoreApplication::translate("CInstallationController", "a teaser text file"));
        return;
    }
    QString content = DecodeTeaserText(bytes);
    QTextStream in(&content, QIODevice::ReadOnly);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        int digits = 0;
        while (digits < line.size() && line.at(digits).isDigit() && line.at(digits).unicode() < 128)
            ++digits;
        const int number = line.left(digits).toInt();
        texts.insert(number, line.mid(digits).trimmed());
    }
}

// A teaser file named by the configuration; empty (with a trace line for a
// refused name) when the name is not one plain file name.
QString TeaserFile(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return QString();
    if (!IsSinglePathComponent(name)) {
        TraceLine(QStringLiteral("CInstallationController::downloadTeasers() refused the teaser file name: ") + name);
        return QString();
    }
    return folder + name;
}

// The bounds of teaser pictures, whoever supplied them: the file
// (CResourceHandler::kMaxTeaserPictureFileBytes), its size in pixels, and
// what all pictures of a run may take once decoded.
constexpr qint64 kMaxTeaserPictureFileBytes = CResourceHandler::kMaxTeaserPictureFileBytes;
constexpr int kMaxTeaserPictureSide = 4096;
constexpr qint64 kTeaserPictureBudgetBytes = 64 * 1024 * 1024;
// Qt's own limit for one decoded image, in MiB: a 4096 x 4096 picture
// with four bytes a pixel and some room.
constexpr int kImageAllocationLimitMb = 72;

// The picture, decoded only when its file and its declared size are within
// the bounds and the budget (what remains of it shrinks by the decoded
// bytes); a null picture, with a trace line, otherwise.
QImage TeaserPicture(const QString &folder, const QString &name, qint64 &budget)
{
    const QString path = TeaserFile(folder, name);
    if (path.isEmpty())
        return QImage();
    auto refuse = [&name](const QString &why) {
        TraceLine(QStringLiteral("CInstallationController::downloadTeasers() refused the picture ") + name
                  + QStringLiteral(": ") + why);
        return QImage();
    };
    // Only a plain file is read, and nothing in its place makes it wait.
    QByteArray bytes;
    if (!platform::confined::readFile(path, &bytes, kMaxTeaserPictureFileBytes)) {
        if (errno == EFBIG)
            RefuseTooLargeFile(path, kMaxTeaserPictureFileBytes,
                               QCoreApplication::translate("CInstallationController", "a teaser picture"));
        return QImage();
    }
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    QImageReader::setAllocationLimit(kImageAllocationLimitMb);
    QImageReader reader(&file);
    // The size comes from the header, before anything is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTeaserPictureSide || size.height() > kMaxTeaserPictureSide)
        return refuse(QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height()));
    const qint64 decoded = qint64(size.width()) * size.height() * 4;
    if (decoded > budget)
        return refuse(QStringLiteral("the teaser pictures would take more than %1 bytes").arg(kTeaserPictureBudgetBytes));
    QImage image;
    if (!reader.read(&image) || image.size() != size)
        return refuse(reader.errorString());
    budget -= qMax<qint64>(decoded, image.sizeInBytes());
    return image;
}

} // namespace

void CInstallationController::GetLanguageCode(uint &languageId, QString &code)
{
    languageId = GetLanguage();
    code = m_utils.GetLanguageCode(languageId);
}

void CInstallationController::GetLanguageFile(QString &folder, QString &fileName)
{
    QMutexLocker lock(&m_queueMutex);
    folder = InstallerFolder(m_unpackFolder, kLanguageFolder);
    fileName = LANGUAGE_FILE_PREFIX + m_utils.GetLanguageCode(m_languageId);
}

// The window builds the file name with CInstallerUtils::GetEulaFileName from
// these, as the unpack list does.
void CInstallationController::GetEulaFileInfo(QString &folder, QString &prefix, QString &format)
{
    QMutexLocker lock(&m_queueMutex);
    if (!m_settings)
        return;
    prefix = m_settings->GetEulaFilePrefix();
    format = m_settings->GetEulaFileFormat();
    folder = InstallerFolder(m_unpackFolder, kEulaFolder);
}

bool CInstallationController::GetLanguages(QMap<uint, QString> &languages, uint &defaultLanguage,
                                           uint &cmdLineLanguage)
{
    defaultLanguage = kNoLanguage;
    cmdLineLanguage = kNoLanguage;
    QMutexLocker lock(&m_queueMutex);
    if (!m_settings || m_settings->GetNumberOfLanguages() == 0)
        return false;
    uint index = 0;
    quint32 languageId = 0;
    while (m_settings->GetNextLanguage(index, languageId))
        languages.insert(languageId, QString());
    GetDefaultLanguageID(defaultLanguage);
    int fromCommandLine = -1;
    if (m_settings->GetCmdLineLanguage(fromCommandLine))
        cmdLineLanguage = uint(fromCommandLine);
    return true;
}

void CInstallationController::GetDefaultLanguageID(uint &languageId)
{
    CTraceScope trace(QStringLiteral("CInstallerUI::GetDefaultLanguageID()"));
    CInstallationSettings *settings = m_settings;
    if (!settings) {
        trace.SetResult(qint64(languageId));
        return;
    }
    const pkgInfo_t *mainPackage = MainPackage(settings);
    const quint8 mode = m_startUpMode;

    if (mode & (STARTUP_SAME_VERSION_OTHER_PRODUCT | STARTUP_MAINTENANCE_SWITCH)) {
        if (mainPackage && !mainPackage->productCode.isEmpty()) {
            int installed = -1;
            settings->GetInstalledLanguage(mainPackage->productCode, installed);
            languageId = uint(installed);
        }
    } else if (mode & STARTUP_NEWER_INSTALLED) {
        TraceLine(QStringLiteral(
            "CInstallerUI::GetDefaultLanguageID searching for installed language of a newer version."));
        QString productCode;
        if (mainPackage && FindInstalledProduct(m_packageHandler, mainPackage->upgradeCode, productCode)) {
            int installed = -1;
            settings->GetInstalledLanguage(productCode, installed);
            languageId = uint(installed);
            TraceLine(QStringLiteral("CInstallerUI::GetDefaultLanguageID found product: ") + productCode);
            TraceLine(QStringLiteral("CInstallerUI::GetDefaultLanguageID langId: ") + QString::number(languageId));
        }
    }

    if (!settings->IsLanguageSupported(languageId)) {
        languageId = platform::system()->GetSystemDefaultUILanguage();
        TraceLine(QStringLiteral("::GetSystemDefaultUILanguage returns ") + QString::number(languageId));
        if (!settings->IsLanguageSupported(languageId)) {
            languageId = uint(settings->GetDefaultLanguage());
            if (!settings->IsLanguageSupported(languageId)) {
                languageId = kEnglishUk;
                if (!settings->IsLanguageSupported(languageId)) {
                    languageId = kEnglishUs;
                    if (!settings->IsLanguageSupported(languageId)) {
                        uint index = 0;
                        quint32 first = 0;
                        if (settings->GetNextLanguage(index, first))
                            languageId = first;
                    }
                }
            }
        }
    }
    trace.SetResult(qint64(languageId));
}

void CInstallationController::GetResourceFileList(QStringList &files)
{
    CInstallationSettings *settings = m_settings;
    if (!settings)
        return;
    const QString prefix = settings->GetEulaFilePrefix();
    const QString format = settings->GetEulaFileFormat();
    // Entry names, as the payload stores them.
    const QString languageFolder = InstallerFolder(QString(), kLanguageFolder);
    const QString eulaFolder = InstallerFolder(QString(), kEulaFolder);
    uint index = 0;
    quint32 languageId = 0;
    while (settings->GetNextLanguage(index, languageId)) {
        const QString code = m_utils.GetLanguageCode(languageId);
        files.append(languageFolder + LANGUAGE_FILE_PREFIX + code + QStringLiteral(".qm"));
        // A licence name that is not one file name is left out (traced).
        const QString eula = CInstallerUtils::GetEulaFileName(prefix, code, format);
        if (!eula.isEmpty())
            files.append(eulaFolder + eula);
    }
}

void CInstallationController::GetTeasers(QVector<teaserUiInfo_t *> &teasers)
{
    teasers.clear();
    for (const auto &teaser : m_teasers)
        teasers.append(teaser.get());
}

void CInstallationController::GetTeaserPictures(QList<QImage> &pictures)
{
    // The lock keeps the resource handler alive while it reads.
    QMutexLocker lock(&m_queueMutex);
    if (m_resourceHandler)
        m_resourceHandler->GetTeaserPictures(m_unpackFolder, pictures);
}

void CInstallationController::GetTeaserAnimation(QString &file)
{
    QMutexLocker lock(&m_queueMutex);
    if (m_resourceHandler)
        m_resourceHandler->GetTeaserAnimationFile(m_unpackFolder, file);
}

void CInstallationController::downloadTeasers(bool ok)
{
    if (!ok || !m_teasers.empty())
        return;
    CInstallationSettings *settings = Settings();
    if (!settings)
        return;
    const QString folder = InstallerFolder(GetUnpackFolder(), kTeasersFolder);
    const uint count = settings->GetNumberOfTeasers();
    qint64 budget = kTeaserPictureBudgetBytes;
    for (uint index = 0; index < count; ++index) {
        teaserInfo_t info;
        if (!settings->GetTeaser(index, info))
            break;
        auto teaser = std::make_unique<teaserUiInfo_t>();
        const QString textFile = TeaserFile(folder, info.textFile);
        if (!textFile.isEmpty())
            ReadTeaserTexts(textFile, teaser->texts);
        teaser->picture = TeaserPicture(folder, info.pictureFile, budget);
        teaser->pictureRtl = TeaserPicture(folder, info.pictureFileRtl, budget);
        m_teasers.push_back(std::move(teaser));
    }
    QVector<teaserUiInfo_t *> teasers;
    GetTeasers(teasers);
    Report(&CInstallationController::teasersReady, teasers);
}
