// The web-update client against a hostile server on loopback: downloads
// that are signed but not what their description claims (another product,
// an older version, no package at all, a patch of another product), web
// descriptions that try to steer the install (Windows Installer options,
// later checks sent to other servers or from https to http), downloads from
// any http or https server that are taken only when they are what they
// claim, teaser lists that try to fill the disk, and servers that answer slowly or
// not at all.

#include "engine/webupdatecore.h"

#include "config/installationsettings.h"
#include "config/trace.h"
#include "platform/errors.h"
#include "platform/msi/msiproductstore.h"
#include "platform/session/session.h"
#include "platform/trust/trust.h"

#include "msitestpatch.h"
#include "scriptedhttpserver.h"
#include "signingfixture.h"
#include "suitefixture.h"
#include "testsupport.h"
#include "webupdateclientfixture.h"
#include "webupdatefixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

using testsupport::HttpResponse;
using testsupport::icfBytes;
using testsupport::readFile;
using testsupport::ScriptedHttpServer;
using webupdatefixture::studioDescription;

namespace {

// The payload's own product: start() writes these two codes as PKG1's ProductCode and UpgradeCode
// at version 2.5.0, and the patch rows record the same codes as the installed product.
const QString kStudio = suitefixture::kStudioCode;
const QString kStudioUpgrade = suitefixture::kStudioUpgrade;
// The product code of the 2.6 builds the server offers. They share kStudioUpgrade with the
// payload's product, so the client should treat them as the same family.
const QString kStudioNew = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A99}");
// A second product of the same maker with its own upgrade code (next line). Rows use it as a
// signed package, or as a patch target, that the description does not claim.
const QString kSoundPack = QStringLiteral("{8E3B2C4D-5F60-4718-A293-B4C5D6E7F809}");
const QString kSoundPackUpgrade = QStringLiteral("{8E3B2C4D-5F60-4718-A293-B4C5D6E7F800}");

// The trust service, which moves another file over the download's .part
// when the download's signature is first checked: the file at the name is
// then not the one that was written and checked. With inPlace, the other
// file's bytes are written into the download's own file instead.
class SwappingTrust : public platform::Trust
{
public:
    // Keeps whatever trust service was set before in m_real and forwards every real check to it.
    // The two paths are encoded to local 8-bit bytes because std::rename takes char pointers.
    SwappingTrust(const QString &part, const QString &other, bool inPlace = false)
        : m_real(platform::trust())
        , m_part(QFile::encodeName(part))
        , m_other(QFile::encodeName(other))
        , m_inPlace(inPlace)
    {
        // From here until destruction, every WinVerifyTrust call made by the client goes through
        // this object.
        platform::setTrust(this);
    }
    // Passes nullptr to setTrust. The test resets its std::optional right after the download, so
    // the checks and comparisons that follow do not run through this object.
    ~SwappingTrust() override { platform::setTrust(nullptr); }
    // The first call that finds the .part on disk interferes exactly once, then hands the same
    // path to the real service. The real check therefore sees whatever the name or the file holds
    // by then. If the rename or rewrite fails, m_swapped stays false and the next call tries
    // again.
    platform::HRESULT WinVerifyTrust(const QString &filePath, platform::CertificateContext *signer) override
    {
        if (!m_swapped && QFile::exists(QFile::decodeName(m_part)))
            m_swapped = m_inPlace ? rewrite() : std::rename(m_other.constData(), m_part.constData()) == 0;
        return m_real->WinVerifyTrust(filePath, signer);
    }
    // Names are read from the certificate unchanged, so only the file under check is tampered
    // with.
    QString CertGetNameString(const platform::CertificateContext &certificate, quint32 type) override
    {
        return m_real->CertGetNameString(certificate, type);
    }
    // Read by the test after the download. A row whose interference never happened would prove
    // nothing, so the test requires this to be true.
    bool swapped() const { return m_swapped; }

private:
    // Truncated and written in place: the same file.
    bool rewrite() const
    {
        // An empty read of the other file counts as failure, so nothing is truncated for nothing.
        const QByteArray bytes = readFile(QFile::decodeName(m_other));
        QFile part(QFile::decodeName(m_part));
        // Opening WriteOnly truncates the file, and success needs every byte written. The file
        // keeps its identity, so anything that already has it open sees the new contents.
        return !bytes.isEmpty() && part.open(QIODevice::WriteOnly) && part.write(bytes) == bytes.size();
    }

    // The service that was in place before construction. Every real check is delegated to it.
    platform::Trust *m_real;
    QByteArray m_part;
    QByteArray m_other;
    bool m_inPlace;
    // Atomic because the check that sets it can run apart from the test thread that reads
    // swapped().
    std::atomic<bool> m_swapped{false};
};

} // namespace

// Qt Test case for the web-update client. The private ClientFixture base supplies what these tests
// use but do not declare: the loopback server m_server, the client, settings and recorder, the
// work folder, the maker's identity, and helpers such as cacheFile, runCheck, runDownload and
// signedPackage.
class tst_WebUpdateTrust : public QObject, private webupdateclient::ClientFixture
{
    Q_OBJECT

private slots:
    // Runs once before all tests: it makes the maker's and the stranger's signing identities,
    // which every data row then reuses.
    void initTestCase();
    // Runs before each test function and before each data row, so every row starts from a fresh
    // client run.
    void init();
    void cleanup();

    // Each _data slot fills the table that the test of the same name then runs once per row.
    void downloadMustBeWhatItClaims_data();
    void downloadMustBeWhatItClaims();
    void webOptionsCannotSteer_data();
    void webOptionsCannotSteer();
    void packageConfigUrlRule_data();
    void packageConfigUrlRule();
    void webAddresses_data();
    void webAddresses();
    void downloadOfAnHttpsDescription_data();
    void downloadOfAnHttpsDescription();
    void downloadStaysInItsPackagesFolder_data();
    void downloadStaysInItsPackagesFolder();
    void teaserListIsBounded();
    void oversizedDownloadIsRefusedBeforeWriting();
    void slowConfigurationEndsTheCheck_data();
    void slowConfigurationEndsTheCheck();
    void tricklingDownloadFails();
    void cancelEndsASilentRequest();
    void downloadDoesNotWaitForTeasers();

private:
    // moreStudioLines go to the end of [PKG1], moreWebUpdateLines to the
    // end of [WEBUPDATE].
    void start(const QStringList &moreStudioLines = QStringList(),
               const CWebUpdateCore::timeLimits_t &limits = CWebUpdateCore::timeLimits_t(),
               const QStringList &moreWebUpdateLines = QStringList());
    // An https server on 127.0.0.1 whose certificate the system root
    // trusts; null (with a failed check) when it cannot be made.
    std::unique_ptr<ScriptedHttpServer> startSecureServer();

    // Made with the same second argument as m_maker in initTestCase, so only which certificate is
    // trusted can tell the two apart.
    signingfixture::Identity m_stranger; // trusted by no one
};

void tst_WebUpdateTrust::initTestCase()
{
    // Certificates, patches, scripts and TLS material are all written under this folder, so it
    // must exist before anything else.
    QVERIFY(m_work.isValid());
    signingfixture::CertificateFactory factory(m_work.filePath(QStringLiteral("certs")));
    m_maker = factory.selfSigned(QStringLiteral("maker"), QStringLiteral("Corvane"));
    m_stranger = factory.selfSigned(QStringLiteral("stranger"), QStringLiteral("Corvane"));
    // Both identities are needed by later rows. If either certificate is empty, the factory's last
    // error explains why.
    QVERIFY2(!m_maker.certificate.isEmpty() && !m_stranger.certificate.isEmpty(), qPrintable(factory.lastError()));
}

