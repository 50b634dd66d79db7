#pragma once

// What the web-update client's tests share: a fresh system root that trusts
// the maker's certificate, a scripted server on loopback, the client over a
// configuration loaded as the controller loads it with its signals recorded,
// the waits for a check and a download, and files signed by the maker.

#include "engine/installationpackagehandler.h"
#include "engine/webupdatecore.h"

#include "config/installationsettings.h"
#include "config/unicodelinebuffer.h"

#include "scriptedhttpserver.h"
#include "signingfixture.h"
#include "suitefixture.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace webupdateclient {

// The client's signals, received on the test's thread (queued).
class Recorder : public QObject
{
public:
    explicit Recorder(CWebUpdateCore *client)
    {
        connect(client, &CWebUpdateCore::checkUpdateFinished, this,
                [this](int count, bool ok) { checks.append({count, ok}); });
        connect(client, &CWebUpdateCore::downloadProgress, this, [this](int percent) { progress.append(percent); });
        connect(client, &CWebUpdateCore::downloadStatus, this,
                [this](int status, const QString &path) { statuses.append({status, path}); });
        connect(client, &CWebUpdateCore::downloadTeasers, this, [this](bool ok) { teasers.append(ok); });
        connect(client, &CWebUpdateCore::downloadTimer, this,
                [this](int hours, int minutes, int seconds) { timers.append(hours * 3600 + minutes * 60 + seconds); });
    }
    QList<QPair<int, bool>> checks;
    QList<int> progress;
    QList<QPair<int, QString>> statuses;
    QList<bool> teasers;
    QList<int> timers; // estimates in seconds
};

// A second base of a test class (after QObject): its members and the steps
// that set up and drive the client. The test's initTestCase makes m_maker in
// m_work; its init and cleanup call initClientRun and cleanupClientRun.
class ClientFixture
{
protected:
    // A fresh system root that trusts the maker, a server, and the unpack
    // folder of Studio's cache in that root.
    void initClientRun()
    {
        m_root = std::make_unique<testsupport::TempSystemRoot>();
        QVERIFY(signingfixture::trustCertificate(m_maker, QStringLiteral("maker.pem")));
        m_server = std::make_unique<testsupport::ScriptedHttpServer>();
        QVERIFY(m_server->isListening());
        m_unpack = m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/") + suitefixture::kStudioCode
                                    + QLatin1Char('/'));
    }

    // Stops the client and lets everything go.
    void cleanupClientRun()
    {
        if (m_client)
            QVERIFY(m_client->Stop(10000));
        m_recorder.reset();
        m_client.reset();
        m_handler.reset();
        m_settings.reset();
        m_server.reset();
        m_root.reset();
    }

    // Loads the configuration (bytes of a configuration file), writes the
    // cached copy the rewrite edits, and initialises the client.
    void startClient(const QByteArray &configuration, const QString &languageCode = QString(), int languageId = 0,
                     const CWebUpdateCore::timeLimits_t &limits = CWebUpdateCore::timeLimits_t())
    {
        QVERIFY(testsupport::writeFile(cacheFile(QStringLiteral("Installer/Configuration.icf")), configuration));
        m_settings = std::make_unique<CInstallationSettings>();
        CUnicodeLineBuffer buffer(configuration);
        m_settings->LoadSettings(buffer);
        m_handler = std::make_unique<CInstallationPackageHandler>(nullptr, false);
        m_client = std::make_unique<CWebUpdateCore>();
        m_client->SetTimeLimits(limits);
        m_recorder = std::make_unique<Recorder>(m_client.get());
        QVERIFY(m_client->Init(languageCode, languageId, m_settings.get(), m_handler.get(), m_unpack));
        QVERIFY(m_client->IsInitialized());
    }

    // Starts a check and waits for its end; false when it did not start or
    // did not end.
    bool runCheck(int *count = nullptr, bool *ok = nullptr)
    {
        const int before = m_recorder->checks.size();
        if (!m_client->CheckForUpdate() || !waitForMore(m_recorder->checks, before))
            return false;
        if (count)
            *count = m_recorder->checks.last().first;
        if (ok)
            *ok = m_recorder->checks.last().second;
        return true;
    }

    // Starts a download of the update list and waits for its status; false
    // when it did not start or did not end.
    bool runDownload(int *status, QString *path = nullptr)
    {
        const int before = m_recorder->statuses.size();
        if (!m_client->DownloadUpdate() || !waitForMore(m_recorder->statuses, before))
            return false;
        *status = m_recorder->statuses.last().first;
        if (path)
            *path = m_recorder->statuses.last().second;
        return true;
    }

    // The content followed by the maker's signature; empty on failure.
    QByteArray signedBytes(const QByteArray &content)
    {
        static int serial = 0;
        const QString file = m_work.filePath(QStringLiteral("sign%1.bin").arg(++serial));
        if (!testsupport::writeFile(file, content))
            return QByteArray();
        QString errors;
        if (!signingfixture::signFile(m_maker, file, QString(), &errors)) {
            qWarning("%s", qPrintable(errors));
            return QByteArray();
        }
        return testsupport::readFile(file);
    }

    // A real package of the product (Studio's package with other codes and
    // version), built with wixl once; empty on failure.
    QByteArray unsignedPackage(const QString &productCode, const QString &upgradeCode, const QString &version)
    {
        suitefixture::Package package = suitefixture::studioPackage();
        package.productCode = productCode;
        package.upgradeCode = upgradeCode;
        package.version = version;
        const QString output =
            m_work.filePath(QStringLiteral("package-%1-%2.msi").arg(productCode.mid(1, 8), version));
        if (!QFile::exists(output)) {
            suitefixture::Suite suite(m_work.filePath(QStringLiteral("packages")));
            QString error;
            if (!suite.buildPackage(package, output, &error)) {
                qWarning("%s", qPrintable(error));
                return QByteArray();
            }
        }
        return testsupport::readFile(output);
    }

    // That package signed by the maker.
    QByteArray signedPackage(const QString &productCode, const QString &upgradeCode, const QString &version)
    {
        const QByteArray package = unsignedPackage(productCode, upgradeCode, version);
        return package.isEmpty() ? QByteArray() : signedBytes(package);
    }

    // A path in the unpack folder.
    QString cacheFile(const QString &relative) const { return m_unpack + relative; }

    QTemporaryDir m_work;
    signingfixture::Identity m_maker;
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<testsupport::ScriptedHttpServer> m_server;
    std::unique_ptr<CInstallationSettings> m_settings;
    std::unique_ptr<CInstallationPackageHandler> m_handler;
    std::unique_ptr<CWebUpdateCore> m_client;
    std::unique_ptr<Recorder> m_recorder;
    QString m_unpack;

private:
    // Waits until list holds more than before entries (the recorder's lists
    // grow as the client's queued signals arrive).
    template<typename List>
    static bool waitForMore(const List &list, qsizetype before)
    {
        QElapsedTimer timer;
        timer.start();
        while (list.size() == before && timer.elapsed() < 30000)
            QTest::qWait(5);
        return list.size() > before;
    }
};

} // namespace webupdateclient
