// The web-update client against a real HTTP server on loopback: the
// update check (installer by version and USEFULLUPGRADE, language files,
// packages, patches, related products, transforms, failing configurations,
// error pages, hostile names), the downloads (signed and unsigned files,
// cancel, short bodies, create failures, the private installer folder), the
// rewrite after a download, the teasers, the estimate, and the stop.

#include "engine/webrequest.h"
#include "engine/webupdatecore.h"

#include "config/installationsettings.h"
#include "platform/errors.h"
#include "platform/internet/internet.h"
#include "platform/msi/msiproductstore.h"
#include "platform/session/session.h"
#include "platform/gate/sysroot.h"
#include "platform/system/system.h"
#include "platform/msi/windowsinstaller.h"

#include "forwardinginstaller.h"
#include "scriptedhttpserver.h"
#include "signingfixture.h"
#include "suitefixture.h"
#include "testsupport.h"
#include "threadsrefused.h"
#include "webupdateclientfixture.h"
#include "webupdatefixture.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::HttpResponse;
using testsupport::icfBytes;
using testsupport::readFile;
using testsupport::ScriptedHttpServer;

namespace {

// Product and upgrade codes used across the tests. kStudio is the studio's code in the
// configuration, and kStudioNew is the code its newer web version carries. The two share
// kStudioUpgrade, so the web studio counts as a related, newer product rather than the same one.
// kSounds is used both as a product code and as an upgrade code.
const QString kStudio = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A5B}");
const QString kStudioUpgrade = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A00}");
const QString kStudioNew = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A99}");
const QString kCodecs = QStringLiteral("{7D2A1B3C-4E5F-4607-9182-A3B4C5D6E7F8}");
const QString kCodecsUpgrade = QStringLiteral("{7D2A1B3C-4E5F-4607-9182-A3B4C5D6E700}");
const QString kSounds = QStringLiteral("{8E3B2C4D-5F60-4718-A293-B4C5D6E7F809}");

// A "[PKG]" file of the web.
QByteArray webPackage(const QString &name, const QString &directory, const QString &version,
                      const QString &productCode, const QString &upgradeCode, const QString &url,
                      const QStringList &more = QStringList())
{
    // The lines are emitted in a fixed order: the section header, then name, folder, version,
    // product code, upgrade code and URL. The extra lines in more come after PackageUrl, so they
    // fall inside the same [PKG] section. For example, {"UseFullUpgrade=ALWAYS"} adds that key to
    // the package.
    return icfBytes(QStringList{QStringLiteral("[PKG]"), QStringLiteral("PackageName=") + name,
                           QStringLiteral("PackageDirectory=") + directory, QStringLiteral("Version=") + version,
                           QStringLiteral("ProductCode=") + productCode, QStringLiteral("UpgradeCode=") + upgradeCode,
                           QStringLiteral("PackageUrl=") + url}
               + more);
}

// A download of size bytes that stalls once the server has sent stallAfter.
HttpResponse stalledDownload(qint64 size, qint64 stallAfter)
{
    // A default response whose body the server generates at generatedSize bytes and stops sending
    // after stallAfter bytes. With (500000, 100000) the tests below wait until the .part file
    // holds at least 100000 bytes, then cancel or stop the transfer while it hangs.
    HttpResponse stalled;
    stalled.generatedSize = size;
    stalled.stallAfter = stallAfter;
    return stalled;
}

// Windows Installer as its stand-in answers, but for the product queries
// that a test makes fail: an answer that tells neither whether a product
// is installed nor that none is (the store of installed products cannot be
// read).
class FailingProductQueries : public testsupport::ForwardingInstaller
{
public:
    using ForwardingInstaller::ForwardingInstaller;
    // Keyed by property name. The answer ignores the product code, so inserting
    // "InstalledProductName" makes that query fail for every product, including the first one the
    // check asks about.
    QMap<QString, long> propertyAnswers; // property -> answer of every product
    long relatedAnswer = 0;              // non-zero: the answer of MsiEnumRelatedProducts
    QString related;                     // with relatedAnswer 0: the product it names

    // When the map answers, value is left as the caller passed it, and the code returned alone
    // carries the outcome.
    long MsiGetProductInfo(const QString &code, const QString &property, QString *value) override
    {
        if (propertyAnswers.contains(property))
            return propertyAnswers.value(property);
        return ForwardingInstaller::MsiGetProductInfo(code, property, value);
    }
    // The modes are tried in order. A non-zero relatedAnswer overrides everything. An empty
    // related forwards to the wrapped installer. Otherwise a one-item enumeration is served: index
    // 0 yields related, and any later index ends with ERROR_NO_MORE_ITEMS, so a caller looping
    // until no more items sees exactly one related product.
    long MsiEnumRelatedProducts(const QString &upgradeCode, quint32 reserved, quint32 index,
                                QString *productCode) override
    {
        if (relatedAnswer != 0)
            return relatedAnswer;
        if (related.isEmpty())
            return ForwardingInstaller::MsiEnumRelatedProducts(upgradeCode, reserved, index, productCode);
        if (index > 0)
            return platform::ERROR_NO_MORE_ITEMS;
        *productCode = related;
        return platform::ERROR_SUCCESS;
    }
};

// Writes the product into MsiProductStore, so the product queries the check makes see it as
// installed with this version and upgrade code. The name is built from the version, e.g.
// "Installed 2.5.0".
void registerInstalled(const QString &productCode, const QString &upgradeCode, const QString &version)
{
    platform::MsiProductRecord record;
    record.productCode = productCode;
    record.upgradeCode = upgradeCode;
    record.version = version;
    record.productName = QStringLiteral("Installed ") + version;
    QCOMPARE(platform::MsiProductStore::write(record), long(platform::ERROR_SUCCESS));
}

// Waits with wait (which answers whether what it waits for came); when it
// did not, and the work waits on one of the fifos (the fault a test looks
// for), holds them open for reading and writing so that the work goes on
// and the test can end, and answers false.
bool endsWithoutWaitingOn(const QStringList &fifos, const std::function<bool()> &wait)
{
    // When the first wait succeeds, no fifo is touched. Opening a fifo read-write and non-blocking
    // gives it both a reader and a writer, so a blocked open or write on it in the work can
    // complete. The second wait's result is ignored: once the fifos had to be held, the answer is
    // false.
    if (wait())
        return true;
    QList<int> held;
    for (const QString &fifo : fifos)
        held << ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    wait();
    // A descriptor of -1 means that open failed, so it is skipped rather than closed.
    for (const int fd : std::as_const(held)) {
        if (fd >= 0)
            ::close(fd);
    }
    return false;
}

} // namespace

// The fixture the class derives from supplies the server, client, recorder, root, settings, work
// folder and the run helpers used below. QtTest runs the slots in the order they are declared.
class tst_WebUpdateCore : public QObject, private webupdateclient::ClientFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void disabledMakesNoRequest();
    void requestWithoutAThreadToWatchItIsNotMade();
    void installerCheck_data();
    void installerCheck();
    void languageInstaller_data();
    void languageInstaller();
    void packageCheck_data();
    void packageCheck();
    void failingPackageConfiguration_data();
    void failingPackageConfiguration();
    void productQueryThatFailsDecidesNothing_data();
    void productQueryThatFailsDecidesNothing();
    void eachPackageMeetsItsOwnEntry();

    void packageDownloadAndRewrite();
    void rewriteLeavesATooLargeConfiguration();
    void untrustedDownloadReplacesNothing_data();
    void untrustedDownloadReplacesNothing();
    void cancelInTheMiddle();
    // An update that did not arrive whole removes each file it downloaded
    // through its hold: a file another program put at a waiting name stays.
    void incompleteUpdateLeavesAnotherFileAtItsName();
    void cancelLeavesTheTeasers();
    void createFailure();
    void emptyListDownloadsNothing();
    void installerDownload_data();
    void installerDownload();
    void hostileNamesWriteNothingOutside();
    void whatStandsInTheCacheIsNeverWrittenThrough_data();
    void whatStandsInTheCacheIsNeverWrittenThrough();

    void teasers_data();
    void teasers();
    void teaserFilesFetchedOnce();

    void estimate_data();
    void estimate();
    void estimateTimerDuringADownload();
    void progressPercent();
    void stopEndsAStalledDownload();

    void internetOpenUrlThread_data();
    void internetOpenUrlThread();

private:
    // Loads the configuration (with %1 for the server's base URL) and
    // initialises the client.
    void start(const QStringList &configuration, const QString &languageCode = QString(), int languageId = 0);
    // Studio 2.6.0 of the web, downloaded from /dl/studio.msi.
    QByteArray newerStudio(const QStringList &more = QStringList()) const;
    // Builds the two-package configuration. studioConfigUrl and codecsConfigUrl decide whether
    // each package gets a PackageConfigUrl and so is looked up on the web at all.
    QStringList baseConfiguration(bool studioConfigUrl = true, bool codecsConfigUrl = false) const;

    // A second self-signed identity with the same organisation as m_maker. It is used to sign a
    // download that must still be refused, because the trust goes by certificate rather than by
    // name.
    signingfixture::Identity m_stranger;
};

// Both identities are made once for the whole run, below m_work/certs. When either certificate is
// empty, the factory's last error is shown in the failure message.
void tst_WebUpdateCore::initTestCase()
{
    QVERIFY(m_work.isValid());
    signingfixture::CertificateFactory factory(m_work.filePath(QStringLiteral("certs")));
    m_maker = factory.selfSigned(QStringLiteral("maker"), QStringLiteral("Corvane"));
    m_stranger = factory.selfSigned(QStringLiteral("stranger"), QStringLiteral("Corvane"));
    QVERIFY2(!m_maker.certificate.isEmpty() && !m_stranger.certificate.isEmpty(), qPrintable(factory.lastError()));
}

void tst_WebUpdateCore::init()
{
    // Only the maker's certificate is trusted; the stranger uses the same name.
    initClientRun();
}

void tst_WebUpdateCore::cleanup()
{
    cleanupClientRun();
}