void tst_WebUpdateTrust::init()
{
    // Sets up the client and server state that cleanup() tears down after the row.
    initClientRun();
}

void tst_WebUpdateTrust::cleanup()
{
    // Undoes initClientRun, so no server response or cached file carries over into the next row.
    cleanupClientRun();
}

void tst_WebUpdateTrust::start(const QStringList &moreStudioLines, const CWebUpdateCore::timeLimits_t &limits,
                               const QStringList &moreWebUpdateLines)
{
    // The server's address with an empty path. Every URL in the payload below is built by
    // appending a path to it.
    const QString base = m_server->url(QString());
    // The payload's configuration. PKG1 is the main package, version 2.5.0, under the payload's
    // codes. Both its description and the teaser list are fetched from the loopback server.
    QStringList lines{QStringLiteral("[GENERAL]"),
                      QStringLiteral("Manufacturer=Corvane"),
                      QStringLiteral("MainPackage=PKG1"),
                      QStringLiteral("Languages=1031,2057"),
                      QStringLiteral("TeaserConfigUrl=%1/t/Teasers.icf").arg(base),
                      QStringLiteral("[PKG1]"),
                      QStringLiteral("PackageName=studio.msi"),
                      QStringLiteral("PackageDirectory=Studio"),
                      QStringLiteral("Version=2.5.0"),
                      QStringLiteral("ProductCode=") + kStudio,
                      QStringLiteral("UpgradeCode=") + kStudioUpgrade,
                      QStringLiteral("PackageConfigUrl=%1/studio.icf").arg(base)};
    // Callers' lines come after PKG1's own keys. A row can therefore add a second PackageConfigUrl
    // or open a new section such as [PKG2]. The request counts in the https tests check that their
    // later PackageConfigUrl is the one fetched.
    lines << moreStudioLines;
    // The web update is switched on, with a connection timeout of five seconds.
    lines << QStringLiteral("[WEBUPDATE]") << QStringLiteral("Enabled=1")
          << QStringLiteral("ConnectionTimeoutInSeconds=5") << moreWebUpdateLines;
    // The payload's package in the cache holds this known text. Refused downloads are checked
    // against it to show that it was left untouched.
    QVERIFY(testsupport::writeFile(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi")),
                                   "the payload's studio 2.5"));
    // The time limits are handed to the client; rows that need none pass the defaults.
    startClient(icfBytes(lines), QString(), 0, limits);
}

std::unique_ptr<ScriptedHttpServer> tst_WebUpdateTrust::startSecureServer()
{
    // Static, so every secure server in the whole run gets its own certificate folder and its own
    // trusted .pem name. For example, the second call uses tls2 and tls2.pem.
    static int serial = 0;
    signingfixture::CertificateFactory factory(m_work.filePath(QStringLiteral("tls%1").arg(++serial)));
    // A server certificate for the loopback address, as the https rows need for a server on
    // 127.0.0.1.
    const signingfixture::Identity tls = factory.loopbackServer(QStringLiteral("tls"));
    if (tls.certificate.isEmpty()) {
        qWarning("%s", qPrintable(factory.lastError()));
        return nullptr;
    }
    // Failing to add the certificate to the trusted roots returns null without a warning of its
    // own. Every caller then fails on QVERIFY.
    if (!signingfixture::trustCertificate(tls, QStringLiteral("tls%1.pem").arg(serial)))
        return nullptr;
    auto server = std::make_unique<ScriptedHttpServer>(tls.certificate, tls.key);
    // A server that could not listen also yields null, so callers never get a server they cannot
    // reach.
    return server->isListening() ? std::move(server) : nullptr;
}

// ---------------------------------------------------------------------------
// Every download is bound to what its description claims

void tst_WebUpdateTrust::downloadMustBeWhatItClaims_data()
{
    // Names one of the served bodies built in downloadMustBeWhatItClaims; the test matches it by
    // exact text, prefix or suffix.
    QTest::addColumn<QString>("served");
    // The download status the client must report for the row.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mismatch"); // in the debug output; empty: none

    // The honest case: a signed 2.6.0 package with the product and upgrade codes its description
    // names.
    QTest::newRow("the claimed package") << "studio 2.6" << int(CWebUpdateCore::DOWNLOAD_OK) << "";
    // Signed by the maker, but its ProductCode is the sound pack's while the description claims
    // kStudioNew.
    QTest::newRow("another product of the maker")
        << "sound pack" << int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED) << QStringLiteral("ProductCode ") + kSoundPack;
    // The package says 2.5.0 while its description says 2.6.0. The expected debug text quotes both
    // versions.
    QTest::newRow("an older version as the newer")
        << "studio 2.5 as 2.6" << int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED) << "ProductVersion 2.5.0, not 2.6.0";
    // A signed shell script: the signature holds, but there is no package whose identity could be
    // read.
    QTest::newRow("no package at all") << "signed file" << int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED)
                                       << "not a package";
    // The unsigned description names another family than the signed
    // package it offers: the cached configuration would take it.
    QTest::newRow("a description of another UpgradeCode")
        << "studio 2.6, described with the sound pack's UpgradeCode" << int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED)
        << QStringLiteral("UpgradeCode %1, not %2").arg(kStudioUpgrade, kSoundPackUpgrade);
    // Accepted only because the test records an installed 2.5.0 product with kStudio for the patch
    // to target.
    QTest::newRow("a patch of the product") << "patch of studio" << int(CWebUpdateCore::DOWNLOAD_OK) << "";
    // A patch whose target is the sound pack's product code, offered as a patch of the installed
    // studio.
    QTest::newRow("a patch of another product")
        << "patch of sound pack" << int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED)
        << QStringLiteral("patch targets ") + kSoundPack;
    // The claimed package is written and checked; another signed package
    // (the older version) is put at its .part before it is put in place.
    QTest::newRow("the claimed package, another one put at its name before it is taken")
        << "studio 2.6, swapped" << int(CWebUpdateCore::DOWNLOAD_WRITE_FAILED) << "MoveFile() failed";
    // The claimed package unsigned; the maker's build of it is written into
    // the download's file while its signature is checked: what is checked
    // is the copy of what came, which is refused.
    QTest::newRow("the claimed package unsigned, the maker's written into its file while it is checked")
        << "studio 2.6 unsigned, rewritten" << int(CWebUpdateCore::DOWNLOAD_NOT_TRUSTED) << "signature check failed";
}

