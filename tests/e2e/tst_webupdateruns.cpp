// The built program checking the web for updates (/CHECK_WU) against a
// scripted server on loopback: exit code 1 for a newer installer or a newer
// package, 0 for the same version, a missing file, a server that is down and
// a machine that is offline, and no request at all when the command line
// turns the web update off. A store of installed products that cannot be
// read gives 2: no check took place.

#include "e2esuite.h"
#include "suitefixture.h"

#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "platform/system/system.h"

#include "scriptedhttpserver.h"
#include "testsupport.h"

#include <QScopeGuard>

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace e2esuite;
using namespace suitefixture;
using testsupport::HttpResponse;
using testsupport::ScriptedHttpServer;

namespace {

QByteArray webPackage(const QString &version, const QString &productCode, const QString &url,
                      const QStringList &more = QStringList())
{
    // Builds one [PKG] section of a web configuration from the fixed name and folder, the suite's
    // upgrade code and the given version, product code and address, then appends any extra lines
    // as they stand, after PackageUrl.
    const QStringList lines = QStringList{QStringLiteral("[PKG]"), QStringLiteral("PackageName=studio.msi"),
                                          QStringLiteral("PackageDirectory=Studio"),
                                          QStringLiteral("Version=") + version,
                                          QStringLiteral("ProductCode=") + productCode,
                                          QStringLiteral("UpgradeCode=") + kStudioUpgrade,
                                          QStringLiteral("PackageUrl=") + url}
                              + more;
    return testsupport::icfBytes(lines);
}

} // namespace

// Every test runs one built program against one scripted server on loopback. Each test also gets a
// fresh system root, so every run starts from the same installed state.
class tst_WebUpdateRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkOnly_data();
    void checkOnly();
    void disabledOnTheCommandLine();
    void noAnswer_data();
    void noAnswer();
    void storeThatCannotBeReadChecksNothing_data();
    void storeThatCannotBeReadChecksNothing();
    void productQueryThatFailsChecksNothing();

private:
    // The two-package suite whose web addresses lead to base.
    QString buildProgram(const QString &name, const QString &base, QString *error);

    // Holds each built program under a folder named after it. It lives for the whole test case.
    QTemporaryDir m_work;
    // Shared by all tests; its responses and request log are cleared before each test, so counts
    // only see that test's run.
    std::unique_ptr<ScriptedHttpServer> m_server;
    // Built once, pointing at m_server. Only noAnswer builds a second program for another base.
    QString m_program;
    // Recreated in init and dropped in cleanup, so each test's registry, system ini and installed
    // files start anew.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

QString tst_WebUpdateRuns::buildProgram(const QString &name, const QString &base, QString *error)
{
    // The suite lives in its own folder under m_work, so building "down" later leaves the "suite"
    // program intact.
    Suite suite(m_work.filePath(name));
    if (!buildTwoPackageSuite(suite, error))
        return QString();
    // The suite's configuration with the web update switched on.
    QFile configuration(suite.payloadFolder() + QStringLiteral("/Installer/Configuration.icf"));
    // On a failed open, an empty path is returned with error untouched; callers still fail on the
    // empty result.
    if (!configuration.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = configuration.readAll();
    configuration.close();
    // Skips the two-byte byte-order mark and reads the rest as UTF-16 code units. A 10-byte file
    // gives 4 characters; an odd trailing byte is dropped.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Without this, a file with CRLF endings would not match "[PKG1]\n" in the next step, and the
    // package address would silently not be added.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("[PKG1]\n"), QStringLiteral("[PKG1]\nPACKAGECONFIGURL=%1/studio.icf\n").arg(base));
    // Appended at the end, so the section follows every existing one. The five-second connection
    // timeout bounds how long the server-down case waits.
    text += QStringLiteral("[WEBUPDATE]\nENABLED=1\nCONNECTIONTIMEOUTINSECONDS=5\nINSTALLERCONFIGURL=%1/installer.icf\n")
                .arg(base);
    if (!suite.setConfiguration(text))
        return QString();
    // The program goes to <name>/setup; an empty return carries the reason in error.
    return suite.makePayloadProgram(error, QStringLiteral(INSTALLER_PROGRAM), m_work.filePath(name + QStringLiteral("/setup")));
}

void tst_WebUpdateRuns::initTestCase()
{
    // Everything below needs the scratch folder and a listening server; a failure here skips every
    // test.
    QVERIFY(m_work.isValid());
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->isListening());
    QString error;
    // An empty path gives the server's base, to which buildProgram appends /installer.icf and
    // /studio.icf.
    m_program = buildProgram(QStringLiteral("suite"), m_server->url(QString()), &error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));
}

void tst_WebUpdateRuns::init()
{
    // Created before anything is scripted, so the run and the assertions see only this test's
    // root.
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    // Without clearing, one test's scripted answers could reply in the next, and requestCount
    // would add up across tests.
    m_server->clearResponses();
    m_server->clearRequests();
}

