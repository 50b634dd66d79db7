// The controller's web update on the whole road: a payload of real
// packages, a scripted web server on loopback, and signed downloads. The
// teasers reach the progress page's signal, a package update is installed
// instead of the payload's package, a full installer is started (or not),
// and a cancel ends a running download.

#include "payloadfactory.h"
#include "suitefixture.h"

#include "engine/installationcontroller.h"
#include "engine/resourcehandler.h"
#include "engine/webupdatecore.h"

#include "config/installationsettings.h"
#include "engine/installationpackagehandler.h"
#include "platform/session/session.h"
#include "platform/errors.h"
#include "platform/gate/sysroot.h"

#include "scriptedhttpserver.h"
#include "signingfixture.h"
#include "testsupport.h"
#include "threadsrefused.h"
#include "webupdatefixture.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QCryptographicHash>
#include <QtTest>

#include <atomic>
#include <optional>

#include <cstdio>

using testsupport::ControllerPtr;
using testsupport::HttpResponse;
using testsupport::PayloadFactory;
using testsupport::ScriptedHttpServer;
using namespace suitefixture;
using namespace webupdatefixture;

namespace {

// The controller's signals as the window sees them; all of them reach this
// object on the test's thread.
class Log : public QObject
{
public:
    explicit Log(CInstallationController *c)
    {
        connect(c, &CInstallationController::operationTypeDetected, this,
                [this](CInstallationController::operationType t) { entries << QStringLiteral("type %1").arg(int(t)); });
        connect(c, &CInstallationController::wuFound, this,
                [this](bool found) { entries << QStringLiteral("wuFound %1").arg(found); });
        connect(c, &CInstallationController::wuFinished, this,
                [this](int status) { entries << QStringLiteral("wuFinished %1").arg(status); });
        connect(c, &CInstallationController::wuProgress, this, [this](int percent) { progress << percent; });
        connect(c, &CInstallationController::fullWebUpdateDownloaded, this,
                [this] { entries << QStringLiteral("fullWebUpdateDownloaded"); });
        connect(c, &CInstallationController::fullWebUpdateCorrupted, this,
                [this] { entries << QStringLiteral("fullWebUpdateCorrupted"); });
        connect(c, &CInstallationController::installEnd, this,
                [this](bool ok) { entries << QStringLiteral("installEnd %1").arg(ok); });
        connect(c, &CInstallationController::installCanceled, this,
                [this] { entries << QStringLiteral("installCanceled"); });
        connect(c, &CInstallationController::fatalError, this,
                [this](uint ec) { entries << QStringLiteral("fatalError %1").arg(ec); });
        connect(c, &CInstallationController::teasersReady, this, [this](QVector<teaserUiInfo_t *> list) {
            entries << QStringLiteral("teasersReady");
            teasers << list;
        });
    }
    bool waitFor(const QString &entry, int timeoutMs = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!entries.contains(entry) && timer.elapsed() < timeoutMs)
            QTest::qWait(10);
        return entries.contains(entry);
    }
    QStringList entries;
    QList<int> progress;
    QList<QVector<teaserUiInfo_t *>> teasers;
};

QByteArray png(Qt::GlobalColor color)
{
    return webupdatefixture::png(color, QSize(24, 16));
}

// Notes whether the web-update check had ended when the install began to
// change the package list.
class CheckAwareHandler : public CInstallationPackageHandler
{
public:
    CheckAwareHandler(std::atomic<bool> &checkEnded, std::atomic<int> &listChanges)
        : CInstallationPackageHandler(nullptr, true)
        , m_checkEnded(checkEnded)
        , m_listChanges(listChanges)
    {
    }
    int RemoveNotSelectedInstallations(CInstallationSettings *settings) override
    {
        m_listChanges = m_checkEnded ? 1 : -1;
        return CInstallationPackageHandler::RemoveNotSelectedInstallations(settings);
    }

private:
    std::atomic<bool> &m_checkEnded;
    std::atomic<int> &m_listChanges;
};

class CheckAwareFactory : public PayloadFactory
{
public:
    using PayloadFactory::PayloadFactory;
    std::unique_ptr<CInstallationPackageHandler> CreatePackageHandler() override
    {
        return std::make_unique<CheckAwareHandler>(checkEnded, listChanges);
    }
    std::atomic<bool> checkEnded{false};
    // 0: the list was not changed yet; 1: changed after the check ended;
    // -1: changed while the check ran.
    std::atomic<int> listChanges{0};
};

} // namespace

class tst_ControllerWebUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void teasersReachTheProgressPage_data();
    void teasersReachTheProgressPage();
    void skippedWelcomePageReadsLocalTeasers();
    void oversizedTeaserPictureIsNotDecoded_data();
    void oversizedTeaserPictureIsNotDecoded();
    void packageUpdateIsInstalled_data();
    void packageUpdateIsInstalled();
    void cancelEndsTheDownload();
    void downloadNotChosenInstallsTheCurrentVersion();
    void downloadNoInstallTookLeavesTheCachedPackage();
    void downloadThatCannotTakeItsPlaceFailsTheInstall();
    // The download waits held from its check: a file put at its waiting
    // name is never taken for it, installed or removed.
    void fileAtTheWaitingNameIsNotInstalled_data();
    void fileAtTheWaitingNameIsNotInstalled();
    void fileAtTheWaitingNameStaysWhenTheDownloadIsDropped();
    void updateKeepsTheRunsCacheFolder();
    void updatedPackageKeepsItsActions();
    void checkRunningWhileInstallStarts_data();
    void checkRunningWhileInstallStarts();
    void downloadFoldersAreTidiedAtStart();
    // Last: a started installer ends the application's event loops.
    void fullInstaller_data();
    void fullInstaller();