// Builds the body named by the row, serves it under a description that claims studio 2.6 (or a
// 2.5.1 patch), runs a check and then a download. It then compares the status, what is left in the
// cache and the reason in the debug output.
void tst_WebUpdateTrust::downloadMustBeWhatItClaims()
{
    QFETCH(QString, served);
    QFETCH(int, status);
    QFETCH(QString, mismatch);
    // Both patch rows begin with "patch": "patch of studio" and "patch of sound pack".
    const bool patch = served.startsWith(QLatin1String("patch"));
    QByteArray body;
    QString describedUpgrade = kStudioUpgrade;
    // Tested first because "studio 2.6 unsigned, rewritten" also starts with "studio 2.6". In the
    // next branch it would get a signed body.
    const bool rewrite = served.endsWith(QLatin1String("rewritten"));
    if (rewrite) {
        body = unsignedPackage(kStudioNew, kStudioUpgrade, QStringLiteral("2.6.0"));
    } else if (served.startsWith(QLatin1String("studio 2.6"))) {
        body = signedPackage(kStudioNew, kStudioUpgrade, QStringLiteral("2.6.0"));
        // Only the "described with the sound pack's UpgradeCode" row ends this way. Its body stays
        // the real studio package and only the description changes.
        if (served.endsWith(QLatin1String("UpgradeCode")))
            describedUpgrade = kSoundPackUpgrade;
    } else if (served == QLatin1String("sound pack")) {
        body = signedPackage(kSoundPack, kSoundPackUpgrade, QStringLiteral("2.6.0"));
    } else if (served == QLatin1String("studio 2.5 as 2.6")) {
        // kStudioNew under version 2.5.0, served as if it were the 2.6.0 its description claims.
        body = signedPackage(kStudioNew, kStudioUpgrade, QStringLiteral("2.5.0"));
    } else if (served == QLatin1String("signed file")) {
        // Signing an arbitrary script gives a valid signature on something that is not a package.
        body = signedBytes("#!/bin/sh\necho not a package\n");
    } else {
        // Only the two patch rows reach here. A patch file is written to disk and then signed as
        // bytes.
        const QString file = m_work.filePath(QStringLiteral("fix.msp"));
        QString error;
        // "patch of studio" targets kStudio, which ends with "studio". "patch of sound pack"
        // targets kSoundPack.
        QVERIFY2(msitest::writePatch(file, patch && served.endsWith(QLatin1String("studio")) ? kStudio : kSoundPack,
                                     &error),
                 qPrintable(error));
        body = signedBytes(readFile(file));
    }
    // The fixture helpers give an empty array when building or signing fails, so an empty body
    // means the row never got its input.
    QVERIFY(!body.isEmpty());
    // Every row serves its body at the same path. Only the bytes and the description decide the
    // outcome.
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::ok(body));
    if (patch) {
        // A patch of the installed 2.5.
        platform::MsiProductRecord installed;
        installed.productCode = kStudio;
        installed.upgradeCode = kStudioUpgrade;
        installed.version = QStringLiteral("2.5.0");
        installed.productName = QStringLiteral("Corvane Studio");
        // Writing the record must succeed, or the patch rows would test against no installed
        // product.
        QCOMPARE(platform::MsiProductStore::write(installed), long(platform::ERROR_SUCCESS));
        // The description claims a 2.5.1 patch of kStudio itself rather than a new product code.
        m_server->setResponse(QStringLiteral("/studio.icf"),
                              HttpResponse::ok(studioDescription(QStringLiteral("2.5.1"), kStudio,
                                                                 m_server->url(QStringLiteral("/dl/studio.msi")),
                                                                 {QStringLiteral("PatchVersion=2.5.1")})));
    } else {
        // The description of a new 2.6.0 product whose download lies at /dl/studio.msi.
        QByteArray description = studioDescription(QStringLiteral("2.6.0"), kStudioNew,
                                                   m_server->url(QStringLiteral("/dl/studio.msi")));
        // The description is UTF-16LE text, so the UpgradeCode is swapped as encoded bytes. In
        // every row but one, describedUpgrade equals kStudioUpgrade and the replace changes
        // nothing.
        description.replace(testsupport::utf16le(kStudioUpgrade, false), testsupport::utf16le(describedUpgrade, false));
        m_server->setResponse(QStringLiteral("/studio.icf"), HttpResponse::ok(description));
    }
    // The check reads only the description, so every row, honest or not, must give exactly one
    // update.
    start();
    int count = 0;
    QVERIFY(runCheck(&count));
    QCOMPARE(count, 1);
    // Whether the update is a patch follows the description, before any downloaded byte has been
    // seen.
    QCOMPARE(m_client->GetUpdateList().at(0).isPatch, patch);

    const QString target = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    // Empty unless the row is a swap or a rewrite row. Emplacing it installs the trust wrapper;
    // resetting it uninstalls it.
    std::optional<SwappingTrust> swapping;
    const bool swap = served.endsWith(QLatin1String("swapped"));
    QByteArray otherBody;
    if (swap || rewrite) {
        // The swap rows use older.msi holding a signed 2.5.0, which is moved onto the .part. The
        // rewrite rows use signed.msi holding the maker's signed 2.6.0, whose bytes are copied in.
        const QString other = cacheFile(QStringLiteral("Packages/Studio/Setup/%1.msi")
                                            .arg(swap ? QStringLiteral("older") : QStringLiteral("signed")));
        otherBody = signedPackage(kStudioNew, kStudioUpgrade, swap ? QStringLiteral("2.5.0") : QStringLiteral("2.6.0"));
        QVERIFY(testsupport::writeFile(other, otherBody));
        // The inPlace flag is the rewrite flag, so the two kinds of row exercise the two ways of
        // changing what lies at the .part.
        swapping.emplace(target + QStringLiteral(".part"), other, rewrite);
    }
    // Captures the debug output of the download only; the reasons checked below come from this.
    platform::DebugOutputCapture output;
    int result = -1;
    QVERIFY(runDownload(&result));
    if (swapping) {
        // The wrapper must have acted before the result means anything. It is then removed before
        // any file is read.
        QVERIFY(swapping->swapped());
        swapping.reset();
    }
    QCOMPARE(result, status);
    // The file this run wrote goes; one put at its name meanwhile is not
    // this run's to remove.
    if (swap)
        QCOMPARE(readFile(target + QStringLiteral(".part")), otherBody);
    else
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    if (status == CWebUpdateCore::DOWNLOAD_OK) {
        // A taken download becomes .ready with exactly the served bytes, and it is the only
        // downloaded package.
        QCOMPARE(readFile(target + QStringLiteral(".ready")), body);
        QCOMPARE(m_client->GetDownloadedPackages().size(), 1);
        return;
    }
    // The download is gone; the payload's package and configuration stay.
    QVERIFY(!QFile::exists(target + QStringLiteral(".ready")));
    // On refusal the .ready is gone, while the payload's package keeps its known text.
    QCOMPARE(readFile(target), QByteArray("the payload's studio 2.5"));
    QVERIFY(m_client->GetDownloadedPackages().isEmpty());
    // The cached configuration still names the payload's product, so a refused download leaves the
    // configuration unchanged.
    QVERIFY(readFile(cacheFile(QStringLiteral("Installer/Configuration.icf")))
                .contains(testsupport::utf16le(QStringLiteral("ProductCode=") + kStudio, false)));
    const QString lines = output.lines().join(QLatin1Char('\n'));
    // The generic "is not what it claims" line is required except in the swap and rewrite rows,
    // whose reason is their own column. Every refused row must contain its mismatch text.
    QVERIFY2((swap || rewrite || lines.contains(QLatin1String("is not what it claims"))) && lines.contains(mismatch),
             qPrintable(lines));
}

// ---------------------------------------------------------------------------
// The web configuration cannot steer the install

void tst_WebUpdateTrust::webOptionsCannotSteer_data()
{
    // Empty means PKG1 gets no CustomOptions line at all.
    QTest::addColumn<QString>("payloadOptions"); // the payload's CustomOptions of the package
    QTest::addColumn<QString>("webOptions");
    // The expected value is normalised: properties sorted by name with quoted values. An empty
    // value means the whole web value was dropped.
    QTest::addColumn<QString>("taken");          // what the web entry keeps

    QTest::newRow("a transform from the teaser folder")
        << "" << "TRANSFORMS=@TEASERS@/evil.mst" << "";
    QTest::newRow("a transform the payload also names")
        << "TRANSFORMS=1031.mst" << "TRANSFORMS=@TEASERS@/evil.mst" << "";
    QTest::newRow("a patch") << "" << "PATCH=evil.msp" << "";
    // EVIL is not among the payload's properties, so it is dropped, and LEVEL stays with its value
    // quoted.
    QTest::newRow("a property the payload does not give") << "LEVEL=3" << "LEVEL=3 EVIL=1" << "LEVEL=\"3\"";
    // Properties the payload names may take new values: LEVEL 3→5 and FEATURE A→B are both kept,
    // written in sorted order.
    QTest::newRow("a new value of a given property") << "LEVEL=3 FEATURE=A" << "LEVEL=5 FEATURE=B"
                                                      << "FEATURE=\"B\" LEVEL=\"5\"";
    // A value naming a file by an absolute path drops the whole option string, even though the
    // property exists in the payload.
    QTest::newRow("a value that names a file") << "CONFIG=default" << "CONFIG=\"C:\\evil\\settings.ini\"" << "";
    QTest::newRow("a value that names a file by its name") << "CONFIG=default" << "CONFIG=evil.dll" << "";
    // An unterminated quote cannot be parsed, so nothing of the web value is kept.
    QTest::newRow("options that do not parse") << "LEVEL=3" << "LEVEL=\"3" << "";
}