// PKG1 is studio 2.5.0 and the main package, and PKG2 is codecs 1.2.0. Lines holding %1 are
// completed with the server's address by start. A package without PackageConfigUrl causes no
// request: languageInstaller's "no language" row, which passes false here, sees only the installer
// request.
QStringList tst_WebUpdateCore::baseConfiguration(bool studioConfigUrl, bool codecsConfigUrl) const
{
    QStringList lines{QStringLiteral("[GENERAL]"), QStringLiteral("Manufacturer=Corvane"),
                      QStringLiteral("MainPackage=PKG1"), QStringLiteral("Languages=1031,2057"),
                      QStringLiteral("[PKG1]"), QStringLiteral("PackageName=studio.msi"),
                      QStringLiteral("PackageDirectory=Studio"), QStringLiteral("Version=2.5.0"),
                      QStringLiteral("ProductCode=") + kStudio, QStringLiteral("UpgradeCode=") + kStudioUpgrade};
    if (studioConfigUrl)
        lines << QStringLiteral("PackageConfigUrl=%1/studio.icf");
    lines << QStringLiteral("[PKG2]") << QStringLiteral("PackageName=codecs.msi")
          << QStringLiteral("PackageDirectory=Codecs") << QStringLiteral("Version=1.2.0")
          << QStringLiteral("ProductCode=") + kCodecs << QStringLiteral("UpgradeCode=") + kCodecsUpgrade;
    if (codecsConfigUrl)
        lines << QStringLiteral("PackageConfigUrl=%1/codecs.icf");
    // [WEBUPDATE] comes last, so lines a test appends (such as InstallerConfigUrl) land in that
    // section. Tests that need a [GENERAL] key, like TeaserConfigUrl, open [GENERAL] again first.
    lines << QStringLiteral("[WEBUPDATE]") << QStringLiteral("Enabled=1")
          << QStringLiteral("ConnectionTimeoutInSeconds=5");
    return lines;
}

// Version 2.6.0 is above the configured 2.5.0. The product code differs from kStudio, but the
// upgrade code is the same. The download URL points at /dl/studio.msi on this test's server, which
// each test answers as it needs.
QByteArray tst_WebUpdateCore::newerStudio(const QStringList &more) const
{
    return webPackage(QStringLiteral("studio.msi"), QStringLiteral("Studio"), QStringLiteral("2.6.0"), kStudioNew,
                      kStudioUpgrade, m_server->url(QStringLiteral("/dl/studio.msi")), more);
}

// Only lines containing %1 go through arg(), so a literal percent sign elsewhere stays as written.
// url(QString()) is the server's base address: "PackageConfigUrl=%1/studio.icf" becomes that base
// followed by "/studio.icf".
void tst_WebUpdateCore::start(const QStringList &configuration, const QString &languageCode, int languageId)
{
    QStringList lines;
    for (const QString &line : configuration)
        lines << (line.contains(QLatin1String("%1")) ? line.arg(m_server->url(QString())) : line);
    startClient(icfBytes(lines), languageCode, languageId);
}

// ---------------------------------------------------------------------------
// The check

void tst_WebUpdateCore::requestWithoutAThreadToWatchItIsNotMade()
{
    // A request's deadline is watched on a thread of its own: where the
    // system will not start one, the request is not made (no session), as
    // without a connection, and the program goes on.
    CWebRequestTracker tracker;
    // 0 is the value OpenSession gives when no request is made.
    platform::HINTERNET session = 0;
    int refused = 0;
    {
        // While threads is alive, thread creation is refused and each attempt is counted. Leaving
        // the block ends the refusal, which the second OpenSession depends on.
        const testsupport::ThreadsRefused threads;
        session = tracker.OpenSession(1, QDeadlineTimer(20000));
        refused = threads.refused();
    }
    // A count above zero shows that OpenSession did try to start its watching thread, rather than
    // failing for some other reason.
    QVERIFY(refused > 0);
    QCOMPARE(session, platform::HINTERNET(0));
    // Once one can be had, it is made.
    session = tracker.OpenSession(1, QDeadlineTimer(20000));
    QVERIFY(session != 0);
    tracker.CloseSession(session);
}

void tst_WebUpdateCore::disabledMakesNoRequest()
{
    // Both packages have config URLs and an installer URL is added, so an enabled check would have
    // made requests. Zero requests shows that Enabled=0 stops all of them.
    QStringList lines = baseConfiguration(true, true);
    // indexOf finds the single "Enabled=1" line that baseConfiguration adds.
    lines.replace(lines.indexOf(QStringLiteral("Enabled=1")), QStringLiteral("Enabled=0"));
    lines << QStringLiteral("InstallerConfigUrl=%1/installer.icf");
    start(lines);
    int count = -1;
    bool ok = false;
    QVERIFY(runCheck(&count, &ok));
    QCOMPARE(count, 0);
    QVERIFY(ok);
    QCOMPARE(m_server->requests().size(), 0);
}

void tst_WebUpdateCore::installerCheck_data()
{
    // The configured main package is studio 2.5.0, so that is the version each row's web installer
    // is compared with.
    QTest::addColumn<QString>("webVersion");
    QTest::addColumn<QString>("useFullUpgrade");
    QTest::addColumn<QString>("webName");
    QTest::addColumn<QString>("expectedName"); // empty: no installer offered

    // "_ALL" is put before the extension: Setup.exe becomes Setup_ALL.exe. A name that already
    // ends in _ALL is left as it is, and a name without an extension is also left as it is, per
    // the last two rows.
    QTest::newRow("newer, always") << "2.6.0" << "ALWAYS" << "Setup.exe" << "Setup_ALL.exe";
    QTest::newRow("same version") << "2.5.0" << "ALWAYS" << "Setup.exe" << "";
    QTest::newRow("older") << "2.4.9" << "ALWAYS" << "Setup.exe" << "";
    // NEVER withholds the installer even at 3.0.0, well above 2.5.0.
    QTest::newRow("never") << "3.0.0" << "NEVER" << "Setup.exe" << "";
    // USEFULLUPGRADE names the version below which the installer is offered.
    QTest::newRow("below the named version") << "2.6.0" << "2.6.0" << "Setup.exe" << "Setup_ALL.exe";
    // The configured 2.5.0 is not below the named 2.5.0, so no installer is offered. In the row
    // above, the named 2.6.0 is above 2.5.0 and the installer is offered.
    QTest::newRow("at the named version") << "2.6.0" << "2.5.0" << "Setup.exe" << "";
    QTest::newRow("already _ALL") << "2.6.0" << "ALWAYS" << "Setup_ALL.exe" << "Setup_ALL.exe";
    QTest::newRow("no extension") << "2.6.0" << "ALWAYS" << "Setup" << "Setup";
}

void tst_WebUpdateCore::installerCheck()
{
    QFETCH(QString, webVersion);
    QFETCH(QString, useFullUpgrade);
    QFETCH(QString, webName);
    QFETCH(QString, expectedName);
    // The web installer carries the upgrade code of the configured studio, and its URL ends in the
    // web name.
    m_server->setResponse(QStringLiteral("/installer.icf"),
                          HttpResponse::ok(webPackage(webName, QStringLiteral("Setup"), webVersion, kStudioNew,
                                                      kStudioUpgrade, m_server->url(QStringLiteral("/dl/")) + webName,
                                                      {QStringLiteral("UseFullUpgrade=") + useFullUpgrade})));
    // Studio 2.7.0 is served so that, when no installer is offered, the package check has
    // something to find. It is also what shows whether studio.icf was asked for at all.
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("studio.msi"), QStringLiteral("Studio"),
                                                      QStringLiteral("2.7.0"), kStudio, kStudioUpgrade,
                                                      m_server->url(QStringLiteral("/dl/studio.msi")))));
    start(baseConfiguration() << QStringLiteral("InstallerConfigUrl=%1/installer.icf"));
    int count = -1;
    bool ok = false;
    QVERIFY(runCheck(&count, &ok));
    QVERIFY(ok);
    const QVector<updateFileInfo_t> list = m_client->GetUpdateList();
    QCOMPARE(count, int(list.size()));
    if (expectedName.isEmpty()) {
        // Without an installer the packages are checked: studio 2.7.0.
        QCOMPARE(count, 1);
        QVERIFY(list.at(0).isPackageFile);
        QCOMPARE(m_server->requestCount(QStringLiteral("/studio.icf")), 1);
        return;
    }
    // An installer found: exactly one record, and no package is checked.
    QCOMPARE(count, 1);
    QCOMPARE(m_server->requestCount(QStringLiteral("/studio.icf")), 0);
    const updateFileInfo_t &record = list.at(0);
    QVERIFY(!record.isPackageFile);
    QCOMPARE(QFileInfo(record.fullTargetPath).fileName(), expectedName);
    // The installer is placed in the temporary folder below the test root, not in the package
    // cache.
    QCOMPARE(QFileInfo(record.fullTargetPath).absolutePath(), m_root->filePath(QStringLiteral("drive/Temp")));
    // The download URL carries the rewritten name as well, so the server is asked for
    // /dl/Setup_ALL.exe rather than the web name.
    QCOMPARE(QUrl(record.downloadUrl).path(), QStringLiteral("/dl/") + expectedName);
}

void tst_WebUpdateCore::languageInstaller_data()
{
    // The language code is turned into a file suffix: "chi-hk" becomes "_chi_hk", with '-'
    // replaced by '_'.
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("languageSize"); // -1: the language file is missing (404)
    QTest::addColumn<QString>("expectedName");

    // 2000000 bytes is accepted and 1999999 is not, so a language installer smaller than 2000000
    // bytes falls back to the _ALL installer.
    QTest::newRow("large enough") << "chi-hk" << qint64(2000000) << "Setup_chi_hk.exe";
    QTest::newRow("too small") << "chi-hk" << qint64(1999999) << "Setup_ALL.exe";
    // No response is set for /dl/Setup_ger.exe, so the server answers 404 and the _ALL installer
    // is chosen.
    QTest::newRow("missing") << "ger" << qint64(-1) << "Setup_ALL.exe";
    // No language: no "_" suffix, no request for a language file.
    QTest::newRow("no language") << "" << qint64(3000000) << "Setup_ALL.exe";
}

void tst_WebUpdateCore::languageInstaller()
{
    QFETCH(QString, code);
    QFETCH(qint64, languageSize);
    QFETCH(QString, expectedName);
    // The host name has a dot of its own, which the suffix must not touch.
    m_server->setResponse(QStringLiteral("/installer.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("Setup.exe"), QStringLiteral("Setup"),
                                                      QStringLiteral("3.0.0"), kStudioNew, kStudioUpgrade,
                                                      m_server->url(QStringLiteral("/dl/Setup.exe")),
                                                      {QStringLiteral("UseFullUpgrade=ALWAYS")})));
    // With a size of -1 no response is registered, which is how the "missing" row gets its 404.
    if (languageSize >= 0) {
        HttpResponse file;
        file.generatedSize = languageSize;
        const QString suffix = code.isEmpty() ? QString() : QLatin1Char('_') + QString(code).replace(QLatin1Char('-'), QLatin1Char('_'));
        // For the "no language" row the empty suffix registers /dl/Setup.exe. Because the request
        // count below is 1, only installer.icf was asked for, and that file was never fetched.
        m_server->setResponse(QStringLiteral("/dl/Setup%1.exe").arg(suffix), file);
    }
    // 3076 is passed as the language id only when there is a code.
    start(baseConfiguration(false) << QStringLiteral("InstallerConfigUrl=%1/installer.icf"), code,
          code.isEmpty() ? 0 : 3076);
    int count = -1;
    QVERIFY(runCheck(&count));
    QCOMPARE(count, 1);
    const updateFileInfo_t record = m_client->GetUpdateList().at(0);
    QCOMPARE(QFileInfo(record.fullTargetPath).fileName(), expectedName);
    // Comparing the whole URL string, host included, shows that the suffix went only into the file
    // name.
    QCOMPARE(QUrl(record.downloadUrl).toString(),
             m_server->url(QStringLiteral("/dl/")) + expectedName);
    if (code.isEmpty())
        QCOMPARE(m_server->requests().size(), 1);
}

