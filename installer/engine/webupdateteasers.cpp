#include "webupdatecore.h"

#include "cachelayout.h"
#include "enginetypes.h"
#include "webupdatecore_p.h"

#include "config/installationsettings.h"
#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/gate/confined.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

#include <sys/stat.h>

// The teasers: Teasers.icf from the web (and the files it names), or the
// local one.

namespace {

struct teaserFile_t
{
    QUrl url;
    QString localPath;
};

const QString kTeaserList = QStringLiteral("Teasers.icf");

namespace confined = platform::confined;

// The bytes of the files in folder, as they stand, not counting the one
// named except.
qint64 FolderBytes(const QString &folder, const QString &except)
{
    qint64 total = 0;
    QList<confined::Entry> entries;
    confined::list(folder, &entries);
    for (const confined::Entry &entry : std::as_const(entries)) {
        if (entry.isFile() && entry.name != except)
            total += entry.size;
    }
    return total;
}

// A teaser list of the given teasers, as a teaser file stores it.
QByteArray TeaserListBytes(const QList<teaserInfo_t> &teasers)
{
    QString text;
    int number = 0;
    for (const teaserInfo_t &teaser : teasers) {
        text += QStringLiteral("[TEASER%1]\r\n").arg(++number);
        const QPair<const char *, QString> keys[] = {{"PictureFile", teaser.pictureFile},
                                                     {"PictureFileRTL", teaser.pictureFileRtl},
                                                     {"TextFile", teaser.textFile},
                                                     {"FontFile", teaser.fontFile},
                                                     {"FontSize", teaser.fontSize}};
        for (const auto &key : keys) {
            if (!key.second.isEmpty())
                text += QLatin1String(key.first) + QLatin1Char('=') + key.second + QStringLiteral("\r\n");
        }
    }
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : std::as_const(text)) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

QByteArray CWebUpdateCore::LimitTeaserList(const QByteArray &bytes, uint maxTeasers, uint *count)
{
    // What the list would add, read on its own first.
    CInstallationSettings scratch;
    scratch.ExtractTeaserFile(bytes.constData(), bytes.size());
    const uint teasers = scratch.GetNumberOfTeasers();
    if (count)
        *count = teasers;
    if (teasers <= maxTeasers)
        return bytes;
    QList<teaserInfo_t> kept;
    for (uint i = 0; i < maxTeasers; ++i) {
        teaserInfo_t teaser;
        if (scratch.GetTeaser(i, teaser))
            kept.append(teaser);
    }
    return TeaserListBytes(kept);
}

void CWebUpdateCore::TakeTeaserList(const QByteArray &bytes)
{
    CInstallationSettings *settings = m_settings;
    if (!settings)
        return;
    uint count = 0;
    const QByteArray list = LimitTeaserList(bytes, kMaxTeasers, &count);
    if (count > kMaxTeasers)
        TraceLine(QStringLiteral("CWebUpdateCore::_DownloadTeasers() takes the first %1 of %2 teasers")
                      .arg(kMaxTeasers)
                      .arg(count));
    settings->ExtractTeaserFile(list.constData(), list.size());
}

void CWebUpdateCore::PruneTeaserFolder(const QString &folder)
{
    CInstallationSettings *settings = m_settings;
    if (!settings)
        return;
    QSet<QString> named{kTeaserList};
    const uint count = settings->GetNumberOfTeasers();
    for (uint i = 0; i < count; ++i) {
        teaserInfo_t teaser;
        if (!settings->GetTeaser(i, teaser))
            break;
        named << teaser.pictureFile << teaser.pictureFileRtl << teaser.textFile << teaser.fontFile;
    }
    // Files and links go (a link itself, never what it points to); a
    // folder stays.
    QList<confined::Entry> entries;
    confined::list(folder, &entries);
    for (const confined::Entry &entry : std::as_const(entries)) {
        if (entry.isFolder() || named.contains(entry.name))
            continue;
        if (confined::removeFile(folder + entry.name))
            TraceLine(QStringLiteral("CWebUpdateCore::_DownloadTeasers() removed a file no teaser names: ")
                      + entry.name);
    }
}

QString CWebUpdateCore::TeaserFolder() const
{
    const QString folder = InstallerFolder(m_unpackFolder, kTeasersFolder);
    // Nothing is made when a folder on the way leads out of the drive.
    if (!confined::makeFolders(folder))
        TraceLine(QStringLiteral("CWebUpdateCore::TeaserFolder() cannot make ") + folder);
    return folder;
}

void CWebUpdateCore::_DownloadTeasers()
{
    CTraceScope trace(QStringLiteral("CWebUpdateCore::_DownloadTeasers()"));
    CInstallationSettings *settings = m_settings;
    if (!settings)
        return;
    const QString folder = TeaserFolder();
    const QString configPath = folder + kTeaserList;
    QString enabled, timeout, installerUrl;
    settings->GetWebUpdateSettings(enabled, timeout, installerUrl);

    bool result = false;
    if (enabled == QLatin1String("1")) {
        WebUpdateDebug(QStringLiteral(
            "CWebUpdateCore::_DownloadTeasers() Web Update enabled in settings -> read teasers from web."));
        bool fromWeb = false;
        try {
            const QString url = settings->GetTeaserConfigUrl();
            if (!url.isEmpty())
                fromWeb = DownloadTeaserFile(QUrl(url), configPath, true);
            if (fromWeb && settings->GetNumberOfTeasers() > 0) {
                // The files lie beside the list on the server.
                const QUrl base(url);
                QList<teaserFile_t> files;
                const uint count = settings->GetNumberOfTeasers();
                for (uint i = 0; i < count; ++i) {
                    teaserInfo_t teaser;
                    if (!settings->GetTeaser(i, teaser))
                        break;
                    for (const QString &name : {teaser.pictureFile, teaser.pictureFileRtl, teaser.textFile,
                                                teaser.fontFile}) {
                        if (name.isEmpty())
                            continue;
                        if (!IsSinglePathComponent(name)) {
                            TraceLine(QStringLiteral("CWebUpdateCore::_DownloadTeasers() refused the teaser file name: ")
                                      + name);
                            continue;
                        }
                        const QUrl relative = QUrl::fromEncoded(QUrl::toPercentEncoding(name));
                        files.append({base.resolved(relative), folder + name});
                    }
                }
                // Files of earlier lists make room for this one's.
                PruneTeaserFolder(folder);
                m_teaserFolderFull = false;
                for (const teaserFile_t &file : std::as_const(files)) {
                    if (IsTeaserCancelled() || m_stopping || m_teaserFolderFull)
                        break;
                    // A plain file that is there stays; anything else at its
                    // name is replaced.
                    if (confined::isFile(file.localPath))
                        continue;
                    // A file that does not come leaves its picture or text
                    // empty; the list itself is there.
                    DownloadTeaserFile(file.url, file.localPath, false);
                }
            }
        } catch (...) {
            WebUpdateDebug(QStringLiteral("CWebUpdateCore::_DownloadTeasers() Exception catched during internet access!"));
        }
        // The local list stands in only for a web list that did not come,
        // so that no list is read twice.
        result = fromWeb || readLocalTeasers(configPath);
    } else {
        WebUpdateDebug(QStringLiteral(
            "CWebUpdateCore::_DownloadTeasers() Web Update disabled in settings -> read local file teasers"));
        result = readLocalTeasers(configPath);
    }
    trace.SetResult(qint64(result));
    emit downloadTeasers(result);
}

void CWebUpdateCore::_UpdateTeaserInfo()
{
    CTraceScope trace(QStringLiteral("CWebUpdateCore::_UpdateTeaserInfo()"));
    const bool result = readLocalTeasers(TeaserFolder() + kTeaserList);
    trace.SetResult(qint64(result));
    emit downloadTeasers(result);
}

bool CWebUpdateCore::DownloadTeaserFile(const QUrl &url, const QString &localPath, bool parse)
{
    quint32 flags = 0;
    platform::Internet *net = platform::internet();
    if (!net->InternetGetConnectedState(&flags)) {
        WebUpdateDebug(QStringLiteral("InternetOpenUrl() failed, ec: ") + QString::number(net->GetLastError()));
        return false;
    }
    const QString name = QFileInfo(localPath).fileName();
    CWebRequest request(&m_requests, GROUP_TEASERS);
    QByteArray body;
    const CWebRequest::result_t result =
        request.Fetch(url, kMaxSmallFileBytes, body, QDeadlineTimer(m_limits.requestMs));
    if (result != CWebRequest::RESULT_OK && request.TimedOut())
        WebUpdateDebug(QStringLiteral("CWebUpdateCore::DownloadTeaserFile() the request's time ran out: ")
                       + url.toDisplayString());
    if (result == CWebRequest::RESULT_OPEN_FAILED)
        return false;
    if (result != CWebRequest::RESULT_OK) {
        WebUpdateDebug(QStringLiteral("InternetReadFile() failed, ec: ") + QString::number(request.LastError())
                       + QStringLiteral(", status: ") + QString::number(request.Status()) + QStringLiteral(", url: ")
                       + url.toDisplayString());
        return false;
    }
    // The teaser folder stays within its size, whatever the lists name.
    if (!parse && FolderBytes(QFileInfo(localPath).absolutePath(), name) + body.size() > kMaxTeaserFolderBytes) {
        TraceLine(QStringLiteral("CWebUpdateCore::DownloadTeaserFile() the teaser folder is full, refused: ") + name);
        m_teaserFolderFull = true;
        return false;
    }
    // A new file replaces what stands at the local name in one step, a
    // link itself, never what it points to; the cached setup shows it on
    // its pages in later runs, so it is on the disk before its name.
    if (!confined::writeFile(localPath, body, 0644, confined::Keep::Durable)) {
        WebUpdateDebug(QStringLiteral("WriteFile() failed, ec: ") + QString::number(errno));
        return false;
    }
    if (parse)
        TakeTeaserList(body);
    return true;
}

bool CWebUpdateCore::readLocalTeasers(const QString &path)
{
    // Only a plain file is read, and nothing in its place (a fifo, a
    // device) makes the read wait.
    // No list there (a check unpacks none) is no error: there are no
    // teasers to show.
    QByteArray bytes;
    if (!confined::readFile(path, &bytes, kMaxSmallFileBytes)) {
        const int error = errno;
        if (error == EFBIG)
            RefuseTooLargeFile(path, kMaxSmallFileBytes,
                               QCoreApplication::translate("CWebUpdateCore", "a teaser list"));
        else if (error != ENOENT)
            WebUpdateDebug(QStringLiteral("CWebUpdateCore::readLocalTeasers() the teaser list %1 cannot be read: %2")
                               .arg(path, qt_error_string(error)));
        return false;
    }
    TakeTeaserList(bytes);
    return true;
}