private:
    ControllerPtr startToInstall(Log **log, const QString &program = QString());
    // Studio 2.6 offered, checked for and downloaded by the controller.
    void offerAndDownloadNewStudio(CInstallationController *controller, Log *log);
    // Studio 2.6 on the web, and a run started to install that has
    // downloaded it: where the install would take the download.
    ControllerPtr startWithNewStudioDownloaded(Log **log, const QString &program = QString());
    QByteArray signedFile(const QString &source);
    QString unpackRoot() const
    {
        return m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/") + kStudioCode + QLatin1Char('/'));
    }

    QTemporaryDir m_work;
    std::unique_ptr<ScriptedHttpServer> m_server;
    signingfixture::Identity m_maker;
    QString m_program;
    // The suite with the clean-up before an install and an action of the
    // studio's own that notes its run.
    QString m_cleanupProgram;
    QByteArray m_newStudio; // the signed 2.6.0 package
    QByteArray m_otherProduct; // a signed package of another product, 2.6.0
    QByteArray m_olderStudio;  // a signed Studio package of the new code, but 2.5.0
    QByteArray m_payloadStudio; // the payload's own Studio 2.5.0
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<Log> m_log;
};

void tst_ControllerWebUpdate::initTestCase()
{
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
    qRegisterMetaType<errorInfo_t *>("errorInfo_t");
    qRegisterMetaType<QVector<teaserUiInfo_t *>>("QVector<teaserUiInfo_t*>");
    QVERIFY(m_work.isValid());
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->isListening());

    signingfixture::CertificateFactory factory(m_work.filePath(QStringLiteral("certs")));
    m_maker = factory.selfSigned(QStringLiteral("maker"), QStringLiteral("Corvane"));
    QVERIFY2(!m_maker.certificate.isEmpty(), qPrintable(factory.lastError()));

    Suite suite(m_work.path());
    QString error;
    QVERIFY2(buildWebUpdateSuite(suite, m_server->url(QString()),
                                 QStringLiteral("[TEASER1]\n"
                                                "PICTUREFILE=local.png\n"
                                                "TEXTFILE=local.txt\n"),
                                 &error),
             qPrintable(error));
    QVERIFY(suite.addFile(QStringLiteral("Installer/Teasers/Teasers.icf"),
                          icf({QStringLiteral("[TEASER2]"), QStringLiteral("PictureFile=payload.png")})));
    QVERIFY(suite.addFile(QStringLiteral("Installer/Teasers/local.png"), png(Qt::red)));
    QVERIFY(suite.addFile(QStringLiteral("Installer/Teasers/payload.png"), png(Qt::green)));
    QVERIFY(suite.addFile(QStringLiteral("Installer/Teasers/local.txt"), "1 Local teaser\n2 Second line\n"));
    m_program = suite.makePayloadProgram(&error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));
    m_payloadStudio = readFile(suite.payloadFolder() + QStringLiteral("/Packages/Studio/Setup/studio.msi"));

    m_newStudio = signedNewerStudio(suite, m_work.path(), m_maker, &error);
    QVERIFY2(!m_newStudio.isEmpty(), qPrintable(error));
    Package other = codecsPackage();
    other.version = QStringLiteral("2.6.0");
    QVERIFY2(suite.buildPackage(other, m_work.filePath(QStringLiteral("other.msi")), &error), qPrintable(error));
    m_otherProduct = signedFile(m_work.filePath(QStringLiteral("other.msi")));
    Package older = studioPackage();
    older.productCode = kStudioNew;
    QVERIFY2(suite.buildPackage(older, m_work.filePath(QStringLiteral("older.msi")), &error), qPrintable(error));
    m_olderStudio = signedFile(m_work.filePath(QStringLiteral("older.msi")));
    QVERIFY(!m_otherProduct.isEmpty() && !m_olderStudio.isEmpty());

    Suite cleaning(m_work.filePath(QStringLiteral("cleaning")));
    QVERIFY2(buildWebUpdateSuite(cleaning, m_server->url(QString()),
                                 QStringLiteral("[CLEANCACHE]\n"
                                                "BEFOREINSTALLATION=1\n"
                                                "[CUSTOMACTION]\n"
                                                "FILENAME=note.sh\n"
                                                "EXECUTE=AfterInstall\n"
                                                "AFFECTEDPKG=PKG1\n"
                                                "COMMANDLINE=studio\n"),
                                 &error),
             qPrintable(error));
    const QString action = cleaning.payloadFolder() + QStringLiteral("/Packages/Studio/CustomActions/note.sh");
    QVERIFY(testsupport::writeFile(action, "#!/bin/sh\necho \"$@\" >> \"$INSTALLER_TEST_CA_MARKER\"\n"));
    QVERIFY(QFile::setPermissions(action, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_cleanupProgram = cleaning.makePayloadProgram(&error);
    QVERIFY2(!m_cleanupProgram.isEmpty(), qPrintable(error));
}

void tst_ControllerWebUpdate::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    QVERIFY(signingfixture::trustCertificate(m_maker, QStringLiteral("maker.pem")));
    m_server->clearResponses();
    m_server->clearRequests();
    // Nothing newer by default.
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(studioDescription(QStringLiteral("2.5.0"), kStudioCode)));
}

void tst_ControllerWebUpdate::cleanup()
{
    m_log.reset();
    m_root.reset();
}

QByteArray tst_ControllerWebUpdate::signedFile(const QString &source)
{
    const QString copy = source + QStringLiteral(".signed");
    QFile::remove(copy);
    QString errors;
    if (!signingfixture::signFile(m_maker, source, copy, &errors)) {
        qWarning("%s", qPrintable(errors));
        return QByteArray();
    }
    return readFile(copy);
}