void tst_WebUpdateCore::packageCheck_data()
{
    // "same:" registers kStudio itself, and "related:" registers another product under the
    // studio's upgrade code. The version follows the colon.
    QTest::addColumn<QString>("installed");     // "", "same:<version>" or "related:<version>"
    QTest::addColumn<QString>("webVersion");
    QTest::addColumn<QString>("webProduct");
    QTest::addColumn<QStringList>("webMore");
    QTest::addColumn<int>("languageId");
    QTest::addColumn<QStringList>("files");     // file names of the records
    QTest::addColumn<bool>("isPatch");

    const QStringList none;
    // Nothing installed and 2.6.0 above the configured 2.5.0: one record, named after the web
    // file, studio26.msi.
    QTest::newRow("not installed, newer") << "" << "2.6.0" << kStudioNew << none << 0
                                          << QStringList{"studio26.msi"} << false;
    // The web version equals the configured 2.5.0, so nothing is offered.
    QTest::newRow("not installed, same") << "" << "2.5.0" << kStudioNew << none << 0 << QStringList{} << false;
    // The same product code is installed at 2.5.0 and the web carries PatchVersion, so the record
    // is a patch. Without PatchVersion, in the next row, it is a full package.
    QTest::newRow("installed product, newer web, patch")
        << "same:2.5.0" << "2.5.1" << kStudio << QStringList{QStringLiteral("PatchVersion=2.5.1")} << 0
        << QStringList{"studio26.msi"} << true;
    QTest::newRow("installed product, no patch version")
        << "same:2.5.0" << "2.5.1" << kStudio << none << 0 << QStringList{"studio26.msi"} << false;
    // A related product at 2.0.0 is below the web's 2.6.0 and the package is offered. At 3.0.0 in
    // the next row it is above, and nothing is offered.
    QTest::newRow("related product older") << "related:2.0.0" << "2.6.0" << kStudioNew << none << 0
                                           << QStringList{"studio26.msi"} << false;
    QTest::newRow("related product newer") << "related:3.0.0" << "2.6.0" << kStudioNew << none << 0
                                           << QStringList{} << false;
    // With TransformsRequired and language 1031 a second record, 1031.mst, follows the package.
    // With language 0 there is no transform.
    QTest::newRow("transforms, German") << "" << "2.6.0" << kStudioNew
                                        << QStringList{QStringLiteral("TransformsRequired=1")} << 1031
                                        << QStringList{"studio26.msi", "1031.mst"} << false;
    QTest::newRow("transforms, no language") << "" << "2.6.0" << kStudioNew
                                             << QStringList{QStringLiteral("TransformsRequired=1")} << 0
                                             << QStringList{"studio26.msi"} << false;
}

void tst_WebUpdateCore::packageCheck()
{
    QFETCH(QString, installed);
    QFETCH(QString, webVersion);
    QFETCH(QString, webProduct);
    QFETCH(QStringList, webMore);
    QFETCH(int, languageId);
    QFETCH(QStringList, files);
    QFETCH(bool, isPatch);

    // mid(5) and mid(8) strip "same:" and "related:", leaving the version to register.
    if (installed.startsWith(QLatin1String("same:")))
        registerInstalled(kStudio, kStudioUpgrade, installed.mid(5));
    else if (installed.startsWith(QLatin1String("related:")))
        registerInstalled(QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A77}"), kStudioUpgrade, installed.mid(8));
    // The web package sits below /dl/v26/ with its own folder Studio26. This is what lets the test
    // show that the transform's URL is taken from the package URL's folder and the directory from
    // the web file.
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("studio26.msi"), QStringLiteral("Studio26"),
                                                      webVersion, webProduct, kStudioUpgrade,
                                                      m_server->url(QStringLiteral("/dl/v26/studio26.msi")), webMore)));
    start(baseConfiguration(), languageId ? QStringLiteral("ger") : QString(), languageId);
    int count = -1;
    bool ok = false;
    QVERIFY(runCheck(&count, &ok));
    QVERIFY(ok);
    const QVector<updateFileInfo_t> list = m_client->GetUpdateList();
    QStringList names;
    for (const updateFileInfo_t &record : list)
        names << record.fileName;
    QCOMPARE(names, files);
    QCOMPARE(count, int(files.size()));
    if (files.isEmpty())
        return;
    const updateFileInfo_t &package = list.at(0);
    QVERIFY(package.isPackageFile);
    QCOMPARE(package.isPatch, isPatch);
    // packageNumber 1 refers to PKG1, the section of the configuration whose web file offered the
    // package.
    QCOMPARE(package.packageNumber, 1);
    // The directory is the web file's Studio26, not the configuration's Studio.
    QCOMPARE(package.packageDirectory, QStringLiteral("Studio26"));
    QCOMPARE(package.productCode, webProduct);
    if (files.size() > 1) {
        QVERIFY(!list.at(1).isPackageFile);
        // The transform is fetched from the package URL's folder: /dl/v26/ plus 1031.mst.
        QCOMPARE(list.at(1).downloadUrl, m_server->url(QStringLiteral("/dl/v26/1031.mst")));
        QCOMPARE(list.at(1).packageDirectory, QStringLiteral("Studio26"));
    }
}

void tst_WebUpdateCore::failingPackageConfiguration_data()
{
    // The answers are given to the codecs' config URL. Studio before it offers 2.6.0, and sounds
    // after it offers 1.5.0, so count is 1 when the check stops at codecs and 2 when it passes
    // over them.
    QTest::addColumn<HttpResponse>("codecsAnswer"); // for the second of three packages
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("thirdChecked");

    // A redirect to an ftp address gives the check no response. The check then ends failed, and
    // sounds is never asked for.
    HttpResponse refused = HttpResponse::redirect("ftp://127.0.0.1/codecs.icf");
    QTest::newRow("no response") << refused << false << 1 << false;
    // A file that parses but adds no package also ends the check failed.
    QTest::newRow("adds no package") << HttpResponse::ok(icfBytes({QStringLiteral("// nothing here")})) << false << 1
                                     << false;
    // A missing file is passed over; the check goes on.
    QTest::newRow("404 page") << HttpResponse::notFound() << true << 2 << true;
    QTest::newRow("error page with 200") << HttpResponse::ok("<html><head><TITLE>Not Found</TITLE></head></html>")
                                         << true << 2 << true;
    // One byte above kMaxSmallFileBytes: the file is refused as too large and the check goes on.
    HttpResponse huge;
    huge.generatedSize = CWebUpdateCore::kMaxSmallFileBytes + 1;
    QTest::newRow("too large") << huge << true << 2 << true;
    HttpResponse cut = HttpResponse::ok(webPackage(QStringLiteral("codecs.msi"), QStringLiteral("Codecs"),
                                                   QStringLiteral("9.0.0"), kCodecs, kCodecsUpgrade,
                                                   QStringLiteral("http://x.invalid/c.msi")));
    // The body is cut after 20 bytes, shorter than the package text it was built from, so the
    // check passes over it and goes on.
    cut.cutAfter = 20;
    QTest::newRow("short body") << cut << true << 2 << true;
}

void tst_WebUpdateCore::failingPackageConfiguration()
{
    QFETCH(HttpResponse, codecsAnswer);
    QFETCH(bool, succeeded);
    QFETCH(int, count);
    QFETCH(bool, thirdChecked);
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(newerStudio()));
    m_server->setResponse(QStringLiteral("/codecs.icf"), codecsAnswer);
    m_server->setResponse(QStringLiteral("/sounds.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("sounds.msi"), QStringLiteral("Sounds"),
                                                      QStringLiteral("1.5.0"), kSounds, kSounds,
                                                      m_server->url(QStringLiteral("/dl/sounds.msi")))));
    // PKG3 has no UpgradeCode line. Its web file uses kSounds for both codes, and it is not
    // installed, so 1.5.0 above the configured 1.0.0 is offered.
    QStringList lines = baseConfiguration(true, true);
    lines << QStringLiteral("[PKG3]") << QStringLiteral("PackageName=sounds.msi")
          << QStringLiteral("PackageDirectory=Sounds") << QStringLiteral("Version=1.0.0")
          << QStringLiteral("ProductCode=") + kSounds << QStringLiteral("PackageConfigUrl=%1/sounds.icf");
    start(lines);
    int found = -1;
    // ok starts as the opposite of the expected value, so the comparison can pass only if runCheck
    // wrote it.
    bool ok = !succeeded;
    QVERIFY(runCheck(&found, &ok));
    QCOMPARE(ok, succeeded);
    QCOMPARE(found, count);
    QCOMPARE(m_server->requestCount(QStringLiteral("/sounds.icf")), thirdChecked ? 1 : 0);
    // The studio record, from PKG1, comes first whether or not the check failed at codecs.
    QCOMPARE(m_client->GetUpdateList().at(0).fileName, QStringLiteral("studio.msi"));
}

void tst_WebUpdateCore::productQueryThatFailsDecidesNothing_data()
{
    QTest::addColumn<QString>("failing"); // which query of the web package's product
    // Each row makes a different query fail. 0 means no query is made to fail, and it is also the
    // value GetQueryFailure is expected to report.
    QTest::addColumn<long>("code");       // its answer; 0: every query answers

    QTest::newRow("every query answers") << QString() << 0L;
    QTest::newRow("installed product") << QStringLiteral("installed product") << long(platform::ERROR_REGISTRY_CORRUPT);
    QTest::newRow("related products") << QStringLiteral("related products") << long(platform::ERROR_REGISTRY_IO_FAILED);
    QTest::newRow("related product's version") << QStringLiteral("related product's version")
                                               << long(platform::ERROR_ACCESS_DENIED);
}