// Puts the row's options into the web description and the payload's options into PKG1, runs a
// check with tracing on, and compares the web entry's customOptions with the expected value. It
// also checks that a refusal is traced if and only if something was dropped.
void tst_WebUpdateTrust::webOptionsCannotSteer()
{
    QFETCH(QString, payloadOptions);
    QFETCH(QString, webOptions);
    QFETCH(QString, taken);
    // Points the transform into the client's own teaser folder, a folder whose contents come from
    // the web.
    webOptions.replace(QLatin1String("@TEASERS@"), cacheFile(QStringLiteral("Installer/Teasers")));
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(studioDescription(QStringLiteral("2.6.0"), kStudioNew,
                                                             m_server->url(QStringLiteral("/dl/studio.msi")),
                                                             {QStringLiteral("CustomOptions=") + webOptions})));
    // Tracing is switched on only around the check and then set back to its earlier state, so
    // "refused" lines reach the captured output.
    const bool wasTracing = IsTraceOn();
    SetTraceOn(true);
    platform::DebugOutputCapture output;
    start(payloadOptions.isEmpty() ? QStringList() : QStringList{QStringLiteral("CustomOptions=") + payloadOptions});
    int count = 0;
    QVERIFY(runCheck(&count));
    SetTraceOn(wasTracing);
    QCOMPARE(count, 1);
    pkgInfo_t *web = nullptr;
    // The web entry is found by the new product code that the description gives.
    QVERIFY(m_settings->FindWebUpdatePackage(kStudioNew, web) && web);
    QCOMPARE(web->customOptions, taken);
    // Whatever is refused leaves a trace line.
    const bool refused = taken.count(QLatin1Char('=')) < webOptions.count(QLatin1Char('='));
    QCOMPARE(output.lines().join(QLatin1Char('\n')).contains(QLatin1String("refused")), refused);
}

void tst_WebUpdateTrust::packageConfigUrlRule_data()
{
    // The address the description itself was fetched from.
    QTest::addColumn<QString>("origin");  // where the description came from
    QTest::addColumn<QString>("address"); // the PackageConfigUrl it names
    QTest::addColumn<bool>("allowed");

    // From https: any https address, none over http.
    QTest::newRow("https: the same server") << "https://updates.example/a.icf" << "https://updates.example/b.icf"
                                            << true;
    QTest::newRow("https: another host") << "https://updates.example/a.icf" << "https://cdn.example/b.icf" << true;
    QTest::newRow("https: another port") << "https://updates.example/a.icf" << "https://updates.example:8443/b.icf"
                                         << true;
    QTest::newRow("https: the same host over http") << "https://updates.example/a.icf"
                                                    << "http://updates.example/b.icf" << false;
    QTest::newRow("https: the same host and port over http")
        << "https://updates.example:8080/a.icf" << "http://updates.example:8080/b.icf" << false;
    // From http: the same host and port, over http or https.
    QTest::newRow("http: the same server") << "http://updates.example/a.icf" << "http://updates.example/b.icf"
                                           << true;
    // The host is compared without regard to letter case.
    QTest::newRow("http: the host in other letters") << "http://updates.example/a.icf"
                                                     << "http://Updates.EXAMPLE/b.icf" << true;
    // Port 80 written out is the same as http's default left out.
    QTest::newRow("http: the default port written") << "http://updates.example/a.icf"
                                                    << "http://updates.example:80/b.icf" << true;
    QTest::newRow("http: another port") << "http://updates.example/a.icf" << "http://updates.example:8080/b.icf"
                                        << false;
    // One scheme's default port stands for the other's only with its own
    // scheme: plain http on 443 is another port.
    QTest::newRow("http: plain http on https's default port")
        << "http://updates.example/a.icf" << "http://updates.example:443/b.icf" << false;
    // A different host name is refused from an http origin.
    QTest::newRow("http: another host") << "http://updates.example/a.icf" << "http://cdn.example/b.icf" << false;
    // A host below the origin's domain is still a different host.
    QTest::newRow("http: a host below it") << "http://example.com/a.icf" << "http://updates.example.com/b.icf"
                                           << false;
    QTest::newRow("http: to https on the default ports") << "http://updates.example/a.icf"
                                                         << "https://updates.example/b.icf" << true;
    // Going from 80 to 443 counts as the same port, because each default goes with its own scheme.
    QTest::newRow("http: to https, both default ports written")
        << "http://updates.example:80/a.icf" << "https://updates.example:443/b.icf" << true;
    // An explicit port stays the same across the change to https.
    QTest::newRow("http: to https on the same port") << "http://updates.example:8080/a.icf"
                                                     << "https://updates.example:8080/b.icf" << true;
    QTest::newRow("http: to https on another port") << "http://updates.example/a.icf"
                                                    << "https://updates.example:8443/b.icf" << false;
    // Port 8080 to https's default is another port.
    QTest::newRow("http: to https's default from another port")
        << "http://updates.example:8080/a.icf" << "https://updates.example/b.icf" << false;
    QTest::newRow("http: to https on another host") << "http://updates.example/a.icf"
                                                    << "https://cdn.example/b.icf" << false;
    // Nothing but http and https.
    QTest::newRow("http: ftp on the same host") << "http://updates.example/a.icf" << "ftp://updates.example/b.icf"
                                                << false;
    // Only http and https are allowed, even from an https origin.
    QTest::newRow("https: a file") << "https://updates.example/a.icf" << "file:///etc/b.icf" << false;
    // An address with an empty host is refused.
    QTest::newRow("http: no host") << "http://updates.example/a.icf" << "http:///b.icf" << false;
}

void tst_WebUpdateTrust::packageConfigUrlRule()
{
    QFETCH(QString, origin);
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    // A static check of two URLs. No client, server or check run is involved.
    QCOMPARE(CWebUpdateCore::IsAllowedPackageConfigUrl(QUrl(address), QUrl(origin)), allowed);
}