void tst_WebUpdateRuns::cleanup()
{
    // Releasing the root here, after every test, also puts back whatever it replaced.
    m_root.reset();
}

void tst_WebUpdateRuns::checkOnly_data()
{
    QTest::addColumn<QByteArray>("installer"); // empty: 404
    QTest::addColumn<QByteArray>("studio");    // empty: 404
    QTest::addColumn<int>("exitCode");

    // Only a value in the web files; these checks compare versions and never assert on this
    // address.
    const QString url = QStringLiteral("http://127.0.0.1:1/dl/x");
    // The rows expecting 0 pair version 2.5.0 with kStudioCode. The rows expecting 1 raise one
    // file to 2.6.0, and the newer package also carries another product code.
    const QByteArray newerInstaller = webPackage(QStringLiteral("2.6.0"), kStudioCode, url,
                                                 {QStringLiteral("UseFullUpgrade=ALWAYS")});
    const QByteArray sameInstaller = webPackage(QStringLiteral("2.5.0"), kStudioCode, url,
                                                {QStringLiteral("UseFullUpgrade=ALWAYS")});
    const QByteArray newerStudio =
        webPackage(QStringLiteral("2.6.0"), QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A26}"), url);
    const QByteArray sameStudio = webPackage(QStringLiteral("2.5.0"), kStudioCode, url);

    QTest::newRow("newer installer") << newerInstaller << sameStudio << 1;
    QTest::newRow("newer package") << sameInstaller << newerStudio << 1;
    QTest::newRow("same version") << sameInstaller << sameStudio << 0;
    // Neither path gets a response, so both requests meet a 404, and a missing file still counts
    // as a check with no update.
    QTest::newRow("nothing on the server") << QByteArray() << QByteArray() << 0;
}

void tst_WebUpdateRuns::checkOnly()
{
    QFETCH(QByteArray, installer);
    QFETCH(QByteArray, studio);
    QFETCH(int, exitCode);
    // An empty row value leaves the path unscripted, which is how the 404 case is made.
    if (!installer.isEmpty())
        m_server->setResponse(QStringLiteral("/installer.icf"), HttpResponse::ok(installer));
    if (!studio.isEmpty())
        m_server->setResponse(QStringLiteral("/studio.icf"), HttpResponse::ok(studio));

    // Runs the program with only /CHECK_WU, under this test's root, and waits for it to end.
    const RunResult result = run(m_program, m_root->path(), {QStringLiteral("/CHECK_WU")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.output));
    // The installer file is asked for exactly once in every row, including the 404 one, so each
    // row really reached the server.
    QCOMPARE(m_server->requestCount(QStringLiteral("/installer.icf")), 1);
    // Nothing is installed by a check.
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

void tst_WebUpdateRuns::disabledOnTheCommandLine()
{
    // A version far above the suite's, so any check that did ask would report an update instead of
    // exit code 2.
    m_server->setResponse(QStringLiteral("/installer.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("9.0.0"), kStudioCode, QStringLiteral("http://x/y"),
                                                      {QStringLiteral("UseFullUpgrade=ALWAYS")})));
    const RunResult result =
        run(m_program, m_root->path(), {QStringLiteral("/CHECK_WU"), QStringLiteral("/D=WEBUPDATE")});
    QVERIFY(result.finished);
    // Nothing is asked, so no check took place: never "no update".
    QVERIFY2(result.exitCode == 2, qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral("the check cannot take place: the web update is disabled")),
             qPrintable(result.output));
    // The scripted answer is never requested at all, not just ignored.
    QCOMPARE(m_server->requests().size(), 0);
}

void tst_WebUpdateRuns::noAnswer_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("server down") << QStringLiteral("server down");
    QTest::newRow("offline") << QStringLiteral("offline");
}