void tst_WebUpdateCore::productQueryThatFailsDecidesNothing()
{
    QFETCH(QString, failing);
    QFETCH(long, code);
    // Two packages with newer versions on the web.
    m_server->setResponse(QStringLiteral("/studio.icf"), HttpResponse::ok(newerStudio()));
    m_server->setResponse(QStringLiteral("/codecs.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("codecs.msi"), QStringLiteral("Codecs"),
                                                      QStringLiteral("1.3.0"), kCodecs, kCodecsUpgrade,
                                                      m_server->url(QStringLiteral("/dl/codecs.msi")))));
    // Wraps the installer in use, so queries not made to fail get the ordinary answers.
    FailingProductQueries queries(platform::windowsInstaller());
    if (failing == QLatin1String("installed product")) {
        queries.propertyAnswers.insert(QStringLiteral("InstalledProductName"), code);
    } else if (failing == QLatin1String("related products")) {
        queries.relatedAnswer = code;
    } else if (failing == QLatin1String("related product's version")) {
        // A related product is enumerated whose version query then fails. The product code itself
        // is not registered anywhere.
        queries.related = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A77}");
        queries.propertyAnswers.insert(QStringLiteral("VersionString"), code);
    }
    platform::setWindowsInstaller(&queries);
    // Declared after queries, so it is destroyed first: the global installer is reset before the
    // object it points to goes away.
    const auto restore = qScopeGuard([] { platform::setWindowsInstaller(nullptr); });
    start(baseConfiguration(true, true));

    // Collects the debug output from here on, so only the check's own messages are filtered below.
    platform::DebugOutputCapture output;
    int count = -1;
    // Starts opposite to the expected outcome, as in failingPackageConfiguration.
    bool ok = code != 0;
    QVERIFY(runCheck(&count, &ok));
    QCOMPARE(m_client->GetQueryFailure(), code);
    const QStringList said = output.lines().filter(
        QStringLiteral("CWebUpdateCore::_CheckForUpdate() the installed products cannot be read: "));
    if (code == 0) {
        QVERIFY(ok);
        QCOMPARE(count, 2);
        QVERIFY(said.isEmpty());
        return;
    }
    // Nothing is decided on the strength of a query that was not answered:
    // the check ends failed, without the package, and asks nothing more.
    QVERIFY(!ok);
    QCOMPARE(count, 0);
    QVERIFY(m_client->GetUpdateList().isEmpty());
    // Studio is PKG1, so a failed query on it stops the check before the codecs' file is asked
    // for.
    QCOMPARE(m_server->requestCount(QStringLiteral("/codecs.icf")), 0);
    // The message has the system's text for the code and then the number itself, and it is said
    // once.
    QCOMPARE(said, QStringList{QStringLiteral("CWebUpdateCore::_CheckForUpdate() the installed products cannot be "
                                              "read: %1 (%2)")
                                   .arg(platform::system()->FormatMessage(quint32(code)))
                                   .arg(code)});
}

void tst_WebUpdateCore::eachPackageMeetsItsOwnEntry()
{
    // Each package is compared with the entry its own file added: the
    // codecs' web version is older, the studio's newer.
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(newerStudio()));
    // Codecs 1.1.0 is below the configured 1.2.0, and studio 2.6.0 is above 2.5.0.
    m_server->setResponse(QStringLiteral("/codecs.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("codecs.msi"), QStringLiteral("Codecs"),
                                                      QStringLiteral("1.1.0"), kCodecs, kCodecsUpgrade,
                                                      m_server->url(QStringLiteral("/dl/codecs.msi")))));
    start(baseConfiguration(true, true));
    int count = -1;
    QVERIFY(runCheck(&count));
    QCOMPARE(count, 1);
    QCOMPARE(m_client->GetUpdateList().at(0).packageNumber, 1);
    // Each web file added an entry of its own: two packages checked, two entries, even though only
    // one package is offered.
    QCOMPARE(m_settings->GetNumberOfWebUpdatePackages(), 2u);
}

// ---------------------------------------------------------------------------
// Downloads

void tst_WebUpdateCore::packageDownloadAndRewrite()
{
    // A signed package carrying the new product code, upgrade code and version, so that after the
    // rewrite the configuration can be looked up by kStudioNew.
    const QByteArray package = signedPackage(kStudioNew, kStudioUpgrade, QStringLiteral("2.6.0"));
    const QByteArray transform = signedBytes("German transform");
    QVERIFY(!package.isEmpty() && !transform.isEmpty());
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::ok(package));
    m_server->setResponse(QStringLiteral("/dl/1031.mst"), HttpResponse::ok(transform));
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(newerStudio({QStringLiteral("TransformsRequired=1")})));
    // German with id 1031 and TransformsRequired make the check list the transform as a second
    // record.
    start(baseConfiguration(), QStringLiteral("ger"), 1031);
    const QString target = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    // A file at the package's cached name before the check, standing for what the cache already
    // holds. The download must leave it.
    QVERIFY(testsupport::writeFile(target, "the payload's studio 2.5"));
    // Kept to show that neither the check nor the download alone rewrites the configuration.
    const QByteArray configBefore = readFile(cacheFile(QStringLiteral("Installer/Configuration.icf")));
    QVERIFY(!configBefore.isEmpty());

    int count = 0;
    QVERIFY(runCheck(&count));
    QCOMPARE(count, 2);
    // Nothing is rewritten before the files are in place.
    QCOMPARE(readFile(cacheFile(QStringLiteral("Installer/Configuration.icf"))), configBefore);

    int status = -1;
    // "unset" shows that runDownload wrote the path. For package downloads it comes back empty;
    // installer downloads report one.
    QString path = QStringLiteral("unset");
    {
        // Records syncs only within this block, so the sync checks cover just the download.
        const testsupport::SyncRecorder recorder;
        QVERIFY(runDownload(&status, &path));
        // The cached packages are what later runs start from: each reached
        // the disk before its name did, and its folder after.
        QVERIFY(recorder.syncedWithItsFolder(target + QStringLiteral(".ready")));
        QVERIFY(recorder.syncedWithItsFolder(cacheFile(QStringLiteral("Packages/Studio/Setup/1031.mst.ready"))));
    }
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_OK));
    QCOMPARE(path, QString());
    // The downloads wait beside the cache's files until an install takes
    // them: the file the cached configuration names stays.
    QCOMPARE(readFile(target), QByteArray("the payload's studio 2.5"));
    QCOMPARE(readFile(target + QStringLiteral(".ready")), package);
    QCOMPARE(readFile(cacheFile(QStringLiteral("Packages/Studio/Setup/1031.mst.ready"))), transform);
    // No partial files are left in the setup folder once the run has finished.
    QVERIFY(QDir(cacheFile(QStringLiteral("Packages/Studio/Setup"))).entryList({QStringLiteral("*.part")}).isEmpty());
    QTRY_VERIFY(!m_recorder->progress.isEmpty());
    // Progress reaches 100 and never goes down between reports.
    QCOMPARE(m_recorder->progress.last(), 100);
    QVERIFY(std::is_sorted(m_recorder->progress.cbegin(), m_recorder->progress.cend()));
    // Both the package and the transform are listed as downloaded, and this list is what the
    // rewrite is given.
    QCOMPARE(m_client->GetDownloadedPackages().size(), 2);
    // The download alone changes no configuration: the install that takes
    // the downloaded files has it rewritten.
    QCOMPARE(readFile(cacheFile(QStringLiteral("Installer/Configuration.icf"))), configBefore);
    {
        const testsupport::SyncRecorder recorder;
        QVERIFY(m_client->RewriteConfigurationFile(m_client->GetDownloadedPackages()));
        // Later runs start from it: the new file reached the disk before
        // its name did, and its folder after.
        QVERIFY(recorder.syncedWithItsFolder(cacheFile(QStringLiteral("Installer/Configuration.icf"))));
    }

    // The configuration now describes the new studio; the codecs' section
    // is the same bytes.
    const QByteArray after = readFile(cacheFile(QStringLiteral("Installer/Configuration.icf")));
    // The rewritten file is parsed again, from its bytes, with the same settings reader the
    // installer uses.
    CInstallationSettings reread;
    CUnicodeLineBuffer buffer(after);
    reread.LoadSettings(buffer);
    pkgInfo_t *pkg = nullptr;
    QVERIFY(reread.FindPackage(kStudioNew, pkg));
    QCOMPARE(pkg->version, QStringLiteral("2.6.0"));
    // PKG2 comes after PKG1 in the file. Comparing from its header to the end shows that
    // everything after the rewritten studio section is byte for byte the same, even if the studio
    // section's length changed.
    const QByteArray codecs = testsupport::utf16le(QStringLiteral("[PKG2]"), false);
    QCOMPARE(after.mid(after.indexOf(codecs)), configBefore.mid(configBefore.indexOf(codecs)));
}

void tst_WebUpdateCore::rewriteLeavesATooLargeConfiguration()
{
    // The cached configuration grew beyond what a configuration may hold
    // (4 MiB) after the check: it is not read, and stays as it is.
    const QByteArray package = signedPackage(kStudioNew, kStudioUpgrade, QStringLiteral("2.6.0"));
    QVERIFY(!package.isEmpty());
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::ok(package));
    m_server->setResponse(QStringLiteral("/studio.icf"), HttpResponse::ok(newerStudio()));
    start(baseConfiguration());
    QVERIFY(runCheck());
    int status = -1;
    QVERIFY(runDownload(&status));
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_OK));
    const QString path = cacheFile(QStringLiteral("Installer/Configuration.icf"));
    // 4 MiB plus one byte, i.e. 4194305, one above the 4194304 the message names.
    constexpr qint64 kTooLarge = 4 * 1024 * 1024 + 1;
    // A sparse file reaches that size without writing the bytes, after the download has succeeded.
    QVERIFY(testsupport::makeSparse(path, kTooLarge));

    platform::DebugOutputCapture capture;
    // The rewrite answers false and leaves the file's size and content as they were.
    QVERIFY(!m_client->RewriteConfigurationFile(m_client->GetDownloadedPackages()));
    QCOMPARE(QFileInfo(path).size(), kTooLarge);
    QVERIFY(!readFile(path).contains(testsupport::utf16le(QStringLiteral("Version=2.6.0"), false)));
    QVERIFY2(capture.texts().join(QString()).contains(path + QStringLiteral(" was not read: it holds more than 4194304 bytes")),
             qPrintable(capture.texts().join(QString())));
}

void tst_WebUpdateCore::untrustedDownloadReplacesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("unsigned") << "unsigned";
    QTest::newRow("tampered") << "tampered";
    QTest::newRow("untrusted signer") << "stranger";
}