void tst_WebUpdateTrust::webAddresses_data()
{
    // When true, the description comes from the https server that startSecureServer made.
    QTest::addColumn<bool>("secureOrigin"); // the description comes over https
    QTest::addColumn<QString>("key");
    // %1: the port of the description's server, %2: the download server's
    QTest::addColumn<QString>("address");
    // Whether the client keeps the address. When it refuses one, it writes a "refused" trace line
    // naming the key.
    QTest::addColumn<bool>("kept");

    // The address later checks of the cached configuration ask stays with
    // the server an http description came from (over http or https); one
    // that came over https may name any https server.
    QTest::newRow("PackageConfigUrl of another host")
        << false << "PackageConfigUrl" << "http://127.0.0.2:%1/studio.icf" << false;
    // localhost is a different host name for the same machine, and it is refused from an http
    // origin.
    QTest::newRow("PackageConfigUrl of another host name")
        << false << "PackageConfigUrl" << "http://localhost:%1/studio.icf" << false;
    // %1 is the plain origin's own port, so this is the same host and port, moving up to https.
    QTest::newRow("PackageConfigUrl of the same host and port over https")
        << false << "PackageConfigUrl" << "https://127.0.0.1:%1/studio.icf" << true;
    QTest::newRow("PackageConfigUrl of the same server")
        << false << "PackageConfigUrl" << "http://127.0.0.1:%1/v2/studio.icf" << true;
    // %2 is the download server's port, so this is another port on the same host.
    QTest::newRow("PackageConfigUrl of the same host, another port")
        << false << "PackageConfigUrl" << "http://127.0.0.1:%2/studio.icf" << false;
    QTest::newRow("PackageConfigUrl of the same host, another port over https")
        << false << "PackageConfigUrl" << "https://127.0.0.1:%2/studio.icf" << false;
    // From an https origin any https server may be named, including one on another host name and
    // port.
    QTest::newRow("from https, PackageConfigUrl of another https server")
        << true << "PackageConfigUrl" << "https://localhost:%2/studio.icf" << true;
    QTest::newRow("from https, PackageConfigUrl of the same server")
        << true << "PackageConfigUrl" << "https://127.0.0.1:%1/v2/studio.icf" << true;
    // From https the same host over http is refused.
    QTest::newRow("from https, PackageConfigUrl of the same host over http")
        << true << "PackageConfigUrl" << "http://127.0.0.1:%1/studio.icf" << false;
    // A download may come from any http or https server: what it brings
    // is checked by its signature and identity.
    QTest::newRow("PackageUrl of a download server") << false << "PackageUrl" << "http://localhost:%2/dl/studio.msi"
                                                     << true;
    // PackageUrl stays with the description's own server here; the row checks that nothing is
    // refused.
    QTest::newRow("PackageUrl of the same server") << false << "PackageUrl" << "http://127.0.0.1:%1/dl/studio.msi"
                                                   << true;
    // Even a download address must be http or https.
    QTest::newRow("PackageUrl neither http nor https")
        << false << "PackageUrl" << "ftp://127.0.0.1:%1/dl/studio.msi" << false;
    // The download may go over plain http even when its description came over https.
    QTest::newRow("from https, PackageUrl of an http download server")
        << true << "PackageUrl" << "http://localhost:%2/dl/studio.msi" << true;
    // The download may also come from the https origin itself.
    QTest::newRow("from https, PackageUrl of the same server")
        << true << "PackageUrl" << "https://127.0.0.1:%1/dl/studio.msi" << true;
}

void tst_WebUpdateTrust::webAddresses()
{
    // Serves a description whose PackageUrl or PackageConfigUrl is the row's address. It checks
    // whether a "refused" line appears, then downloads, or rewrites the cached configuration, to
    // see which address the client kept.
    QFETCH(bool, secureOrigin);
    QFETCH(QString, key);
    QFETCH(QString, address);
    QFETCH(bool, kept);
    // The server of the package's description, plain or https.
    std::unique_ptr<ScriptedHttpServer> secure;
    // The https server exists only for secure-origin rows. A null server fails the row.
    if (secureOrigin) {
        secure = startSecureServer();
        QVERIFY(secure);
    }
    // The description's server: the secure one when it exists, otherwise the fixture's plain
    // server.
    ScriptedHttpServer &source = secure ? *secure : *m_server;
    // A second server, on another host name and port, serves downloads only.
    ScriptedHttpServer downloads;
    QVERIFY(downloads.isListening());
    address.replace(QLatin1String("%1"), QString::number(source.port()))
        .replace(QLatin1String("%2"), QString::number(downloads.port()));
    const QString ownConfig = source.url(QStringLiteral("/studio.icf"));
    // A description of a 2.6.0 kStudioNew package in the payload's family, with no address lines
    // yet.
    QStringList lines{QStringLiteral("[PKG]"), QStringLiteral("PackageName=studio.msi"),
                      QStringLiteral("PackageDirectory=Studio"), QStringLiteral("Version=2.6.0"),
                      QStringLiteral("ProductCode=") + kStudioNew, QStringLiteral("UpgradeCode=") + kStudioUpgrade};
    // The key under test gets the row's address. In the PackageConfigUrl rows the download stays
    // on the source.
    if (key == QLatin1String("PackageUrl")) {
        lines << QStringLiteral("PackageUrl=") + address;
    } else {
        lines << QStringLiteral("PackageUrl=") + source.url(QStringLiteral("/dl/studio.msi"))
              << QStringLiteral("PackageConfigUrl=") + address;
    }
    source.setResponse(QStringLiteral("/studio.icf"), HttpResponse::ok(icfBytes(lines)));
    // Both servers serve the same signed package, so only the request counts tell which one was
    // asked.
    const QByteArray package = signedPackage(kStudioNew, kStudioUpgrade, QStringLiteral("2.6.0"));
    QVERIFY(!package.isEmpty());
    source.setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::ok(package));
    downloads.setResponse(QStringLiteral("/dl/studio.msi"), HttpResponse::ok(package));
    const bool wasTracing = IsTraceOn();
    SetTraceOn(true);
    platform::DebugOutputCapture output;
    // In secure rows, PKG1's PackageConfigUrl is pointed at the https description. In plain rows,
    // start()'s own address already names the source.
    start(secure ? QStringList{QStringLiteral("PackageConfigUrl=") + ownConfig} : QStringList());
    int count = -1;
    QVERIFY(runCheck(&count));
    SetTraceOn(wasTracing);
    // The payload's description address is asked exactly once during the check.
    QCOMPARE(source.requestCount(QStringLiteral("/studio.icf")), 1);
    // The "refused <key>" line appears exactly for the rows that are not kept.
    QCOMPARE(output.lines().join(QLatin1Char('\n')).contains(QStringLiteral("refused ") + key), !kept);
    if (key == QLatin1String("PackageUrl")) {
        // A download that may not be fetched is no update at all.
        QCOMPARE(count, kept ? 1 : 0);
        if (!kept)
            return;
        int status = -1;
        QVERIFY(runDownload(&status));
        QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_OK));
        QCOMPARE(readFile(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi.ready"))), package);
        QCOMPARE(m_client->GetDownloadedPackages().size(), 1);
        // From the server the address names.
        const bool fromDownloadServer = QUrl(address).port() == downloads.port();
        QCOMPARE(downloads.requestCount(QStringLiteral("/dl/studio.msi")), fromDownloadServer ? 1 : 0);
        QCOMPARE(source.requestCount(QStringLiteral("/dl/studio.msi")), fromDownloadServer ? 0 : 1);
        return;
    }
    QCOMPARE(count, 1);
    int status = -1;
    QVERIFY(runDownload(&status));
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_OK));
    // The install that takes the download rewrites the cached configuration;
    // later checks from the cache ask the address kept, and a refused one
    // gives way to the address the description was fetched from.
    QVERIFY(m_client->RewriteConfigurationFile(m_client->GetDownloadedPackages()));
    const QByteArray config = readFile(cacheFile(QStringLiteral("Installer/Configuration.icf")));
    QVERIFY(config.contains(testsupport::utf16le(QStringLiteral("ProductCode=") + kStudioNew, false)));
    const QString written = kept ? address : ownConfig;
    QVERIFY(config.contains(testsupport::utf16le(QStringLiteral("PackageConfigUrl=") + written, false)));
    if (!kept)
        QVERIFY(!config.contains(testsupport::utf16le(address, false)));
}