void tst_WebUpdateRuns::noAnswer()
{
    QFETCH(QString, how);
    // Starts from the shared program; only the server-down row swaps it.
    QString program = m_program;
    if (how == QLatin1String("server down")) {
        quint16 port = 0;
        {
            // Listening on port 0 lets the system pick a free port. Leaving the scope closes the
            // listener, so nothing answers on that port afterwards.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        QString error;
        program = buildProgram(QStringLiteral("down"), QStringLiteral("http://127.0.0.1:%1").arg(port), &error);
        QVERIFY2(!program.isEmpty(), qPrintable(error));
    } else {
        // The other row keeps the program aimed at the live server, but tells the system it is
        // offline.
        m_root->writeSystemIni("[system]\nonline=false\n");
    }
    // A check took place, and found nothing: no update.
    const RunResult result = run(program, m_root->path(), {QStringLiteral("/CHECK_WU")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    // In the offline row this shows the live server got nothing; in the down row, the shared
    // server was never the program's target.
    QCOMPARE(m_server->requests().size(), 0);
}

void tst_WebUpdateRuns::storeThatCannotBeReadChecksNothing_data()
{
    // The enum is stored as int for the test data table and turned back with
    // UnreadableStore(store); code is the error number expected in the message.
    QTest::addColumn<int>("store"); // UnreadableStore
    QTest::addColumn<long>("code");

    QTest::newRow("cut short") << int(UnreadableStore::CutShort) << long(platform::ERROR_REGISTRY_CORRUPT);
    QTest::newRow("zeroed header") << int(UnreadableStore::ZeroedHeader) << long(platform::ERROR_REGISTRY_CORRUPT);
    QTest::newRow("empty file") << int(UnreadableStore::EmptyFile) << long(platform::ERROR_REGISTRY_CORRUPT);
    QTest::newRow("folder in its place") << int(UnreadableStore::FolderInPlace) << long(platform::ERROR_ACCESS_DENIED);
    QTest::newRow("file in its folder's place") << int(UnreadableStore::FolderIsFile)
                                                << long(platform::ERROR_REGISTRY_IO_FAILED);
    QTest::newRow("folder unreadable") << int(UnreadableStore::FolderUnreadable)
                                       << long(platform::ERROR_ACCESS_DENIED);
    QTest::newRow("read-only mount") << int(UnreadableStore::ReadOnlyMount) << long(platform::ERROR_ACCESS_DENIED);
    QTest::newRow("link to another database") << int(UnreadableStore::DatabaseLink)
                                              << long(platform::ERROR_REGISTRY_IO_FAILED);
    QTest::newRow("dangling link") << int(UnreadableStore::DanglingLink) << long(platform::ERROR_REGISTRY_IO_FAILED);
    QTest::newRow("link loop") << int(UnreadableStore::LinkLoop) << long(platform::ERROR_REGISTRY_IO_FAILED);
    QTest::newRow("folder a link") << int(UnreadableStore::FolderLink) << long(platform::ERROR_REGISTRY_IO_FAILED);
    QTest::newRow("database read-only") << int(UnreadableStore::DatabaseReadOnly)
                                        << long(platform::ERROR_ACCESS_DENIED);
    QTest::newRow("folder written, not read") << int(UnreadableStore::FolderWriteOnly)
                                              << long(platform::ERROR_ACCESS_DENIED);
    QTest::newRow("index a link") << int(UnreadableStore::IndexLink) << long(platform::ERROR_ACCESS_DENIED);
    // Files SQLite writes in place with another name; a root without a
    // database, with something beside its place that a new one would meet.
    const struct
    {
        const char *name;
        UnreadableStore store;
    } deniedRows[] = {
        {"log a hard link", UnreadableStore::LogHardLink},
        {"index a hard link", UnreadableStore::IndexHardLink},
        {"journal a hard link", UnreadableStore::JournalHardLink},
        {"database a hard link", UnreadableStore::DatabaseHardLink},
    };
    // Every hard-link row expects ERROR_ACCESS_DENIED; the loop keeps these rows beside the other
    // access-denied rows.
    for (const auto &row : deniedRows)
        QTest::newRow(row.name) << int(row.store) << long(platform::ERROR_ACCESS_DENIED);
    // Each name/store pair from storesWithoutDatabase becomes a row; all of them expect
    // ERROR_ACCESS_DENIED.
    for (const auto &[name, store] : storesWithoutDatabase())
        QTest::newRow(name.constData()) << int(store) << long(platform::ERROR_ACCESS_DENIED);
}

void tst_WebUpdateRuns::storeThatCannotBeReadChecksNothing()
{
    QFETCH(int, store);
    QFETCH(long, code);
    // A check that took place would find a newer installer.
    m_server->setResponse(QStringLiteral("/installer.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("2.6.0"), kStudioCode,
                                                      QStringLiteral("http://127.0.0.1:1/dl/x"),
                                                      {QStringLiteral("UseFullUpgrade=ALWAYS")})));
    {
        // A store that holds something: the next run reads it first.
        platform::RegKeyHolder key;
        // Creating the key has to succeed on the intact store, before it is spoiled; otherwise the
        // row tests nothing.
        QCOMPARE(platform::registry()->RegCreateKeyEx(platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Other"),
                                                      platform::KEY_ALL_ACCESS, key.out()),
                 long(platform::ERROR_SUCCESS));
        // Writes 300 string values, v0 through v299 ("value 0" to "value 299"), so the store has
        // real content rather than an empty database.
        for (int i = 0; i < 300; ++i)
            QCOMPARE(platform::registry()->RegSetValueEx(key.get(), QStringLiteral("v%1").arg(i), platform::REG_SZ,
                                                         platform::regStringData(QStringLiteral("value %1").arg(i))),
                     long(platform::ERROR_SUCCESS));
    }
    // Keeps alive any small disk that spoilStore mounts until the test returns.
    std::unique_ptr<SmallDisk> disk;
    QString error;
    bool skip = false;
    // Set up before spoiling, so the store is restored even when spoilStore fails halfway, the row
    // is skipped or an assertion returns early.
    const auto unspoiled = qScopeGuard([this, store] { unspoilStore(m_root->path(), UnreadableStore(store)); });
    const bool spoiled = spoilStore(m_root->path(), UnreadableStore(store), &disk, &error, &skip);
    // spoilStore raises skip when this machine cannot make that kind of store; error then holds
    // the reason.
    if (skip)
        QSKIP(qPrintable(error));
    QVERIFY2(spoiled, qPrintable(error));
    // Taken after spoiling, so the later comparison proves the run wrote nothing anywhere under
    // the root.
    const QMap<QString, QByteArray> before = rootSnapshot(m_root->path());
    const QStringList entriesBefore = storeEntries(m_root->path());

    // Waits up to 120000 ms. Some stores need their permissions held for the run's duration;
    // needsPermissionsHold decides that per row.
    const RunResult result = run(m_program, m_root->path(), {QStringLiteral("/CHECK_WU")}, 120000,
                                 needsPermissionsHold(UnreadableStore(store)));
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    // Neither "found" (1) nor "none" (0): no check took place, and the
    // debug output says why; nothing was asked of the web, nothing written.
    QVERIFY2(result.exitCode == 2, qPrintable(result.output));
    // The expected line puts the system's text for the row's code first and the number in brackets
    // after it.
    QVERIFY2(result.output.contains(QStringLiteral("CInstallationController::InitCommand() the check cannot take "
                                                   "place, the installed products cannot be read: %1 (%2)\n")
                                        .arg(platform::system()->FormatMessage(quint32(code)))
                                        .arg(code)),
             qPrintable(result.output));
    QCOMPARE(m_server->requests().size(), 0);
    QCOMPARE(rootSnapshot(m_root->path()), before);
    // A check that cannot use the store makes nothing beside it either (no
    // log, no index).
    if (UnreadableStore(store) >= UnreadableStore::DatabaseLink)
        QCOMPARE(storeEntries(m_root->path()), entriesBefore);
}

void tst_WebUpdateRuns::productQueryThatFailsChecksNothing()
{
    // The store can be read when the run starts, and no longer when the
    // check asks about the product it found on the web.
    const QString newerStudio = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A26}");
    // The same version as installed, so the installer alone gives no update and the check goes on
    // to the package file.
    m_server->setResponse(QStringLiteral("/installer.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("2.5.0"), kStudioCode,
                                                      QStringLiteral("http://127.0.0.1:1/dl/x"),
                                                      {QStringLiteral("UseFullUpgrade=ALWAYS")})));
    HttpResponse studio = HttpResponse::ok(
        webPackage(QStringLiteral("2.6.0"), newerStudio, QStringLiteral("http://127.0.0.1:1/dl/x")));
    // A held response is kept back until releaseHeld. This opens a window, while the program waits
    // on studio.icf, in which the store can be broken.
    studio.held = true;
    m_server->setResponse(QStringLiteral("/studio.icf"), studio);

    QProcess process;
    start(process, m_program, m_root->path(), {QStringLiteral("/CHECK_WU")});
    // Waits up to 60 s for the held request to arrive, so the swap below happens after the run has
    // already read the store.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(QStringLiteral("/studio.icf")), 1, 60000);
    const QString folder = m_root->filePath(QStringLiteral("registry"));
    // Moves the registry folder aside and puts a plain file at its path. This is the same layout
    // as the "file in its folder's place" row, hence ERROR_REGISTRY_IO_FAILED.
    QVERIFY(QDir().rename(folder, folder + QStringLiteral("-aside")));
    QVERIFY(testsupport::writeFile(folder, QByteArray("not a folder\n")));
    // Only now does the program get its answer, and it goes on to query the now broken store.
    m_server->releaseHeld();
    QVERIFY(process.waitForFinished(120000));
    // The debug lines the assertion looks for are read from standard error.
    const QString output = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 2, qPrintable(output));
    const long code = platform::ERROR_REGISTRY_IO_FAILED;
    QVERIFY2(output.contains(QStringLiteral("CWebUpdateCore::_CheckForUpdate() the installed products cannot be "
                                            "read: %1 (%2)\n")
                                 .arg(platform::system()->FormatMessage(quint32(code)))
                                 .arg(code)),
             qPrintable(output));
}

// Runs the tests with a core application and no widgets.
QTEST_GUILESS_MAIN(tst_WebUpdateRuns)
#include "tst_webupdateruns.moc"