void tst_WebUpdateCore::untrustedDownloadReplacesNothing()
{
    QFETCH(QString, kind);
    // 1900 bytes of content repeated line by line, used unsigned, signed and then altered, or
    // signed by the stranger.
    const QByteArray content = QByteArray("studio 2.6 package\n").repeated(100);
    QByteArray body;
    if (kind == QLatin1String("unsigned")) {
        body = content;
    } else if (kind == QLatin1String("tampered")) {
        body = signedBytes(content);
        // Changes the byte at index 10 of the signed output, so the signature no longer matches
        // the bytes.
        body[10] = 'X';
    } else {
        const QString file = m_work.filePath(QStringLiteral("stranger.bin"));
        QVERIFY(testsupport::writeFile(file, content));
        // Signed with a certificate that has the same organisation name as the trusted one but is
        // itself untrusted.
        QVERIFY(signingfixture::signFile(m_stranger, file));
        body = readFile(file);
        QVERIFY(!body.isEmpty());
    }
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::ok(body));
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(newerStudio()));
    start(baseConfiguration());
    const QString target = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    QVERIFY(testsupport::writeFile(target, "the payload's studio 2.5"));
    QVERIFY(runCheck());
    int status = -1;
    QVERIFY(runDownload(&status));
    // All three kinds end the same way: no cached file is replaced, no partial file is left, and
    // nothing is listed for the rewrite.
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED));
    QCOMPARE(readFile(target), QByteArray("the payload's studio 2.5"));
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    QVERIFY(m_client->GetDownloadedPackages().isEmpty());
    // The configuration still names the payload's studio.
    QVERIFY(readFile(cacheFile(QStringLiteral("Installer/Configuration.icf")))
                .contains(testsupport::utf16le(QStringLiteral("Version=2.5.0"), false)));
}

void tst_WebUpdateCore::cancelInTheMiddle()
{
    // Codecs and sounds arrive whole and signed. The studio transfer stalls at 100000 of 500000
    // bytes.
    const QByteArray first = signedPackage(kCodecs, kCodecsUpgrade, QStringLiteral("1.3.0"));
    const QByteArray sounds = signedPackage(kSounds, kSounds, QStringLiteral("1.5.0"));
    QVERIFY(!first.isEmpty() && !sounds.isEmpty());
    m_server->setResponse(QStringLiteral("/dl/codecs.msi"), HttpResponse::ok(first));
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), stalledDownload(500000, 100000));
    m_server->setResponse(QStringLiteral("/dl/sounds.msi"), HttpResponse::ok(sounds));
    m_server->setResponse(QStringLiteral("/codecs.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("codecs.msi"), QStringLiteral("Codecs"),
                                                      QStringLiteral("1.3.0"), kCodecs, kCodecsUpgrade,
                                                      m_server->url(QStringLiteral("/dl/codecs.msi")))));
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(newerStudio()));
    m_server->setResponse(QStringLiteral("/sounds.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("sounds.msi"), QStringLiteral("Sounds"),
                                                      QStringLiteral("1.5.0"), kSounds, kSounds,
                                                      m_server->url(QStringLiteral("/dl/sounds.msi")))));
    // Codecs first, studio second, sounds third.
    QStringList lines = baseConfiguration(false, true);
    // PKG1's studio has no config URL, so it is not checked. PKG3 reuses its Studio folder under a
    // different product code with the studio's upgrade code, so the web's newer studio is related
    // to it and lands at Packages/Studio/Setup.
    lines << QStringLiteral("[PKG3]") << QStringLiteral("PackageName=studio.msi")
          << QStringLiteral("PackageDirectory=Studio") << QStringLiteral("Version=2.5.0")
          << QStringLiteral("ProductCode={5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A33}")
          << QStringLiteral("UpgradeCode=") + kStudioUpgrade
          << QStringLiteral("PackageConfigUrl=%1/studio.icf") << QStringLiteral("[PKG4]")
          << QStringLiteral("PackageName=sounds.msi") << QStringLiteral("PackageDirectory=Sounds")
          << QStringLiteral("Version=1.0.0") << QStringLiteral("ProductCode=") + kSounds
          << QStringLiteral("PackageConfigUrl=%1/sounds.icf");
    start(lines);
    const QString studio = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    QVERIFY(testsupport::writeFile(studio, "the payload's studio"));
    int count = 0;
    QVERIFY(runCheck(&count));
    QCOMPARE(count, 3);

    // DownloadUpdate starts the run and returns at once. The outcome arrives later through the
    // recorder's statuses.
    QVERIFY(m_client->DownloadUpdate());
    // A second run cannot start while this one is active.
    QVERIFY(!m_client->DownloadUpdate());
    // The transfer of the second file stalls once the server has sent part of it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(studio + QStringLiteral(".part")).size() >= 100000, 20000);
    // The codecs are already in and the sounds not yet started when the cancel comes.
    m_client->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->statuses.size(), 1, 10000);
    QCOMPARE(m_recorder->statuses.at(0).first, int(CWebUpdateCore::DOWNLOAD_CANCELLED));
    // An update that did not arrive whole is not kept in part: the file that
    // did arrive goes too, and nothing in the cache changed.
    QVERIFY(!QFile::exists(cacheFile(QStringLiteral("Packages/Codecs/Setup/codecs.msi"))));
    QVERIFY(!QFile::exists(cacheFile(QStringLiteral("Packages/Codecs/Setup/codecs.msi.ready"))));
    QCOMPARE(readFile(studio), QByteArray("the payload's studio"));
    QVERIFY(!QFile::exists(studio + QStringLiteral(".part")));
    QVERIFY(!QFile::exists(cacheFile(QStringLiteral("Packages/Sounds/Setup/sounds.msi"))));
    QVERIFY(m_client->GetDownloadedPackages().isEmpty());
    // The run has ended: a new one may start.
    int status = -1;
    // The stalled answer is replaced so the new run can finish, showing that the cancelled run
    // freed its place.
    m_server->setResponse(QStringLiteral("/dl/studio.msi"),
                          HttpResponse::ok(signedPackage(kStudioNew, kStudioUpgrade, QStringLiteral("2.6.0"))));
    QVERIFY(runDownload(&status));
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_OK));
}

void tst_WebUpdateCore::incompleteUpdateLeavesAnotherFileAtItsName()
{
    // The same order as cancelInTheMiddle, without sounds: codecs arrive whole, and studio stalls
    // at 100000 of 500000 bytes.
    const QByteArray codecs = signedPackage(kCodecs, kCodecsUpgrade, QStringLiteral("1.3.0"));
    QVERIFY(!codecs.isEmpty());
    m_server->setResponse(QStringLiteral("/dl/codecs.msi"), HttpResponse::ok(codecs));
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), stalledDownload(500000, 100000));
    m_server->setResponse(QStringLiteral("/codecs.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("codecs.msi"), QStringLiteral("Codecs"),
                                                      QStringLiteral("1.3.0"), kCodecs, kCodecsUpgrade,
                                                      m_server->url(QStringLiteral("/dl/codecs.msi")))));
    m_server->setResponse(QStringLiteral("/studio.icf"), HttpResponse::ok(newerStudio()));
    // Codecs first, studio second.
    QStringList lines = baseConfiguration(false, true);
    lines << QStringLiteral("[PKG3]") << QStringLiteral("PackageName=studio.msi")
          << QStringLiteral("PackageDirectory=Studio") << QStringLiteral("Version=2.5.0")
          << QStringLiteral("ProductCode={5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A33}")
          << QStringLiteral("UpgradeCode=") + kStudioUpgrade << QStringLiteral("PackageConfigUrl=%1/studio.icf");
    start(lines);
    const QString studio = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    const QString ready = cacheFile(QStringLiteral("Packages/Codecs/Setup/codecs.msi.ready"));
    int count = 0;
    QVERIFY(runCheck(&count));
    QCOMPARE(count, 2);

    QVERIFY(m_client->DownloadUpdate());
    // The codecs wait, checked, while the second file stalls; another
    // program puts a file of its own at their waiting name.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(studio + QStringLiteral(".part")).size() >= 100000, 20000);
    // At this point the codecs have been verified and wait under their .ready name.
    QCOMPARE(readFile(ready), codecs);
    const QString other = ready + QStringLiteral(".other");
    QVERIFY(testsupport::writeFile(other, "another program's file"));
    // rename replaces the directory entry in one step, so the name now refers to a different file
    // with the same bytes-on-disk name. A removal that went by path alone would remove it.
    QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(ready).constData()), 0);
    m_client->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->statuses.size(), 1, 10000);
    QCOMPARE(m_recorder->statuses.at(0).first, int(CWebUpdateCore::DOWNLOAD_CANCELLED));
    // The update that did not arrive whole took away only its own files:
    // the file at the waiting name is not the download, and stays.
    QCOMPARE(readFile(ready), QByteArray("another program's file"));
    QVERIFY(!QFile::exists(studio + QStringLiteral(".part")));
    QVERIFY(m_client->GetDownloadedPackages().isEmpty());
}

void tst_WebUpdateCore::cancelLeavesTheTeasers()
{
    // The teaser list names two pictures; the first is held back by the
    // server while a download starts and is cancelled.
    const QStringList list{QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=first.png"),
                           QStringLiteral("[TEASER2]"), QStringLiteral("PictureFile=second.png")};
    // The list names two pictures, fetched in turn below the list's folder.
    m_server->setResponse(QStringLiteral("/t/Teasers.icf"), HttpResponse::ok(icfBytes(list)));
    HttpResponse first = HttpResponse::ok("first picture");
    // held keeps the first picture's answer back until releaseHeld, so the teaser run is still
    // busy while the update is cancelled.
    first.held = true;
    m_server->setResponse(QStringLiteral("/t/first.png"), first);
    m_server->setResponse(QStringLiteral("/t/second.png"), HttpResponse::ok("second picture"));
    m_server->setResponse(QStringLiteral("/studio.icf"), HttpResponse::ok(newerStudio()));
    HttpResponse silent;
    // A silent answer never responds, so the download hangs on its request until the cancel.
    silent.silent = true;
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), silent);
    // [GENERAL] is opened again because the base configuration ends in [WEBUPDATE].
    start(baseConfiguration() << QStringLiteral("[GENERAL]") << QStringLiteral("TeaserConfigUrl=%1/t/Teasers.icf"));
    QVERIFY(runCheck());
    QVERIFY(m_client->DownloadTeasers());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(QStringLiteral("/t/first.png")), 1, 20000);

    QVERIFY(m_client->DownloadUpdate());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(QStringLiteral("/dl/studio.msi")), 1, 20000);
    m_client->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->statuses.size(), 1, 20000);
    QCOMPARE(m_recorder->statuses.at(0).first, int(CWebUpdateCore::DOWNLOAD_CANCELLED));
    // The cancel ended only the download: the teaser run had not reported yet.
    QVERIFY(m_recorder->teasers.isEmpty());

    // The teasers go on to their end.
    m_server->releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->teasers.size(), 1, 20000);
    // The teaser run reports success. The second picture was asked for only after the first was
    // released.
    QVERIFY(m_recorder->teasers.at(0));
    QCOMPARE(m_server->requestCount(QStringLiteral("/t/second.png")), 1);
    QCOMPARE(readFile(cacheFile(QStringLiteral("Installer/Teasers/first.png"))), QByteArray("first picture"));
    QCOMPARE(readFile(cacheFile(QStringLiteral("Installer/Teasers/second.png"))), QByteArray("second picture"));
}