void tst_WebUpdateTrust::downloadOfAnHttpsDescription_data()
{
    // A package (an .msi of PKG1) or the suite installer named by InstallerConfigUrl.
    QTest::addColumn<QString>("what");         // "package" or "installer"
    QTest::addColumn<bool>("secureDownload");  // the download comes over https too
    QTest::addColumn<QString>("served");
    QTest::addColumn<int>("status");
    // The reason that must appear in the download's debug output. Rows that are taken must show
    // neither reason.
    QTest::addColumn<QString>("reason");       // in the debug output; empty: none

    const int ok = CWebUpdateCore::DOWNLOAD_OK;
    const int refused = CWebUpdateCore::DOWNLOAD_NOT_TRUSTED;
    const QString signature = QStringLiteral("signature check failed");
    const QString identity = QStringLiteral("is not what it claims");
    QTest::newRow("package over https") << "package" << true << "claimed" << ok << "";
    QTest::newRow("package over http") << "package" << false << "claimed" << ok << "";
    QTest::newRow("package over http, unsigned") << "package" << false << "unsigned" << refused << signature;
    // A signed body with one byte changed after signing.
    QTest::newRow("package over http, tampered") << "package" << false << "tampered" << refused << signature;
    // Signed, but by the identity that no one trusts.
    QTest::newRow("package over http, signed by a stranger")
        << "package" << false << "stranger" << refused << signature;
    // Signed by the maker, but a different product or suite than claimed, so the identity check
    // refuses it rather than the signature check.
    QTest::newRow("package over http, another product")
        << "package" << false << "another product" << refused << identity;
    QTest::newRow("package over http, an older version") << "package" << false << "older" << refused << identity;
    QTest::newRow("installer over https") << "installer" << true << "claimed" << ok << "";
    QTest::newRow("installer over http") << "installer" << false << "claimed" << ok << "";
    QTest::newRow("installer over http, unsigned") << "installer" << false << "unsigned" << refused << signature;
    QTest::newRow("installer over http, signed by a stranger")
        << "installer" << false << "stranger" << refused << signature;
    QTest::newRow("installer over http, another suite")
        << "installer" << false << "another product" << refused << identity;
    QTest::newRow("installer over http, an older version")
        << "installer" << false << "older" << refused << identity;
}