ControllerPtr tst_ControllerWebUpdate::startToInstall(Log **log, const QString &program)
{
    ControllerPtr controller(
        new CInstallationController(std::make_unique<PayloadFactory>(program.isEmpty() ? m_program : program)));
    m_log = std::make_unique<Log>(controller.get());
    *log = m_log.get();
    controller->Start();
    if (!m_log->waitFor(QStringLiteral("type 3")))
        qWarning("%s", qPrintable(m_log->entries.join(QStringLiteral(", "))));
    controller->setLanguage(2057);
    return controller;
}

void tst_ControllerWebUpdate::teasersReachTheProgressPage_data()
{
    QTest::addColumn<bool>("webList");
    QTest::addColumn<QList<QColor>>("colours"); // of the pictures, in order
    QTest::addColumn<QString>("firstText");

    QTest::newRow("web list") << true << QList<QColor>{Qt::red, Qt::blue} << QStringLiteral("Local teaser");
    QTest::newRow("no web list") << false << QList<QColor>{Qt::red, Qt::green} << QStringLiteral("Local teaser");
}

void tst_ControllerWebUpdate::teasersReachTheProgressPage()
{
    QFETCH(bool, webList);
    QFETCH(QList<QColor>, colours);
    QFETCH(QString, firstText);
    if (webList) {
        m_server->setResponse(QStringLiteral("/teasers/Teasers.icf"),
                              HttpResponse::ok(icf({QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=web.png"),
                                                    QStringLiteral("PictureFileRTL=web_rtl.png")})));
        m_server->setResponse(QStringLiteral("/teasers/web.png"), HttpResponse::ok(png(Qt::blue)));
        m_server->setResponse(QStringLiteral("/teasers/web_rtl.png"), HttpResponse::ok(png(Qt::yellow)));
    }
    Log *log = nullptr;
    auto controller = startToInstall(&log);
    QVERIFY(log->entries.contains(QStringLiteral("type 3")));
    // The window passes the teasers on to the progress page, which may live
    // on another thread than the controller's signals come from.
    QThread pageThread;
    QObject page;
    page.moveToThread(&pageThread);
    pageThread.start();
    std::atomic<int> pageReceived{0};
    connect(controller.get(), &CInstallationController::teasersReady, &page,
            [&pageReceived](QVector<teaserUiInfo_t *> list) { pageReceived += int(list.size()); });

    controller->CheckWebUpdate();
    QVERIFY(log->waitFor(QStringLiteral("wuFound 0")));
    QVERIFY(log->waitFor(QStringLiteral("teasersReady")));
    QTest::qWait(100);
    QCOMPARE(log->teasers.size(), 1);
    const QVector<teaserUiInfo_t *> teasers = log->teasers.at(0);
    QCOMPARE(teasers.size(), colours.size());
    for (int i = 0; i < teasers.size(); ++i) {
        QVERIFY(!teasers.at(i)->picture.isNull());
        QCOMPARE(QColor(teasers.at(i)->picture.pixel(2, 2)), colours.at(i));
    }
    QCOMPARE(teasers.at(0)->texts.value(1), firstText);
    if (webList)
        QCOMPARE(QColor(teasers.at(1)->pictureRtl.pixel(2, 2)), QColor(Qt::yellow));
    QTRY_COMPARE(pageReceived.load(), int(colours.size()));
    pageThread.quit();
    pageThread.wait();

    // A second check answers at once and builds nothing new.
    log->entries.clear();
    controller->CheckWebUpdate();
    QCOMPARE(log->entries, QStringList{QStringLiteral("wuFound 0")});
    controller->UpdateTeasers();
    QTest::qWait(200);
    QCOMPARE(log->teasers.size(), 1);
}

void tst_ControllerWebUpdate::skippedWelcomePageReadsLocalTeasers()
{
    Log *log = nullptr;
    auto controller = startToInstall(&log);
    controller->UpdateTeasers();
    QVERIFY(log->waitFor(QStringLiteral("teasersReady")));
    QCOMPARE(log->teasers.at(0).size(), 2);
    QCOMPARE(QColor(log->teasers.at(0).at(1)->picture.pixel(1, 1)), QColor(Qt::green));
    QCOMPARE(m_server->requests().size(), 0);
    QVERIFY(!log->entries.contains(QStringLiteral("wuFound 0")));
}

void tst_ControllerWebUpdate::oversizedTeaserPictureIsNotDecoded_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("noise"); // pixels that do not compress: a large file

    // A small file of huge dimensions, and a large file of plain ones.
    QTest::newRow("5000 x 5000 pixels") << QSize(5000, 5000) << false;
    QTest::newRow("4097 pixels wide") << QSize(4097, 16) << false;
    QTest::newRow("a file over 1 MiB") << QSize(800, 800) << true;
}

void tst_ControllerWebUpdate::oversizedTeaserPictureIsNotDecoded()
{
    QFETCH(QSize, size);
    QFETCH(bool, noise);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    if (noise) {
        QRandomGenerator random(11);
        for (int y = 0; y < image.height(); ++y)
            random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), image.width());
    }
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    image = QImage();
    QVERIFY(noise ? picture.size() > 1024 * 1024 : picture.size() < 1024 * 1024);
    m_server->setResponse(QStringLiteral("/teasers/Teasers.icf"),
                          HttpResponse::ok(icf({QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=huge.png"),
                                                QStringLiteral("PictureFileRTL=huge.png")})));
    HttpResponse served = HttpResponse::ok(picture);
    m_server->setResponse(QStringLiteral("/teasers/huge.png"), served);
    // The picture is already in the teaser folder (whatever put it there).
    QVERIFY(testsupport::writeFile(unpackRoot() + QStringLiteral("Installer/Teasers/huge.png"), picture));
    Log *log = nullptr;
    auto controller = startToInstall(&log);
    controller->CheckWebUpdate();
    QVERIFY(log->waitFor(QStringLiteral("teasersReady")));
    const QVector<teaserUiInfo_t *> teasers = log->teasers.at(0);
    QCOMPARE(teasers.size(), 2);
    QCOMPARE(QColor(teasers.at(0)->picture.pixel(2, 2)), QColor(Qt::red));
    QVERIFY(teasers.at(1)->picture.isNull());
    QVERIFY(teasers.at(1)->pictureRtl.isNull());
}