void tst_WebUpdateCore::createFailure()
{
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::ok(signedBytes("studio 2.6")));
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(newerStudio()));
    start(baseConfiguration());
    // A file where the package folder should be.
    QVERIFY(testsupport::writeFile(cacheFile(QStringLiteral("Packages/Studio")), "in the way"));
    QVERIFY(runCheck());
    int status = -1;
    QVERIFY(runDownload(&status));
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_WRITE_FAILED));

    if (::geteuid() == 0)
        return; // the super-user is never denied access
    QVERIFY(QFile::remove(cacheFile(QStringLiteral("Packages/Studio"))));
    const QString setup = cacheFile(QStringLiteral("Packages/Studio/Setup"));
    QVERIFY(QDir().mkpath(setup));
    // Read and execute but no write: creating the download in the folder is refused with
    // ACCESS_DENIED.
    QVERIFY(QFile::setPermissions(setup, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QVERIFY(runDownload(&status));
    // Permissions are restored before the comparison, so a failing comparison does not leave a
    // folder the cleanup cannot empty.
    QFile::setPermissions(setup, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_ACCESS_DENIED));
}

void tst_WebUpdateCore::emptyListDownloadsNothing()
{
    // Neither package has a config URL, so the check finds nothing.
    start(baseConfiguration(false));
    QVERIFY(runCheck());
    // Drops the check's requests, so the count below covers only the download.
    m_server->clearRequests();
    int status = -1;
    QString path = QStringLiteral("unset");
    QVERIFY(runDownload(&status, &path));
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_OK));
    QCOMPARE(path, QString());
    QCOMPARE(m_server->requests().size(), 0);
}

void tst_WebUpdateCore::installerDownload_data()
{
    QTest::addColumn<bool>("signedFile");
    QTest::addColumn<qint64>("cutAfter");
    QTest::addColumn<bool>("cancel"); // the body stalls after cutAfter bytes, then the run is cancelled
    QTest::addColumn<int>("status");
    // cutAfter -1 leaves the body whole. A body cut at 500 bytes ends as TRANSFER_FAILED, and one
    // stalled at 500 bytes and cancelled ends as CANCELLED.
    QTest::newRow("signed") << true << qint64(-1) << false << int(CWebUpdateCore::DOWNLOAD_OK);
    QTest::newRow("unsigned") << false << qint64(-1) << false << int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED);
    QTest::newRow("short body") << true << qint64(500) << false << int(CWebUpdateCore::DOWNLOAD_TRANSFER_FAILED);
    QTest::newRow("cancelled") << true << qint64(500) << true << int(CWebUpdateCore::DOWNLOAD_CANCELLED);
}

void tst_WebUpdateCore::installerDownload()
{
    QFETCH(bool, signedFile);
    QFETCH(qint64, cutAfter);
    QFETCH(bool, cancel);
    QFETCH(int, status);
    // A newer installer of the same suite: a program with its payload.
    const QString script = m_work.filePath(QStringLiteral("setup.sh"));
    // A small script padded with 4000 '#' bytes, which the fixture turns into an installer for the
    // suite's upgrade code at version 3.0.0.
    QVERIFY(testsupport::writeFile(script, QByteArray("#!/bin/sh\nexit 0\n") + QByteArray(4000, '#')));
    QString error;
    const QString program = webupdatefixture::suiteInstaller(m_work.path(), script, QStringLiteral("Corvane"),
                                                             kStudioUpgrade, QStringLiteral("3.0.0"), &error);
    QVERIFY2(!program.isEmpty(), qPrintable(error));
    const QByteArray content = readFile(program);
    HttpResponse installer = HttpResponse::ok(signedFile ? signedBytes(content) : content);
    if (cancel)
        installer.stallAfter = cutAfter;
    else
        installer.cutAfter = cutAfter;
    // Served under the _ALL name, because the check rewrites Setup.exe into Setup_ALL.exe, as
    // installerCheck shows.
    m_server->setResponse(QStringLiteral("/dl/Setup_ALL.exe"), installer);
    m_server->setResponse(QStringLiteral("/installer.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("Setup.exe"), QStringLiteral("Setup"),
                                                      QStringLiteral("3.0.0"), kStudioNew, kStudioUpgrade,
                                                      m_server->url(QStringLiteral("/dl/Setup.exe")),
                                                      {QStringLiteral("UseFullUpgrade=ALWAYS")})));
    start(baseConfiguration(false) << QStringLiteral("InstallerConfigUrl=%1/installer.icf"));
    QVERIFY(runCheck());
    int result = -1;
    QString path;
    const QString temp = m_root->filePath(QStringLiteral("drive/Temp"));
    if (cancel) {
        QVERIFY(m_client->DownloadUpdate());
        // The run first makes a private folder below Temp. The test finds it as the single
        // subfolder, then waits for its partial file to reach the stall point.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(), 20000);
        const QString folder = temp + QLatin1Char('/') + QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).first();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder + QStringLiteral("/Setup_ALL.exe.part")).size() >= cutAfter, 20000);
        m_client->Cancel();
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->statuses.size(), 1, 10000);
        // A cancelled run reports through the recorder rather than through runDownload.
        result = m_recorder->statuses.last().first;
        path = m_recorder->statuses.last().second;
    } else {
        QVERIFY(runDownload(&result, &path));
    }
    QCOMPARE(result, status);
    if (status != CWebUpdateCore::DOWNLOAD_OK) {
        // Nothing of a download that did not arrive whole and verified is
        // left in the temporary folder, not even its private folder.
        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // Every failure except NOT_TRUSTED is checked for an empty path. The path of an untrusted
        // download is not checked.
        if (status != CWebUpdateCore::DOWNLOAD_NOT_TRUSTED)
            QCOMPARE(path, QString());
        return;
    }
    // A folder of its own below the temporary folder, for this user only.
    const QFileInfo file(path);
    QCOMPARE(file.fileName(), QStringLiteral("Setup_ALL.exe"));
    // The file sits one folder below Temp, in a folder of its own that is not Temp itself.
    QCOMPARE(QFileInfo(file.absolutePath()).absolutePath(), temp);
    QVERIFY(file.absolutePath() != temp);
    struct stat folder {};
    QCOMPARE(::stat(QFile::encodeName(file.absolutePath()).constData(), &folder), 0);
    // 0700: only the owner can read, write or enter the folder.
    QCOMPARE(int(folder.st_mode & 0777), 0700);
    // signedFile is true in every row that reaches this point, so the file must exist and be
    // executable.
    QCOMPARE(file.exists(), signedFile);
    if (signedFile)
        QVERIFY(file.isExecutable());
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
}

void tst_WebUpdateCore::hostileNamesWriteNothingOutside()
{
    // Package names, a package folder and teaser names that climb out.
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("../../../evil.msi"), QStringLiteral("Studio"),
                                                      QStringLiteral("2.6.0"), kStudioNew, kStudioUpgrade,
                                                      m_server->url(QStringLiteral("/dl/evil.msi")))));
    // A package folder of "../..". With codecs 9.0.0 above 1.2.0, it would otherwise be offered.
    m_server->setResponse(QStringLiteral("/codecs.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("codecs.msi"), QStringLiteral("../.."),
                                                      QStringLiteral("9.0.0"), kCodecs, kCodecsUpgrade,
                                                      m_server->url(QStringLiteral("/dl/codecs.msi")))));
    // The teaser list climbs out with "..", uses a backslash, and names an absolute path. One
    // name, ok.png, is acceptable.
    m_server->setResponse(QStringLiteral("/teasers/Teasers.icf"),
                          HttpResponse::ok(icfBytes({QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=../../x.png"),
                                                QStringLiteral("TextFile=..\\x.exe"),
                                                QStringLiteral("FontFile=/hostile-absolute/abs.ttf"),
                                                QStringLiteral("PictureFileRTL=ok.png")})));
    HttpResponse anything = HttpResponse::ok(signedBytes("payload"));
    // Every address is served, so a file that is missing afterwards was refused by name rather
    // than by a 404.
    for (const QString &path : {QStringLiteral("/x.png"), QStringLiteral("/teasers/ok.png"), QStringLiteral("/dl/evil.msi"),
                                QStringLiteral("/dl/codecs.msi"), QStringLiteral("/x.exe"), QStringLiteral("/hostile-absolute/abs.ttf")})
        m_server->setResponse(path, anything);
    start(baseConfiguration(true, true) << QStringLiteral("[GENERAL]")
                                        << QStringLiteral("TeaserConfigUrl=%1/teasers/Teasers.icf"));
    // Snapshot of every file below the root, hidden ones included, taken before the check.
    const QStringList before = [this] {
        QStringList files;
        QDirIterator it(m_root->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }();
    int count = -1;
    QVERIFY(runCheck(&count));
    // Both packages are refused for their names, so nothing is offered.
    QCOMPARE(count, 0);
    QVERIFY(m_client->DownloadTeasers());
    QTRY_COMPARE(m_recorder->teasers.size(), 1);

    QStringList added;
    QDirIterator it(m_root->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!before.contains(file))
            added << QDir(m_root->path()).relativeFilePath(file);
    }
    added.sort();
    // The teaser folder lies in the cache below the configured product's code.
    const QString teasers = QStringLiteral("drive/ProgramData/MarlInstallerCache/") + kStudio
        + QStringLiteral("/Installer/Teasers/");
    // Only the list and the acceptable picture were added anywhere below the root.
    QCOMPARE(added, QStringList({teasers + QStringLiteral("Teasers.icf"), teasers + QStringLiteral("ok.png")}));
    QVERIFY(!QFile::exists(QStringLiteral("/hostile-absolute/abs.ttf")));
    // The picture that climbs out was never even requested.
    QCOMPARE(m_server->requestCount(QStringLiteral("/x.png")), 0);
}