void tst_WebUpdateTrust::downloadOfAnHttpsDescription()
{
    // The description lies on an https server that the machine trusts and
    // names a download on a plain server (or on itself): the download is
    // taken when, and only when, it is signed by the maker and is what the
    // description and the payload say it is.
    QFETCH(QString, what);
    // Builds unsigned content, signs it according to the row, and serves it from the plain or the
    // https server under an https description. It then requires a trace without "refused", exactly
    // one update with the address as given, and after the download the status, the reason and the
    // state of the cache and temp folder.
    QFETCH(bool, secureDownload);
    QFETCH(QString, served);
    QFETCH(int, status);
    QFETCH(QString, reason);
    // Every row needs the https server, since the description always comes from it.
    const bool installer = what == QLatin1String("installer");
    std::unique_ptr<ScriptedHttpServer> secure = startSecureServer();
    QVERIFY(secure);

    // Content is built unsigned first, so each row can sign it in its own way or leave it as it
    // is.
    QByteArray content; // unsigned
    if (installer) {
        const QString script = m_work.filePath(QStringLiteral("setup.sh"));
        // The 4000 padding bytes give the installer's script a body of some size.
        QVERIFY(testsupport::writeFile(script, QByteArray("#!/bin/sh\nexit 0\n") + QByteArray(4000, '#')));
        QString error;
        // The installer carries its upgrade code and version. "another product" uses the sound
        // pack's upgrade code; "older" is 2.4.0, and otherwise it is 3.0.0.
        const QString program = webupdatefixture::suiteInstaller(
            m_work.path(), script, QStringLiteral("Corvane"),
            served == QLatin1String("another product") ? kSoundPackUpgrade : kStudioUpgrade,
            served == QLatin1String("older") ? QStringLiteral("2.4.0") : QStringLiteral("3.0.0"), &error);
        QVERIFY2(!program.isEmpty(), qPrintable(error));
        content = readFile(program);
    } else if (served == QLatin1String("another product")) {
        content = unsignedPackage(kSoundPack, kSoundPackUpgrade, QStringLiteral("2.6.0"));
    } else {
        // The package rows get the sound pack's codes or kStudioNew, at 2.5.0 for "older" and at
        // 2.6.0 otherwise.
        content = unsignedPackage(kStudioNew, kStudioUpgrade,
                                  served == QLatin1String("older") ? QStringLiteral("2.5.0") : QStringLiteral("2.6.0"));
    }
    QVERIFY(!content.isEmpty());
    QByteArray body;
    if (served == QLatin1String("unsigned")) {
        body = content;
    } else if (served == QLatin1String("stranger")) {
        // The stranger's signature is applied to a file on disk, which is then read back as the
        // body.
        const QString file = m_work.filePath(QStringLiteral("stranger-") + what);
        QVERIFY(testsupport::writeFile(file, content));
        QVERIFY(signingfixture::signFile(m_stranger, file));
        body = readFile(file);
    } else {
        body = signedBytes(content);
        if (served == QLatin1String("tampered"))
            body[body.size() / 2] = char(body.at(body.size() / 2) ^ 0x55);
    }
    QVERIFY(!body.isEmpty());

    // "over https" rows serve the download from the secure server; the others serve it from the
    // plain m_server.
    ScriptedHttpServer &downloads = secureDownload ? *secure : *m_server;
    const QString path = installer ? QStringLiteral("/dl/Setup_ALL.exe") : QStringLiteral("/dl/studio.msi");
    downloads.setResponse(path, HttpResponse::ok(body));
    const bool wasTracing = IsTraceOn();
    SetTraceOn(true);
    platform::DebugOutputCapture output;
    if (installer) {
        // The description names Setup.exe, while the server answers only at Setup_ALL.exe. The
        // assertions below expect the check to arrive at the Setup_ALL.exe address.
        secure->setResponse(QStringLiteral("/installer.icf"),
                            HttpResponse::ok(webupdatefixture::installerDescription(
                                QStringLiteral("Setup.exe"), downloads.url(QStringLiteral("/dl/Setup.exe")))));
        // The installer's description is named by InstallerConfigUrl in [WEBUPDATE], not by a
        // package section.
        start({}, CWebUpdateCore::timeLimits_t(),
              {QStringLiteral("InstallerConfigUrl=") + secure->url(QStringLiteral("/installer.icf"))});
    } else {
        secure->setResponse(QStringLiteral("/studio.icf"),
                            HttpResponse::ok(studioDescription(QStringLiteral("2.6.0"), kStudioNew,
                                                               downloads.url(path))));
        // PKG1's later PackageConfigUrl points the check at the https description.
        start({QStringLiteral("PackageConfigUrl=") + secure->url(QStringLiteral("/studio.icf"))});
    }
    int count = -1;
    QVERIFY(runCheck(&count));
    SetTraceOn(wasTracing);
    // The description comes from the https server, once.
    QCOMPARE(secure->requestCount(installer ? QStringLiteral("/installer.icf") : QStringLiteral("/studio.icf")), 1);
    // The check takes the address as it stands, whatever its scheme.
    QVERIFY2(!output.lines().join(QLatin1Char('\n')).contains(QLatin1String("refused")),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    QCOMPARE(count, 1);
    // The update list carries the download address of the row's server and path, http or https.
    QCOMPARE(m_client->GetUpdateList().at(0).downloadUrl, downloads.url(path));

    int result = -1;
    QString installerPath;
    // The installer rows also report where the installer was put.
    QVERIFY(runDownload(&result, &installerPath));
    QCOMPARE(result, status);
    QCOMPARE(downloads.requestCount(path), 1);
    const QString lines = output.lines().join(QLatin1Char('\n'));
    // Taken rows must have no signature failure and no "claims" mismatch in their output.
    if (reason.isEmpty())
        QVERIFY2(!lines.contains(QLatin1String("signature check failed")) && !lines.contains(QLatin1String("claims")),
                 qPrintable(lines));
    else
        QVERIFY2(lines.contains(reason), qPrintable(lines));
    // The client's temporary folder under the test root, where a downloaded installer is put.
    const QString temp = m_root->filePath(QStringLiteral("drive/Temp"));
    const QString target = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    if (status == CWebUpdateCore::DOWNLOAD_OK) {
        if (installer) {
            // A taken installer keeps the name it was downloaded under and holds the served bytes.
            QCOMPARE(QFileInfo(installerPath).fileName(), QStringLiteral("Setup_ALL.exe"));
            QCOMPARE(readFile(installerPath), body);
        } else {
            QCOMPARE(readFile(target + QStringLiteral(".ready")), body);
            QCOMPARE(m_client->GetDownloadedPackages().size(), 1);
        }
        return;
    }
    // Nothing of it is taken: the payload's package stays, and no installer
    // is left in the temporary folder.
    QCOMPARE(readFile(target), QByteArray("the payload's studio 2.5"));
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    QVERIFY(!QFile::exists(target + QStringLiteral(".ready")));
    QVERIFY(m_client->GetDownloadedPackages().isEmpty());
    // Hidden entries count as well: a refused installer leaves nothing at all in the temp folder.
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void tst_WebUpdateTrust::downloadStaysInItsPackagesFolder_data()
{
    // The payload's PackageDirectory for the sound pack, written as PKG2.
    QTest::addColumn<QString>("soundFolder"); // the payload's folder of the sound pack
    QTest::addColumn<QString>("folder");      // the web's PackageDirectory of Studio
    QTest::addColumn<QString>("file");        // and its PackageName
    QTest::addColumn<bool>("taken");

    QTest::newRow("its own folder") << "SoundPack" << "Studio" << "studio.msi" << true;
    QTest::newRow("a new folder of its own") << "SoundPack" << "Studio26" << "studio.msi" << true;
    // Naming the sound pack's folder and file would put the studio download where the payload
    // keeps the sound pack.
    QTest::newRow("the folder of another package") << "SoundPack" << "SoundPack" << "soundpack.msi" << false;
    // Folders are compared without regard to case: "soundpack" is still the sound pack's folder.
    QTest::newRow("the folder of another package, other case") << "SoundPack" << "soundpack" << "studio.msi" << false;
    // A folder the payload shares between both packages is allowed, as long as the file name is
    // the studio's own.
    QTest::newRow("a folder both share") << "Studio" << "Studio" << "studio26.msi" << true;
    // Even in a shared folder, the sound pack's file name is refused regardless of case:
    // SoundPack.msi against soundpack.msi.
    QTest::newRow("the other's file in a folder both share") << "Studio" << "Studio" << "SoundPack.msi" << false;
}

void tst_WebUpdateTrust::downloadStaysInItsPackagesFolder()
{
    // A package of the maker, put where another package of the payload lies
    // in the cache, would be installed as that package.
    QFETCH(QString, soundFolder);
    // Describes the studio under the row's folder and file, with the sound pack as PKG2 in the
    // payload, runs a check with tracing on, and expects one update or a refusal line.
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(bool, taken);
    // The description has no PackageConfigUrl and its download comes from the fixture's server.
    const QStringList web{QStringLiteral("[PKG]"), QStringLiteral("PackageName=") + file,
                          QStringLiteral("PackageDirectory=") + folder, QStringLiteral("Version=2.6.0"),
                          QStringLiteral("ProductCode=") + kStudioNew, QStringLiteral("UpgradeCode=") + kStudioUpgrade,
                          QStringLiteral("PackageUrl=") + m_server->url(QStringLiteral("/dl/studio.msi"))};
    m_server->setResponse(QStringLiteral("/studio.icf"), HttpResponse::ok(icfBytes(web)));
    const bool wasTracing = IsTraceOn();
    SetTraceOn(true);
    platform::DebugOutputCapture output;
    // [PKG2] follows PKG1's keys in the same configuration, making the sound pack a second package
    // of the payload.
    start({QStringLiteral("[PKG2]"), QStringLiteral("PackageName=soundpack.msi"),
           QStringLiteral("PackageDirectory=") + soundFolder, QStringLiteral("Version=2.5.0"),
           QStringLiteral("ProductCode=") + kSoundPack, QStringLiteral("UpgradeCode=") + kSoundPackUpgrade});
    int count = -1;
    QVERIFY(runCheck(&count));
    SetTraceOn(wasTracing);
    // A refused folder means no update from the check.
    QCOMPARE(count, taken ? 1 : 0);
    QCOMPARE(output.lines().join(QLatin1Char('\n')).contains(QLatin1String("refused the folder of another package")),
             !taken);
}

// ---------------------------------------------------------------------------
// Bounds

void tst_WebUpdateTrust::teaserListIsBounded()
{
    // 40 teasers, each naming a picture of 900 KiB: more teasers than are
    // taken and more bytes than the teaser folder holds.
    QStringList list;
    // Forty sections, TEASER1 to TEASER40, each naming p1.png to p40.png.
    for (int i = 1; i <= 40; ++i)
        list << QStringLiteral("[TEASER%1]").arg(i) << QStringLiteral("PictureFile=p%1.png").arg(i);
    m_server->setResponse(QStringLiteral("/t/Teasers.icf"), HttpResponse::ok(icfBytes(list)));
    HttpResponse picture;
    // Each picture is 900 × 1024 = 921600 bytes, generated by the server.
    picture.generatedSize = 900 * 1024;
    for (int i = 1; i <= 40; ++i)
        m_server->setResponse(QStringLiteral("/t/p%1.png").arg(i), picture);
    // A file of an earlier list that this one no longer names.
    const QString stale = cacheFile(QStringLiteral("Installer/Teasers/stale.png"));
    // A file left in the teaser folder from an earlier list. The new list must remove it.
    QVERIFY(testsupport::writeFile(stale, QByteArray(1000, 's')));
    start();
    // Teaser download runs in the background; the recorder gets its one result within 20 seconds,
    // and the result must be true.
    QVERIFY(m_client->DownloadTeasers());
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->teasers.size(), 1, 20000);
    QVERIFY(m_recorder->teasers.at(0));

    // The list is cut to kMaxTeasers entries.
    QCOMPARE(m_settings->GetNumberOfTeasers(), CWebUpdateCore::kMaxTeasers);
    teaserInfo_t last;
    QVERIFY(m_settings->GetTeaser(CWebUpdateCore::kMaxTeasers - 1, last));
    // The teasers are kept in list order from the first, so the entry at index kMaxTeasers − 1 is
    // the one naming p32.png.
    QCOMPARE(last.pictureFile, QStringLiteral("p32.png"));
    // The stale file is gone, so only pictures of the current list remain.
    QVERIFY(!QFile::exists(stale));
    qint64 total = 0;
    const QFileInfoList files = QDir(cacheFile(QStringLiteral("Installer/Teasers"))).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files)
        total += file.size();
    // The files left in the teaser folder never add up to more than the folder's byte bound.
    QVERIFY2(total <= CWebUpdateCore::kMaxTeaserFolderBytes, qPrintable(QString::number(total)));
    // The first picture in the list is among those kept.
    QVERIFY(QFile::exists(cacheFile(QStringLiteral("Installer/Teasers/p1.png"))));
    int requested = 0;
    for (int i = 1; i <= 40; ++i)
        requested += m_server->requestCount(QStringLiteral("/t/p%1.png").arg(i));
    // The client stops asking once the bound is reached: with a bound of B bytes, at most floor(B
    // / 921600) + 1 pictures are requested, one more than fit whole.
    QVERIFY2(requested <= int(CWebUpdateCore::kMaxTeaserFolderBytes / picture.generatedSize) + 1,
             qPrintable(QString::number(requested)));
}

