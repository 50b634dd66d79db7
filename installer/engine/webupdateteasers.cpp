#include "webupdatecore.h"

#include "webupdatecore_p.h"

#include "config/installationsettings.h"
#include "config/pathrules.h"
#include "config/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// The teasers: Teasers.icf from the web (and the files it names), or the
// local one.

namespace {

struct teaserFile_t
{
    QUrl url;
    QString localPath;
};

} // namespace

QString CWebUpdateCore::TeaserFolder() const
{
    const QString folder = m_unpackFolder + QStringLiteral("Installer/Teasers/");
    QDir().mkpath(folder);
    return folder;
}

void CWebUpdateCore::_DownloadTeasers()
{
    CTraceScope trace(QStringLiteral("CWebUpdateCore::_DownloadTeasers()"));
    CInstallationSettings *settings = m_settings;
    if (!settings)
        return;
    const QString folder = TeaserFolder();
    const QString configPath = folder + QStringLiteral("Teasers.icf");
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
                for (const teaserFile_t &file : std::as_const(files)) {
                    if (IsCancelled() || m_stopping)
                        break;
                    if (QFileInfo::exists(file.localPath))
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
    const bool result = readLocalTeasers(TeaserFolder() + QStringLiteral("Teasers.icf"));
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
    CWebRequest request(m_internet.load());
    QByteArray body;
    const CWebRequest::result_t result = request.Fetch(url, kMaxSmallFileBytes, body);
    if (result == CWebRequest::RESULT_OPEN_FAILED)
        return false;
    if (result != CWebRequest::RESULT_OK) {
        WebUpdateDebug(QStringLiteral("InternetReadFile() failed, ec: ") + QString::number(request.LastError())
                       + QStringLiteral(", status: ") + QString::number(request.Status()) + QStringLiteral(", url: ")
                       + url.toDisplayString());
        return false;
    }
    // Replaces the local file in one step.
    QSaveFile output(localPath);
    if (!output.open(QIODevice::WriteOnly)) {
        WebUpdateDebug(QStringLiteral("CreateFile() failed, ec: ") + QString::number(output.error()));
        return false;
    }
    if (output.write(body) != body.size() || !output.commit()) {
        WebUpdateDebug(QStringLiteral("WriteFile() failed, ec: ") + QString::number(output.error()));
        return false;
    }
    if (parse) {
        if (CInstallationSettings *settings = m_settings)
            settings->ExtractTeaserFile(body.constData(), body.size());
    }
    return true;
}

bool CWebUpdateCore::readLocalTeasers(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WebUpdateDebug(QStringLiteral("CWebUpdateCore::readLocalTeasers() Error reading local teaser file!"));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        WebUpdateDebug(QStringLiteral("CWebUpdateCore::readLocalTeasers() Error reading local teaser file!"));
        return false;
    }
    if (CInstallationSettings *settings = m_settings)
        settings->ExtractTeaserFile(bytes.constData(), bytes.size());
    return true;
}