void tst_WebUpdateCore::whatStandsInTheCacheIsNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("action");  // package, installer, teasers, local teasers, rewrite
    QTest::addColumn<QString>("place");   // below the unpack folder, or below the root with "root:"
    QTest::addColumn<QString>("planted"); // file link, dangling link, folder link, fifo
    QTest::addColumn<int>("result");      // the download's status; for the others 1 (true) or 0

    // A planted file, link or fifo at a file's name is replaced and the run succeeds. A folder
    // that links out is refused with ACCESS_DENIED, and the teaser and rewrite rows answer 0.
    const int ok = CWebUpdateCore::DOWNLOAD_OK;
    const int denied = CWebUpdateCore::DOWNLOAD_ACCESS_DENIED;
    QTest::newRow("package folder a link out") << "package" << "Packages/Studio" << "folder link" << denied;
    QTest::newRow("setup folder a link out") << "package" << "Packages/Studio/Setup" << "folder link" << denied;
    QTest::newRow("package a link") << "package" << "Packages/Studio/Setup/studio.msi.ready" << "file link" << ok;
    QTest::newRow("package a dangling link") << "package" << "Packages/Studio/Setup/studio.msi.ready"
                                             << "dangling link" << ok;
    QTest::newRow("package a fifo") << "package" << "Packages/Studio/Setup/studio.msi.ready" << "fifo" << ok;
    QTest::newRow("partial download a link") << "package" << "Packages/Studio/Setup/studio.msi.part" << "file link"
                                             << ok;
    QTest::newRow("temporary folder a link out") << "installer" << "root:drive/Temp" << "folder link" << denied;
    QTest::newRow("teaser list a link") << "teasers" << "Installer/Teasers/Teasers.icf" << "file link" << 1;
    QTest::newRow("teaser list a dangling link") << "teasers" << "Installer/Teasers/Teasers.icf" << "dangling link"
                                                 << 1;
    QTest::newRow("teaser picture a dangling link") << "teasers" << "Installer/Teasers/one.png" << "dangling link"
                                                    << 1;
    QTest::newRow("teaser folder a link out") << "teasers" << "Installer/Teasers" << "folder link" << 0;
    QTest::newRow("local teaser list a fifo") << "local teasers" << "Installer/Teasers/Teasers.icf" << "fifo" << 0;
    QTest::newRow("local teaser list a link") << "local teasers" << "Installer/Teasers/Teasers.icf" << "file link"
                                              << 0;
    QTest::newRow("cached configuration a link") << "rewrite" << "Installer/Configuration.icf" << "file link" << 0;
    QTest::newRow("cached configuration a fifo") << "rewrite" << "Installer/Configuration.icf" << "fifo" << 0;
}

void tst_WebUpdateCore::whatStandsInTheCacheIsNeverWrittenThrough()
{
    QFETCH(QString, action);
    QFETCH(QString, place);
    QFETCH(QString, planted);
    QFETCH(int, result);

    // What the web offers: Studio 2.6, a newer installer, a teaser list.
    const QByteArray package = signedPackage(kStudioNew, kStudioUpgrade, QStringLiteral("2.6.0"));
    QVERIFY(!package.isEmpty());
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::ok(package));
    m_server->setResponse(QStringLiteral("/studio.icf"), HttpResponse::ok(newerStudio()));
    const QByteArray installer = signedBytes(QByteArray("an installer\n").repeated(100));
    m_server->setResponse(QStringLiteral("/dl/Setup_ALL.exe"), HttpResponse::ok(installer));
    m_server->setResponse(QStringLiteral("/installer.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("Setup.exe"), QStringLiteral("Setup"),
                                                      QStringLiteral("3.0.0"), kStudioNew, kStudioUpgrade,
                                                      m_server->url(QStringLiteral("/dl/Setup.exe")),
                                                      {QStringLiteral("UseFullUpgrade=ALWAYS")})));
    const QByteArray list = icfBytes({QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=one.png")});
    m_server->setResponse(QStringLiteral("/t/Teasers.icf"), HttpResponse::ok(list));
    m_server->setResponse(QStringLiteral("/t/one.png"), HttpResponse::ok("picture one"));
    // Config URLs are given only where the package is checked. The rewrite also needs a download
    // to describe.
    QStringList lines = baseConfiguration(action == QLatin1String("package") || action == QLatin1String("rewrite"));
    if (action == QLatin1String("installer"))
        lines << QStringLiteral("InstallerConfigUrl=%1/installer.icf");
    if (action == QLatin1String("local teasers"))
        lines.replace(lines.indexOf(QStringLiteral("Enabled=1")), QStringLiteral("Enabled=0"));
    lines << QStringLiteral("[GENERAL]") << QStringLiteral("TeaserConfigUrl=%1/t/Teasers.icf");
    start(lines);
    if (action == QLatin1String("rewrite")) {
        // The download the rewrite describes, made before anything stands
        // in the way.
        QVERIFY(runCheck());
        int status = -1;
        QVERIFY(runDownload(&status));
        QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_OK));
    }

    // A person's file and folder outside the root, and what stands at place.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    // A person's own file and folder outside the root. Any write through a planted entry would
    // show up there.
    QVERIFY(testsupport::writeFile(outside.filePath(QStringLiteral("own.txt")), "a person's own file"));
    QVERIFY(QDir().mkpath(outside.filePath(QStringLiteral("folder"))));
    // "root:" places go below the test root; the others go below the cache.
    const QString path = place.startsWith(QLatin1String("root:")) ? m_root->filePath(place.mid(5)) : cacheFile(place);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // Whatever stands at the place, folder or file, is removed before planting.
    QVERIFY(QDir(path).removeRecursively() && (!QFile::exists(path) || QFile::remove(path)));
    QStringList fifos;
    if (planted == QLatin1String("file link")) {
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("own.txt")), path));
    } else if (planted == QLatin1String("dangling link")) {
        // The link's target does not exist. A write through it would create made.txt outside, and
        // the tree comparison would catch that.
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("made.txt")), path));
    } else if (planted == QLatin1String("folder link")) {
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("folder")), path));
    } else {
        // A fifo blocks an open for reading or writing until the other end is opened. It is
        // recorded so endsWithoutWaitingOn can open that end and let the run go on.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        fifos << path;
    }
    const QMap<QString, QByteArray> before = testsupport::treeBelow(outside.path());

    if (action == QLatin1String("package") || action == QLatin1String("installer")) {
        QVERIFY(runCheck());
        int status = -1;
        QVERIFY2(endsWithoutWaitingOn(fifos, [&] { return runDownload(&status); }), "the download waits on a fifo");
        QCOMPARE(status, result);
        // An OK status here means the package reached a file of its own at the planted name.
        if (action == QLatin1String("package") && status == CWebUpdateCore::DOWNLOAD_OK)
            QCOMPARE(readFile(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi.ready"))), package);
    } else if (action.endsWith(QLatin1String("teasers"))) {
        QVERIFY(m_client->DownloadTeasers());
        QVERIFY2(endsWithoutWaitingOn(fifos,
                                      [&] {
                                          QElapsedTimer timer;
                                          timer.start();
                                          // qWait lets the event loop deliver the teaser report,
                                          // for at most 30 seconds.
                                          while (m_recorder->teasers.isEmpty() && timer.elapsed() < 30000)
                                              QTest::qWait(5);
                                          return !m_recorder->teasers.isEmpty();
                                      }),
                 "the teasers wait on a fifo");
        QCOMPARE(m_recorder->teasers.size(), 1);
        QCOMPARE(m_recorder->teasers.at(0), bool(result));
        if (result) {
            // The cache holds the web's files as plain files of its own.
            QCOMPARE(readFile(cacheFile(QStringLiteral("Installer/Teasers/Teasers.icf"))), list);
            QCOMPARE(readFile(cacheFile(QStringLiteral("Installer/Teasers/one.png"))), QByteArray("picture one"));
            QVERIFY(!QFileInfo(path).isSymLink());
        }
    } else {
        bool rewritten = true;
        // The rewrite runs on its own thread, so an open blocking on a fifo does not hold up the
        // test thread. rewritten starts true, so every row's expected false must come from the
        // call.
        std::unique_ptr<QThread> rewrite(QThread::create([&] {
            rewritten = m_client->RewriteConfigurationFile(m_client->GetDownloadedPackages());
        }));
        rewrite->start();
        QVERIFY2(endsWithoutWaitingOn(fifos, [&] { return rewrite->wait(QDeadlineTimer(30000)); }),
                 "the rewrite waits on a fifo");
        QCOMPARE(rewritten, bool(result));
    }
    // Nothing outside was written, made or removed.
    QCOMPARE(testsupport::treeBelow(outside.path()), before);
}

// ---------------------------------------------------------------------------
// Teasers

void tst_WebUpdateCore::teasers_data()
{
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("teaserUrl");     // %1: the server
    QTest::addColumn<QStringList>("pictures");  // the teasers in the model afterwards
    QTest::addColumn<bool>("result");

    // The cache holds a local list with local.png, and the configuration has conf.png. When the
    // web is disabled, missing or unnamed, the local list is used. When the web answers, its two
    // pictures take the local one's place. conf.png stays in every row.
    QTest::newRow("disabled: local") << "0" << "%1/t/Teasers.icf" << QStringList{"conf.png", "local.png"} << true;
    QTest::newRow("enabled: web") << "1" << "%1/t/Teasers.icf"
                                  << QStringList{"conf.png", "web1.png", "web2.png"} << true;
    QTest::newRow("web missing: local") << "1" << "%1/t/Missing.icf" << QStringList{"conf.png", "local.png"} << true;
    QTest::newRow("no address: local") << "1" << "" << QStringList{"conf.png", "local.png"} << true;
}

void tst_WebUpdateCore::teasers()
{
    QFETCH(QString, enabled);
    QFETCH(QString, teaserUrl);
    QFETCH(QStringList, pictures);
    QFETCH(bool, result);
    m_server->setResponse(QStringLiteral("/t/Teasers.icf"),
                          HttpResponse::ok(icfBytes({QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=web1.png"),
                                                QStringLiteral("[TEASER2]"), QStringLiteral("PictureFile=web2.png")})));
    m_server->setResponse(QStringLiteral("/t/web1.png"), HttpResponse::ok("picture one"));
    m_server->setResponse(QStringLiteral("/t/web2.png"), HttpResponse::ok("picture two"));
    QStringList lines = baseConfiguration(false);
    // The single "Enabled=1" line is replaced by the row's value.
    lines.replace(lines.indexOf(QStringLiteral("Enabled=1")), QStringLiteral("Enabled=") + enabled);
    lines << QStringLiteral("[GENERAL]") << QStringLiteral("TeaserConfigUrl=") + teaserUrl
          << QStringLiteral("[TEASER1]") << QStringLiteral("PictureFile=conf.png");
    QVERIFY(testsupport::writeFile(cacheFile(QStringLiteral("Installer/Teasers/Teasers.icf")),
                                   icfBytes({QStringLiteral("[TEASER3]"), QStringLiteral("PictureFile=local.png")})));
    start(lines);
    QVERIFY(m_client->DownloadTeasers());
    QTRY_COMPARE(m_recorder->teasers.size(), 1);
    QCOMPARE(m_recorder->teasers.at(0), result);
    QStringList found;
    // Reads the teasers from the settings model that the run filled.
    for (uint i = 0; i < m_settings->GetNumberOfTeasers(); ++i) {
        teaserInfo_t teaser;
        QVERIFY(m_settings->GetTeaser(i, teaser));
        found << teaser.pictureFile;
    }
    QCOMPARE(found, pictures);
    if (enabled == QLatin1String("0"))
        QCOMPARE(m_server->requests().size(), 0);
    if (pictures.contains(QStringLiteral("web1.png"))) {
        // The second web picture reached the cache, not only the first.
        QCOMPARE(readFile(cacheFile(QStringLiteral("Installer/Teasers/web2.png"))), QByteArray("picture two"));
    }
}

void tst_WebUpdateCore::teaserFilesFetchedOnce()
{
    m_server->setResponse(QStringLiteral("/t/Teasers.icf"),
                          HttpResponse::ok(icfBytes({QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=have.png"),
                                                QStringLiteral("TextFile=new.txt")})));
    m_server->setResponse(QStringLiteral("/t/new.txt"), HttpResponse::ok("1 New"));
    m_server->setResponse(QStringLiteral("/t/have.png"), HttpResponse::ok("web picture"));
    // A picture already in the cache is not fetched again, and its content stays the local one.
    QVERIFY(testsupport::writeFile(cacheFile(QStringLiteral("Installer/Teasers/have.png")), "local picture"));
    start(baseConfiguration(false) << QStringLiteral("[GENERAL]") << QStringLiteral("TeaserConfigUrl=%1/t/Teasers.icf"));
    QVERIFY(m_client->DownloadTeasers());
    QTRY_COMPARE(m_recorder->teasers.size(), 1);
    QCOMPARE(m_server->requestCount(QStringLiteral("/t/have.png")), 0);
    QCOMPARE(m_server->requestCount(QStringLiteral("/t/new.txt")), 1);
    QCOMPARE(readFile(cacheFile(QStringLiteral("Installer/Teasers/have.png"))), QByteArray("local picture"));
    // Re-reading the teaser information reads the list now on disk: the
    // web's, once more, and nothing else.
    QVERIFY(m_client->UpdateTeaserInfo());
    // The re-read sends a second report.
    QTRY_COMPARE(m_recorder->teasers.size(), 2);
    QCOMPARE(m_settings->GetNumberOfTeasers(), 2u);
}

// ---------------------------------------------------------------------------
// Estimate, progress, stop

void tst_WebUpdateCore::estimate_data()
{
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("downloaded");
    QTest::addColumn<quint64>("sinceTick");
    QTest::addColumn<quint64>("last");
    QTest::addColumn<quint64>("expected");

    // The rows fit a three-second tick. First tick: 3 s × 30000000 / 1000000 = 90. Later ticks
    // divide what remains by the bytes since the last tick: 3 s × 20000000 / 2000000 = 30.
    QTest::newRow("first tick") << quint64(30000000) << quint64(1000000) << quint64(1000000) << quint64(0) << quint64(90);
    QTest::newRow("later tick") << quint64(30000000) << quint64(10000000) << quint64(2000000) << quint64(90)
                                << quint64(30);
    // Nothing new since the last tick: the previous estimate, 42, is kept.
    QTest::newRow("nothing new keeps the estimate") << quint64(30000000) << quint64(10000000) << quint64(0)
                                                    << quint64(42) << quint64(42);
    QTest::newRow("nothing yet") << quint64(30000000) << quint64(0) << quint64(0) << quint64(0) << quint64(0);
    // An unknown total of 0 gives 0, as does a download that exceeds its declared total, whatever
    // the last estimate was.
    QTest::newRow("unknown total") << quint64(0) << quint64(5000000) << quint64(5000000) << quint64(0) << quint64(0);
    QTest::newRow("more than declared") << quint64(1000) << quint64(2000) << quint64(500) << quint64(7) << quint64(0);
    // 3 s × 6000000000 / 300000000 = 60. The values are beyond 32 bits.
    QTest::newRow("beyond 4 GiB") << quint64(12000000000ull) << quint64(6000000000ull) << quint64(300000000)
                                  << quint64(100) << quint64(60);
}

void tst_WebUpdateCore::estimate()
{
    QFETCH(quint64, total);
    QFETCH(quint64, downloaded);
    QFETCH(quint64, sinceTick);
    QFETCH(quint64, last);
    QFETCH(quint64, expected);
    QCOMPARE(CWebUpdateCore::EstimateRemainingSeconds(total, downloaded, sinceTick, last), expected);
}

void tst_WebUpdateCore::estimateTimerDuringADownload()
{
    // A download that stalls after a tenth of its bytes.
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), stalledDownload(1000000, 100000));
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(newerStudio()));
    start(baseConfiguration());
    QVERIFY(runCheck());
    QVERIFY(m_client->DownloadUpdate());
    // The first tick, on this thread, takes the rate of its first three
    // seconds for the whole download: 3 s x 10 = 30 s once the tenth is in.
    // (At most that tenth came in, so the estimate is no shorter.)
    QTRY_VERIFY_WITH_TIMEOUT(!m_recorder->timers.isEmpty(), 10000);
    QVERIFY2(m_recorder->timers.first() >= 30, qPrintable(QString::number(m_recorder->timers.first())));
    QTRY_COMPARE(m_recorder->progress.last(), 10);
    m_client->Cancel();
    QTRY_COMPARE(m_recorder->statuses.size(), 1);
    QCOMPARE(m_recorder->statuses.at(0).first, int(CWebUpdateCore::DOWNLOAD_CANCELLED));
    // The run stopped its timer.
    const int ticks = m_recorder->timers.size();
    // Waits longer than the three seconds of a tick, so a running timer would have added an entry.
    QTest::qWait(3500);
    QCOMPARE(m_recorder->timers.size(), ticks);
}