void tst_WebUpdateTrust::oversizedDownloadIsRefusedBeforeWriting()
{
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(studioDescription(QStringLiteral("2.6.0"), kStudioNew,
                                                             m_server->url(QStringLiteral("/dl/studio.msi")))));
    // Declared larger than 4 GiB; the server sends a little and then waits.
    HttpResponse huge;
    // One byte over the download limit, so the declared size alone must be enough to refuse it.
    huge.generatedSize = CWebUpdateCore::kMaxDownloadBytes + 1;
    // After 1000 bytes the server stops sending, so waiting for the whole body would never end.
    huge.stallAfter = 1000;
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), huge);
    start();
    QVERIFY(runCheck());
    const QString part = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi.part"));
    // Watching starts before the download, so creating a .part or any other file in the Setup
    // folder would be seen.
    QFileSystemWatcher watcher({cacheFile(QStringLiteral("Packages/Studio/Setup"))});
    QSignalSpy folderChanged(&watcher, &QFileSystemWatcher::directoryChanged);
    int status = -1;
    QVERIFY(runDownload(&status));
    // A download over the limit ends as a failed transfer.
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_TRANSFER_FAILED));
    // Not a byte was written: the folder never changed.
    QCOMPARE(folderChanged.count(), 0);
    QVERIFY(!QFile::exists(part));
    // The payload's package is left as it was.
    QCOMPARE(readFile(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"))),
             QByteArray("the payload's studio 2.5"));
}

// ---------------------------------------------------------------------------
// Time

void tst_WebUpdateTrust::slowConfigurationEndsTheCheck_data()
{
    QTest::addColumn<HttpResponse>("answer");

    // A configuration long enough to take minutes at this pace.
    HttpResponse body = HttpResponse::ok(QByteArray(4000, '#'));
    body.dripIntervalMs = 100;
    QTest::newRow("a body of one byte at a time") << body;
    HttpResponse headers = body;
    // Even the response headers arrive one byte at a time, so no body is ever reached.
    headers.dripHeaders = true;
    QTest::newRow("headers of one byte at a time") << headers;
    HttpResponse silent;
    // The server accepts the request and never answers.
    silent.silent = true;
    QTest::newRow("a server that never answers") << silent;
}

void tst_WebUpdateTrust::slowConfigurationEndsTheCheck()
{
    // Serves the row's slow or silent answer as the description, with a request limit of 1.5
    // seconds, and times the check.
    QFETCH(HttpResponse, answer);
    m_server->setResponse(QStringLiteral("/studio.icf"), answer);
    CWebUpdateCore::timeLimits_t limits;
    // The whole description request is limited to 1.5 seconds.
    limits.requestMs = 1500;
    start({}, limits);
    int count = -1;
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(runCheck(&count));
    // The check ends at the limit, not at the answer's own pace (minutes)
    // nor at the fixture's wait; the slack is for a loaded machine.
    QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
    // A description that never arrives gives no update.
    QCOMPARE(count, 0);
    // The slow request is made once and not retried.
    QCOMPARE(m_server->requestCount(QStringLiteral("/studio.icf")), 1);
}

void tst_WebUpdateTrust::tricklingDownloadFails()
{
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(studioDescription(QStringLiteral("2.6.0"), kStudioNew,
                                                             m_server->url(QStringLiteral("/dl/studio.msi")))));
    // A byte every 20 ms: alive, but far below the lowest speed.
    HttpResponse trickle = HttpResponse::ok(QByteArray(100000, 'x'));
    trickle.dripIntervalMs = 20;
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), trickle);
    CWebUpdateCore::timeLimits_t limits;
    // The window is 1000 ms. A trickle of about 50 bytes in that time is below the 1024 bytes
    // required, so the transfer fails.
    limits.lowSpeedWindowMs = 1000;
    limits.lowSpeedBytes = 1024;
    start({}, limits);
    QVERIFY(runCheck());
    int status = -1;
    QVERIFY(runDownload(&status));
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_TRANSFER_FAILED));
    // The partial .part is removed and the payload's package is kept.
    QVERIFY(!QFile::exists(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi.part"))));
    QCOMPARE(readFile(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"))),
             QByteArray("the payload's studio 2.5"));
}

void tst_WebUpdateTrust::cancelEndsASilentRequest()
{
    // Only the download is silent; the description answers normally, so the check finds one
    // update.
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(studioDescription(QStringLiteral("2.6.0"), kStudioNew,
                                                             m_server->url(QStringLiteral("/dl/studio.msi")))));
    HttpResponse silent;
    silent.silent = true;
    m_server->setResponse(QStringLiteral("/dl/studio.msi"), silent);
    start();
    QVERIFY(runCheck());
    // The download starts in the background and returns at once.
    QVERIFY(m_client->DownloadUpdate());
    // The request has reached the server, which says nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(QStringLiteral("/dl/studio.msi")), 1, 10000);
    // Cancel is given while the request still waits for an answer that will not come.
    m_client->Cancel();
    // One status within 3 seconds shows that the cancel ended the request without waiting for the
    // server.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->statuses.size(), 1, 3000);
    // The status reported for the cancelled request is DOWNLOAD_CANCELLED.
    QCOMPARE(m_recorder->statuses.at(0).first, int(CWebUpdateCore::DOWNLOAD_CANCELLED));
}

void tst_WebUpdateTrust::downloadDoesNotWaitForTeasers()
{
    // Serves a normal description and a signed 2.6.0 package, plus a teaser list that drips for
    // 400 seconds.
    m_server->setResponse(QStringLiteral("/studio.icf"),
                          HttpResponse::ok(studioDescription(QStringLiteral("2.6.0"), kStudioNew,
                                                             m_server->url(QStringLiteral("/dl/studio.msi")))));
    m_server->setResponse(QStringLiteral("/dl/studio.msi"),
                          HttpResponse::ok(signedPackage(kStudioNew, kStudioUpgrade, QStringLiteral("2.6.0"))));
    // A teaser list that takes minutes, within the usual time limits.
    HttpResponse slowList = HttpResponse::ok(QByteArray(4000, '#'));
    // 4000 bytes at one per 100 ms, which is within the default time limits but takes minutes.
    slowList.dripIntervalMs = 100;
    m_server->setResponse(QStringLiteral("/t/Teasers.icf"), slowList);
    start();
    QVERIFY(runCheck());
    QVERIFY(m_client->DownloadTeasers());
    // The download starts only once the teaser list has been asked for, so both are in flight at
    // the same time.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(QStringLiteral("/t/Teasers.icf")), 1, 10000);
    int status = -1;
    // The download finishes OK while the teaser list is still arriving.
    QVERIFY(runDownload(&status));
    QCOMPARE(status, int(CWebUpdateCore::DOWNLOAD_OK));
    // No teaser result has come yet, so the download did not wait for the teasers.
    QVERIFY(m_recorder->teasers.isEmpty());
}

// Runs the tests with a non-GUI Qt application object.
QTEST_GUILESS_MAIN(tst_WebUpdateTrust)
#include "tst_webupdatetrust.moc"