void tst_ControllerWebUpdate::packageUpdateIsInstalled_data()
{
    QTest::addColumn<QString>("served");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("installedVersion");
    QTest::addColumn<QString>("installedCode");
    QTest::addColumn<bool>("refused"); // the file system refuses RENAME_NOREPLACE
    QTest::newRow("signed") << "studio 2.6" << int(CWebUpdateCore::DOWNLOAD_OK) << QStringLiteral("2.6.0") << kStudioNew
                            << false;
    // NFS, CIFS and several FUSE file systems: the download is renamed
    // while it is held, and installed, all the same.
    QTest::newRow("signed, RENAME_NOREPLACE refused")
        << "studio 2.6" << int(CWebUpdateCore::DOWNLOAD_OK) << QStringLiteral("2.6.0") << kStudioNew << true;
    QTest::newRow("unsigned") << "unsigned" << int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED) << QStringLiteral("2.5.0")
                              << kStudioCode << false;
    // Signed by the maker, but not the package the description names.
    QTest::newRow("another product") << "other product" << int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED)
                                     << QStringLiteral("2.5.0") << kStudioCode << false;
    QTest::newRow("an older version") << "older studio" << int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED)
                                      << QStringLiteral("2.5.0") << kStudioCode << false;
}

void tst_ControllerWebUpdate::packageUpdateIsInstalled()
{
    QFETCH(QString, served);
    QFETCH(int, status);
    QFETCH(QString, installedVersion);
    QFETCH(QString, installedCode);
    QFETCH(bool, refused);
    std::optional<testsupport::NoReplaceRefused> noReplace;
    if (refused)
        noReplace.emplace();
    const bool signedPackage = status == CWebUpdateCore::DOWNLOAD_OK;
    QByteArray body = m_newStudio;
    if (served == QLatin1String("unsigned"))
        body = m_newStudio.left(m_newStudio.size() - 16);
    else if (served == QLatin1String("other product"))
        body = m_otherProduct;
    else if (served == QLatin1String("older studio"))
        body = m_olderStudio;
    offerNewerStudio(*m_server, HttpResponse::ok(body));
    Log *log = nullptr;
    auto controller = startToInstall(&log);
    controller->CheckWebUpdate();
    QVERIFY(log->waitFor(QStringLiteral("wuFound 1")));
    controller->DownloadUpdate();
    const QString finished = QStringLiteral("wuFinished %1").arg(status);
    QVERIFY2(log->waitFor(finished), qPrintable(log->entries.join(QStringLiteral(", "))));
    const QString package = unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi");
    if (signedPackage) {
        QCOMPARE(log->progress.last(), 100);
        QCOMPARE(readFile(package + QStringLiteral(".ready")), m_newStudio);
    }

    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY2(log->waitFor(QStringLiteral("installEnd 1")), qPrintable(log->entries.join(QStringLiteral(", "))));
    // The payload's older copy did not overwrite the download.
    QCOMPARE(suitefixture::installedVersion(installedCode), installedVersion);
    QCOMPARE(readFile(m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/Studio/studio.txt"))),
             QByteArray("Corvane Studio ") + installedVersion.toLatin1() + '\n');
    QVERIFY(uninstallEntryExists(kCodecsCode));
    if (!signedPackage)
        QVERIFY(!uninstallEntryExists(kStudioNew));
    QCOMPARE(machineValue(QStringLiteral("SOFTWARE\\Corvane\\Installer\\") + installedCode, QStringLiteral("LangID")),
             QStringLiteral("2057"));
    // The cached configuration describes what was installed.
    const QByteArray config = readFile(unpackRoot() + QStringLiteral("Installer/Configuration.icf"));
    QCOMPARE(config.contains(testsupport::utf16le(QStringLiteral("ProductCode=") + kStudioNew, false)), signedPackage);
    // The cache holds the package the configuration names, and no download
    // waits beside it.
    QCOMPARE(readFile(package) == m_newStudio, signedPackage);
    QVERIFY(!QFileInfo::exists(package + QStringLiteral(".ready")));
    if (noReplace)
        QVERIFY(noReplace->refused() > 0);
    // The cache records the digest of the download's checked bytes, by the
    // package's path below the cache folder; a download not taken is not
    // recorded.
    const QString record = unpackRoot() + QStringLiteral("Installer/Downloads.sha256");
    if (signedPackage)
        QCOMPARE(readFile(record), QCryptographicHash::hash(m_newStudio, QCryptographicHash::Sha256).toHex()
                                       + "  Packages/Studio/Setup/studio.msi\n");
    else
        QVERIFY(!QFileInfo::exists(record));
}

void tst_ControllerWebUpdate::cancelEndsTheDownload()
{
    HttpResponse stalled = HttpResponse::ok(m_newStudio);
    stalled.stallAfter = 1000;
    offerNewerStudio(*m_server, stalled);
    Log *log = nullptr;
    auto controller = startToInstall(&log);
    controller->CheckWebUpdate();
    QVERIFY(log->waitFor(QStringLiteral("wuFound 1")));
    controller->DownloadUpdate();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi.part")).size()
                                 >= 1000,
                             20000);
    log->entries.clear();
    controller->CancelOperation();
    QVERIFY(log->waitFor(QStringLiteral("wuFinished 1")));
    QTest::qWait(100);
    QCOMPARE(log->entries, QStringList{QStringLiteral("wuFinished 1")});
    // Nothing took the place of the payload's studio.
    QVERIFY(!QFile::exists(unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi")));
    QVERIFY(!QFile::exists(unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi.part")));
}

void tst_ControllerWebUpdate::offerAndDownloadNewStudio(CInstallationController *controller, Log *log)
{
    controller->CheckWebUpdate();
    QVERIFY(log->waitFor(QStringLiteral("wuFound 1")));
    controller->DownloadUpdate();
    QVERIFY2(log->waitFor(QStringLiteral("wuFinished 0")), qPrintable(log->entries.join(QStringLiteral(", "))));
    QCOMPARE(readFile(unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi.ready")), m_newStudio);
}

ControllerPtr tst_ControllerWebUpdate::startWithNewStudioDownloaded(Log **log, const QString &program)
{
    offerNewerStudio(*m_server, HttpResponse::ok(m_newStudio));
    auto controller = startToInstall(log, program);
    offerAndDownloadNewStudio(controller.get(), *log);
    return controller;
}

void tst_ControllerWebUpdate::downloadNotChosenInstallsTheCurrentVersion()
{
    Log *log = nullptr;
    auto controller = startWithNewStudioDownloaded(&log);
    const QByteArray configBefore = readFile(unpackRoot() + QStringLiteral("Installer/Configuration.icf"));

    // Back from the download, and "Install the current version".
    controller->SetDownloadChosen(false);
    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY2(log->waitFor(QStringLiteral("installEnd 1")), qPrintable(log->entries.join(QStringLiteral(", "))));
    QCOMPARE(installedVersion(kStudioCode), QStringLiteral("2.5.0"));
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QCOMPARE(machineValue(QStringLiteral("SOFTWARE\\Corvane\\Installer\\") + kStudioCode, QStringLiteral("LangID")),
             QStringLiteral("2057"));
    // The cache describes what was installed: the payload's studio.
    QCOMPARE(readFile(unpackRoot() + QStringLiteral("Installer/Configuration.icf")), configBefore);
    QVERIFY(readFile(unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi")) != m_newStudio);
    QVERIFY(!QFileInfo::exists(unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi.ready")));
}

void tst_ControllerWebUpdate::downloadNoInstallTookLeavesTheCachedPackage()
{
    // The cache holds the package an earlier update brought, which its
    // configuration names; this run downloads a newer one and ends before
    // an install takes it (the wizard closed, say).
    offerNewerStudio(*m_server, HttpResponse::ok(m_newStudio));
    Log *log = nullptr;
    auto controller = startToInstall(&log);
    const QString package = unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi");
    const QByteArray earlier("the package an earlier update brought");
    QVERIFY(testsupport::writeFile(package, earlier));
    offerAndDownloadNewStudio(controller.get(), log);
    QCOMPARE(readFile(package), earlier);
    controller.reset();
    QCOMPARE(readFile(package), earlier);
    QVERIFY(!QFileInfo::exists(package + QStringLiteral(".ready")));
}

void tst_ControllerWebUpdate::downloadThatCannotTakeItsPlaceFailsTheInstall()
{
    Log *log = nullptr;
    auto controller = startWithNewStudioDownloaded(&log);
    const QByteArray configBefore = readFile(unpackRoot() + QStringLiteral("Installer/Configuration.icf"));
    // A folder with something in it stands at the package's name.
    const QString package = unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi");
    QVERIFY(QDir().mkpath(package + QStringLiteral("/inside")));

    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY2(log->waitFor(QStringLiteral("fatalError %1").arg(platform::ERROR_WRITE_FAULT)),
             qPrintable(log->entries.join(QStringLiteral(", "))));
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QVERIFY(!uninstallEntryExists(kStudioCode));
    // The configuration still describes the cache, and the download is gone.
    QCOMPARE(readFile(unpackRoot() + QStringLiteral("Installer/Configuration.icf")), configBefore);
    QVERIFY(QFileInfo(package).isDir());
    QVERIFY(!QFileInfo::exists(package + QStringLiteral(".ready")));
}

void tst_ControllerWebUpdate::fileAtTheWaitingNameIsNotInstalled_data()
{
    QTest::addColumn<QString>("language"); // the catalogue of the run
    QTest::addColumn<QString>("cause");    // @ the file at the waiting name

    QTest::newRow("English") << QStringLiteral("eng")
                             << QStringLiteral("The file at @ is not the download that was checked; it was not "
                                               "installed, and neither was anything else.");
    QTest::newRow("German") << QStringLiteral("ger")
                            << QStringLiteral("Die Datei unter @ ist nicht der geprüfte Download; sie wurde nicht "
                                              "installiert, und auch sonst nichts.");
    QTest::newRow("Arabic") << QStringLiteral("ara")
                            << QStringLiteral("الملف الموجود في @ ليس التنزيل الذي تم فحصه؛ لم يتم تثبيته، ولم يتم "
                                              "تثبيت أي شيء آخر.");
}

void tst_ControllerWebUpdate::fileAtTheWaitingNameIsNotInstalled()
{
    QFETCH(QString, language);
    QFETCH(QString, cause);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(TEST_CATALOGUE_DIR "/installer_2_5_%1.qm").arg(language)));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const auto english = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    Log *log = nullptr;
    auto controller = startWithNewStudioDownloaded(&log);
    const QByteArray configBefore = readFile(unpackRoot() + QStringLiteral("Installer/Configuration.icf"));
    // Another package takes the waiting name after the check: the
    // payload's Studio, a file of its own put there in one rename.
    const QString package = unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi");
    const QString ready = package + QStringLiteral(".ready");
    QVERIFY(!m_payloadStudio.isEmpty());
    QVERIFY(testsupport::writeFile(ready + QStringLiteral(".other"), m_payloadStudio));
    QVERIFY(::rename(QFile::encodeName(ready + QStringLiteral(".other")).constData(), QFile::encodeName(ready).constData())
            == 0);

    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY2(log->waitFor(QStringLiteral("fatalError %1").arg(platform::ERROR_INSTALL_PACKAGE_INVALID)),
             qPrintable(log->entries.join(QStringLiteral(", "))));
    QString refusal;
    QCOMPARE(controller->GetFailureCause(&refusal), uint(platform::ERROR_INSTALL_PACKAGE_INVALID));
    // The file as Windows names it ("C:\ProgramData\...").
    QCOMPARE(refusal, cause.replace(QLatin1Char('@'), platform::toDrivePath(ready)));
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
    // The configuration still describes the cache; the file put there is
    // left as it is, and took no other name.
    QCOMPARE(readFile(unpackRoot() + QStringLiteral("Installer/Configuration.icf")), configBefore);
    QCOMPARE(readFile(ready), m_payloadStudio);
    QVERIFY(!QFileInfo::exists(package));
}

void tst_ControllerWebUpdate::fileAtTheWaitingNameStaysWhenTheDownloadIsDropped()
{
    Log *log = nullptr;
    auto controller = startWithNewStudioDownloaded(&log);
    const QString ready = unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi.ready");
    QVERIFY(testsupport::writeFile(ready + QStringLiteral(".other"), "someone's file"));
    QVERIFY(::rename(QFile::encodeName(ready + QStringLiteral(".other")).constData(), QFile::encodeName(ready).constData())
            == 0);

    // "Install the current version": the download goes, only as the file
    // it was.
    controller->SetDownloadChosen(false);
    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY2(log->waitFor(QStringLiteral("installEnd 1")), qPrintable(log->entries.join(QStringLiteral(", "))));
    QCOMPARE(installedVersion(kStudioCode), QStringLiteral("2.5.0"));
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QCOMPARE(readFile(ready), QByteArray("someone's file"));
}

void tst_ControllerWebUpdate::updateKeepsTheRunsCacheFolder()
{
    // What an earlier, long removed suite left in the cache.
    const QString stale = m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/"
                                                          "{00000000-0000-4000-8000-0000000000EE}/data.bin"));
    QVERIFY(testsupport::writeFile(stale, "stale"));
    qputenv("INSTALLER_TEST_CA_MARKER", QFile::encodeName(m_root->filePath(QStringLiteral("ca.txt"))));
    Log *log = nullptr;
    auto controller = startWithNewStudioDownloaded(&log, m_cleanupProgram);

    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY2(log->waitFor(QStringLiteral("installEnd 1")), qPrintable(log->entries.join(QStringLiteral(", "))));
    // The clean-up ran and kept the run's own folder, with the download
    // and the configuration that describes it.
    QVERIFY(!QFile::exists(stale));
    QCOMPARE(readFile(unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi")), m_newStudio);
    const QByteArray config = readFile(unpackRoot() + QStringLiteral("Installer/Configuration.icf"));
    QVERIFY(config.contains(testsupport::utf16le(QStringLiteral("ProductCode=") + kStudioNew, false)));
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QCOMPARE(machineValue(QStringLiteral("SOFTWARE\\Corvane\\Installer\\") + kStudioNew, QStringLiteral("LangID")),
             QStringLiteral("2057"));
}

void tst_ControllerWebUpdate::updatedPackageKeepsItsActions()
{
    const QString marker = m_root->filePath(QStringLiteral("ca.txt"));
    qputenv("INSTALLER_TEST_CA_MARKER", QFile::encodeName(marker));
    Log *log = nullptr;
    auto controller = startWithNewStudioDownloaded(&log, m_cleanupProgram);

    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY2(log->waitFor(QStringLiteral("installEnd 1")), qPrintable(log->entries.join(QStringLiteral(", "))));
    // The studio's own action ran once, after the updated studio.
    QCOMPARE(readFile(marker), QByteArray("studio\n"));
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
}

void tst_ControllerWebUpdate::checkRunningWhileInstallStarts_data()
{
    // Without a thread for the controller, the install's start waits for
    // the check on this thread, serving its events meanwhile.
    QTest::addColumn<bool>("noControllerThread");
    QTest::newRow("controller thread") << false;
    QTest::newRow("no controller thread") << true;
}

void tst_ControllerWebUpdate::checkRunningWhileInstallStarts()
{
    QFETCH(bool, noControllerThread);
    // The check waits for the studio's description while the user starts
    // the install: the package list the check walks must not change under
    // it.
    HttpResponse stalled = HttpResponse::ok(studioDescription(QStringLiteral("2.5.0"), kStudioCode));
    stalled.stallAfter = 10;
    m_server->setResponse(QStringLiteral("/studio.icf"), stalled);
    auto factory = std::make_unique<CheckAwareFactory>(m_program);
    CheckAwareFactory *seen = factory.get();
    ControllerPtr controller(new CInstallationController(std::move(factory)));
    m_log = std::make_unique<Log>(controller.get());
    Log *log = m_log.get();
    connect(controller.get(), &CInstallationController::wuFound, controller.get(),
            [seen](bool) { seen->checkEnded = true; }, Qt::DirectConnection);
    if (noControllerThread)
        testsupport::refuseNextThreadStartHere();
    controller->Start();
    if (noControllerThread)
        QCOMPARE(testsupport::refusedThreadStarts(), 1);
    QVERIFY(log->waitFor(QStringLiteral("type 3")));
    controller->setLanguage(2057);

    platform::DebugOutputCapture capture;
    controller->CheckWebUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(QStringLiteral("/studio.icf")), 1, 20000);
    // The studio's description never comes: once the install has begun,
    // its connection is dropped, from this thread's events (which the
    // install's start serves while it waits, where it runs on this thread).
    QTimer drop;
    connect(&drop, &QTimer::timeout, this, [&] {
        if (capture.lines().contains(QStringLiteral("installInit"))) {
            drop.stop();
            m_server->dropConnections();
        }
    });
    if (noControllerThread)
        drop.start(20);
    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_VERIFY_WITH_TIMEOUT(capture.lines().contains(QStringLiteral("installInit")), 20000);
    // The studio's description never comes.
    m_server->dropConnections();
    QVERIFY2(log->waitFor(QStringLiteral("installEnd 1")), qPrintable(log->entries.join(QStringLiteral(", "))));
    QVERIFY(log->entries.indexOf(QStringLiteral("wuFound 0")) >= 0);
    QVERIFY(log->entries.indexOf(QStringLiteral("wuFound 0")) < log->entries.indexOf(QStringLiteral("installEnd 1")));
    QCOMPARE(seen->listChanges.load(), 1);
    QVERIFY(uninstallEntryExists(kStudioCode));
}

void tst_ControllerWebUpdate::downloadFoldersAreTidiedAtStart()
{
    // What a run killed while it put the newer installer in place left
    // under a hidden name in the folder it downloaded it into goes at the
    // next start. The installer stays, and so does whatever is not the
    // program's own leftover in a download folder of its own.
    const QString temp = m_root->filePath(QStringLiteral("drive/Temp/"));
    const QString folder = temp + QStringLiteral("installer-0a1b2c3d4e5f");
    const QString persons = temp + QStringLiteral("installer-notes");
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/Setup_ALL.exe"), "installer"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/.Setup_ALL.exe.new-5c"), "mine"));
    QVERIFY(testsupport::writeFile(persons + QStringLiteral("/notes.txt"), "mine"));
    const QString leftover = testsupport::leftoverOfAKilledWrite(folder, "Setup_ALL.exe");
    const QString notOurFolder = testsupport::leftoverOfAKilledWrite(persons, "notes.txt");
    QVERIFY(!leftover.isEmpty() && !notOurFolder.isEmpty());

    Log *log = nullptr;
    auto controller = startToInstall(&log);
    QVERIFY(log->entries.contains(QStringLiteral("type 3")));
    QVERIFY(!QFileInfo::exists(leftover));
    QCOMPARE(readFile(folder + QStringLiteral("/Setup_ALL.exe")), QByteArray("installer"));
    QCOMPARE(readFile(folder + QStringLiteral("/.Setup_ALL.exe.new-5c")), QByteArray("mine"));
    QVERIFY(QFileInfo::exists(notOurFolder));
}

void tst_ControllerWebUpdate::fullInstaller_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("started");

    QTest::newRow("unsigned") << "unsigned" << "fullWebUpdateCorrupted" << false;
    QTest::newRow("another signer's name") << "other signer" << "fullWebUpdateCorrupted" << false;
    // Signed by the maker, but no newer installer of this suite.
    QTest::newRow("a signed program without payload") << "no payload" << "fullWebUpdateCorrupted" << false;
    QTest::newRow("the installer of another suite") << "other suite" << "fullWebUpdateCorrupted" << false;
    QTest::newRow("an installer that is not newer") << "not newer" << "fullWebUpdateCorrupted" << false;
    QTest::newRow("changed after the download") << "changed" << "fullWebUpdateDownloaded" << false;
    // Changed, and another file put at its name: only the file that failed
    // is removed; the other file stays.
    QTest::newRow("changed, another file at its name") << "changed, moved" << "fullWebUpdateDownloaded" << false;
    // Checked, but the run ends without starting it: it goes with the run.
    QTest::newRow("never started") << "unused" << "fullWebUpdateDownloaded" << false;
    // After the checks, another program the maker signed comes to the
    // installer's name: the checked installer starts all the same.
    QTest::newRow("another signed program put at its name") << "replaced" << "fullWebUpdateDownloaded" << true;
    // The checked file itself rewritten with another program the maker
    // signed: not the newer installer any more, so nothing starts.
    QTest::newRow("rewritten with another signed program") << "rewritten" << "fullWebUpdateDownloaded" << false;
    // A name that is no plain file name is not offered at all.
    QTest::newRow("hostile name") << "hostile" << "" << false;
    QTest::newRow("signed") << "signed" << "fullWebUpdateDownloaded" << true;
}

void tst_ControllerWebUpdate::fullInstaller()
{
    QFETCH(QString, kind);
    QFETCH(QString, signal);
    QFETCH(bool, started);
    // A stand-in for the newer installer: a script that notes its arguments.
    const QString marker = m_root->filePath(QStringLiteral("started.txt"));
    const QString script = writeInstallerScript(m_work.path(), marker);
    QVERIFY(!script.isEmpty());
    // The newer installer: the program with a payload of the same suite.
    QString manufacturer = QStringLiteral("Corvane");
    QString upgradeCode = kStudioUpgrade;
    QString version = QStringLiteral("3.0.0");
    if (kind == QLatin1String("other suite")) {
        manufacturer = QStringLiteral("Someone Else");
        upgradeCode = kCodecsUpgrade;
    } else if (kind == QLatin1String("not newer")) {
        version = QStringLiteral("2.5.0");
    }
    QString error;
    const QString installer = kind == QLatin1String("no payload")
        ? script
        : suiteInstaller(m_work.path(), script, manufacturer, upgradeCode, version, &error);
    QVERIFY2(!installer.isEmpty(), qPrintable(error));
    QByteArray body;
    if (kind == QLatin1String("unsigned")) {
        body = readFile(installer);
    } else if (kind == QLatin1String("other signer")) {
        // Trusted, but not the maker's name.
        signingfixture::CertificateFactory factory(m_work.filePath(QStringLiteral("certs")));
        const signingfixture::Identity other = factory.selfSigned(QStringLiteral("other"), QStringLiteral("Someone Else"));
        QVERIFY(signingfixture::trustCertificate(other, QStringLiteral("other.pem")));
        const QString copy = installer + QStringLiteral(".other");
        QFile::remove(copy);
        QVERIFY(signingfixture::signFile(other, installer, copy));
        body = readFile(copy);
    } else {
        body = signedFile(installer);
    }
    const QString name = kind == QLatin1String("hostile") ? QStringLiteral("..\\..\\Setup.exe") : QStringLiteral("Setup.exe");
    m_server->setResponse(QStringLiteral("/installer.icf"),
                          HttpResponse::ok(installerDescription(name, m_server->url(QStringLiteral("/dl/Setup.exe")))));
    m_server->setResponse(QStringLiteral("/dl/Setup_eng.exe"), HttpResponse::ok(body));
    m_server->setResponse(QStringLiteral("/dl/Setup_ALL.exe"), HttpResponse::ok(body));

    Log *log = nullptr;
    auto controller = startToInstall(&log);
    controller->CheckWebUpdate();
    if (signal.isEmpty()) {
        QVERIFY(log->waitFor(QStringLiteral("wuFound 0")));
        QVERIFY(QDir(m_root->filePath(QStringLiteral("drive/Temp"))).isEmpty());
        QCOMPARE(m_server->requestCount(QStringLiteral("/dl/Setup_ALL.exe")), 0);
        return;
    }
    QVERIFY(log->waitFor(QStringLiteral("wuFound 1")));
    QCOMPARE(m_server->requestCount(QStringLiteral("/studio.icf")), 0);
    controller->DownloadUpdate();
    QVERIFY2(log->waitFor(signal), qPrintable(log->entries.join(QStringLiteral(", "))));

    const QString tempFolder = m_root->filePath(QStringLiteral("drive/Temp"));
    QStringList temp = QDir(tempFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (signal != QLatin1String("fullWebUpdateDownloaded")) {
        // An installer that failed its check leaves nothing behind, not
        // even the folder it was downloaded into.
        QCOMPARE(QDir(tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        return;
    }
    QCOMPARE(temp.size(), 1);
    const QString downloaded = m_root->filePath(QStringLiteral("drive/Temp/%1/Setup_ALL.exe").arg(temp.at(0)));
    QVERIFY(QFile::exists(downloaded));
    if (kind.startsWith(QLatin1String("changed"))) {
        QFile file(downloaded);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(20);
        file.write("x");
    }
    const QString someonesFile = downloaded + QStringLiteral(".someone");
    if (kind == QLatin1String("changed, moved")) {
        QVERIFY(::rename(QFile::encodeName(downloaded).constData(), QFile::encodeName(someonesFile).constData()) == 0);
        QVERIFY(testsupport::writeFile(downloaded, "someone's file"));
    }
    if (kind == QLatin1String("unused")) {
        controller.reset();
        QVERIFY(!QFile::exists(downloaded));
        QCOMPARE(QDir(tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        return;
    }
    if (kind == QLatin1String("replaced") || kind == QLatin1String("rewritten")) {
        // Signed by the maker, but no installer of this suite: it notes
        // that it ran instead of the installer's arguments.
        const QString otherScript = m_work.filePath(QStringLiteral("other-program.sh"));
        QVERIFY(testsupport::writeFile(otherScript, "#!/bin/sh\necho other > \"$INSTALLER_TEST_MARKER\"\nexit 0\n"));
        const QByteArray other = signedFile(otherScript);
        QVERIFY(!other.isEmpty());
        if (kind == QLatin1String("replaced")) {
            const QString fresh = downloaded + QStringLiteral(".new");
            QVERIFY(testsupport::writeFile(fresh, other));
            QVERIFY(QFile::setPermissions(fresh, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(downloaded).constData()) == 0);
        } else {
            QFile file(downloaded);
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            QCOMPARE(file.write(other), qint64(other.size()));
        }
    }

    platform::DebugOutputCapture output;
    controller->StartDownloadedInstaller();
    const QString sessionLog = m_root->filePath(QStringLiteral("session.log"));
    if (kind == QLatin1String("changed, moved")) {
        QVERIFY(!readFile(sessionLog).contains("CreateProcess"));
        QCOMPARE(readFile(downloaded), QByteArray("someone's file"));
        const QString lines = output.lines().join(QLatin1Char('\n'));
        QVERIFY2(lines.contains(downloaded + QStringLiteral(" is not the downloaded installer any more")),
                 qPrintable(lines));
        return;
    }
    if (!started) {
        QTest::qWait(200);
        QVERIFY(!readFile(sessionLog).contains("CreateProcess"));
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!QFile::exists(downloaded));
        // The second check removed its folder with it.
        QCOMPARE(QDir(tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        return;
    }
    const QString line = QString::fromUtf8(readFile(sessionLog)).trimmed();
    QVERIFY2(line.startsWith(QLatin1String("CreateProcess ")), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("program=\"%1\"").arg(downloaded)), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("/L=\\\"2057\\\" /S=\\\"LRMTPF\\\"")), qPrintable(line));
    QVERIFY2(line.contains(QLatin1String("result=started")), qPrintable(line));
    QTRY_COMPARE(readFile(marker), QByteArray("/L=2057 /S=LRMTPF\n"));
    // The new installer runs from the file: it stays when this run ends.
    controller.reset();
    QVERIFY(QFile::exists(downloaded));
}

QTEST_GUILESS_MAIN(tst_ControllerWebUpdate)
#include "tst_controllerwebupdate.moc"