void tst_WebUpdateCore::progressPercent()
{
    // A total of 0 gives -1. The results are rounded down, 999 of 1000 being 99, and capped at 100
    // when more than the total arrived.
    QCOMPARE(CWebUpdateCore::ProgressPercent(0, 0), -1);
    QCOMPARE(CWebUpdateCore::ProgressPercent(10, 0), -1);
    QCOMPARE(CWebUpdateCore::ProgressPercent(0, 10), 0);
    QCOMPARE(CWebUpdateCore::ProgressPercent(999, 1000), 99);
    // Values beyond 32 bits: 5000000000 of 10000000000 gives 50.
    QCOMPARE(CWebUpdateCore::ProgressPercent(5000000000ull, 10000000000ull), 50);
    QCOMPARE(CWebUpdateCore::ProgressPercent(2000, 1000), 100);
}

void tst_WebUpdateCore::stopEndsAStalledDownload()
{
    // The transfer stalls after 1000 of 1000000 bytes.
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), stalledDownload(1000000, 1000));
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(newerStudio()));
    start(baseConfiguration());
    QVERIFY(runCheck());
    QVERIFY(m_client->DownloadUpdate());
    const QString part = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi.part"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() >= 1000, 20000);
    // Stopped within the wait, without killing the thread.
    QVERIFY(m_client->Stop(5000));
    QVERIFY(!QFile::exists(part));
    QVERIFY(!QFile::exists(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"))));
    // A stopped client takes no more work.
    QVERIFY(!m_client->DownloadUpdate());
}

// ---------------------------------------------------------------------------
// The URL-opening thread procedure

void tst_WebUpdateCore::internetOpenUrlThread_data()
{
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<bool>("withUrl");
    // The same procedure is either run on a QThread or called directly. The second argument
    // differs between the two: 20 on the thread, 0 when called.
    QTest::addColumn<bool>("onThread"); // started as a thread, else called

    QTest::newRow("called") << true << true << false;
    QTest::newRow("on a thread of its own") << true << true << true;
    QTest::newRow("no session") << false << true << false;
    QTest::newRow("no URL") << true << false << false;
}

void tst_WebUpdateCore::internetOpenUrlThread()
{
    QFETCH(bool, withSession);
    QFETCH(bool, withUrl);
    QFETCH(bool, onThread);
    m_server->setResponse(QStringLiteral("/open"), HttpResponse::ok("the opened body"));
    platform::Internet *net = platform::internet();
    // A real session, opened with the preconfigured access type, that the guard below closes.
    const platform::HINTERNET session =
        net->InternetOpen(QStringLiteral("Installer"), platform::INTERNET_OPEN_TYPE_PRECONFIG);
    QVERIFY(session);
    const auto closeSession = qScopeGuard([&] { net->InternetCloseHandle(session); });

    // The request field holds a mark: a record that opens nothing keeps it.
    constexpr platform::HINTERNET kMark = 0x5eed;
    internetOpenUrlInfo_t info;
    info.internet = withSession ? session : 0;
    info.url = withUrl ? m_server->url(QStringLiteral("/open")) : QString();
    info.request = kMark;
    platform::DebugOutputCapture output;
    // answer starts at 1, so the comparison shows the procedure returned 0 whether or not it
    // opened anything.
    quint32 answer = 1;
    if (onThread) {
        std::unique_ptr<QThread> thread(
            QThread::create([&info, &answer] { answer = CWebUpdateCore::InternetOpenURLThread(&info, 20); }));
        thread->start();
        QVERIFY(thread->wait(30000));
    } else {
        answer = CWebUpdateCore::InternetOpenURLThread(&info, 0);
    }
    QCOMPARE(answer, 0u);

    const bool opens = withSession && withUrl;
    // "Opening URL: " is logged, and the server asked, only when both a session and a URL are
    // given.
    QCOMPARE(output.lines().contains(QStringLiteral("Opening URL: ")), opens);
    QCOMPARE(m_server->requestCount(QStringLiteral("/open")), opens ? 1 : 0);
    if (!opens) {
        QCOMPARE(info.request, kMark);
        return;
    }
    // The caller owns the request: it reads the body and closes it.
    QVERIFY(info.request != 0 && info.request != kMark);
    QByteArray body;
    char buffer[64];
    quint32 read = 0;
    // Reads in 64-byte pieces until a read fails or returns no bytes.
    while (net->InternetReadFile(info.request, buffer, sizeof buffer, &read) && read > 0)
        body.append(buffer, qsizetype(read));
    QCOMPARE(body, QByteArray("the opened body"));
    QVERIFY(net->InternetCloseHandle(info.request));
}

// Runs the tests without a GUI application. The core event loop still serves the QTRY_ waits and
// qWait.
QTEST_GUILESS_MAIN(tst_WebUpdateCore)
#include "tst_webupdatecore.moc"
