// The built program checking the web for updates (/CHECK_WU) against a
// scripted server on loopback: exit code 1 for a newer installer or a newer
// package, 0 for the same version, a missing file and a server that is down,
// and no request at all when the command line turns the web update off.

#include "e2esuite.h"
#include "suitefixture.h"

#include "scriptedhttpserver.h"
#include "testsupport.h"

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
    void serverDown();

private:
    // The two-package suite whose web addresses lead to base.
    QString buildProgram(const QString &name, const QString &base, QString *error);

    QTemporaryDir m_work;
    std::unique_ptr<ScriptedHttpServer> m_server;
    QString m_program;
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

QString tst_WebUpdateRuns::buildProgram(const QString &name, const QString &base, QString *error)
{
    Suite suite(m_work.filePath(name));
    if (!buildTwoPackageSuite(suite, error))
        return QString();
    // The suite's configuration with the web update switched on.
    QFile configuration(suite.payloadFolder() + QStringLiteral("/Installer/Configuration.icf"));
    if (!configuration.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = configuration.readAll();
    configuration.close();
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("[PKG1]\n"), QStringLiteral("[PKG1]\nPACKAGECONFIGURL=%1/studio.icf\n").arg(base));
    text += QStringLiteral("[WEBUPDATE]\nENABLED=1\nCONNECTIONTIMEOUTINSECONDS=5\nINSTALLERCONFIGURL=%1/installer.icf\n")
                .arg(base);
    if (!suite.setConfiguration(text))
        return QString();
    return suite.makePayloadProgram(error, QStringLiteral(INSTALLER_PROGRAM), m_work.filePath(name + QStringLiteral("/setup")));
}

void tst_WebUpdateRuns::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->isListening());
    QString error;
    m_program = buildProgram(QStringLiteral("suite"), m_server->url(QString()), &error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));
}

void tst_WebUpdateRuns::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    m_server->clearResponses();
    m_server->clearRequests();
}

void tst_WebUpdateRuns::cleanup()
{
    m_root.reset();
}

void tst_WebUpdateRuns::checkOnly_data()
{
    QTest::addColumn<QByteArray>("installer"); // empty: 404
    QTest::addColumn<QByteArray>("studio");    // empty: 404
    QTest::addColumn<int>("exitCode");

    const QString url = QStringLiteral("http://127.0.0.1:1/dl/x");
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
    QTest::newRow("nothing on the server") << QByteArray() << QByteArray() << 0;
}

void tst_WebUpdateRuns::checkOnly()
{
    QFETCH(QByteArray, installer);
    QFETCH(QByteArray, studio);
    QFETCH(int, exitCode);
    if (!installer.isEmpty())
        m_server->setResponse(QStringLiteral("/installer.icf"), HttpResponse::ok(installer));
    if (!studio.isEmpty())
        m_server->setResponse(QStringLiteral("/studio.icf"), HttpResponse::ok(studio));

    const RunResult result = run(m_program, m_root->path(), {QStringLiteral("/CHECK_WU")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.output));
    QCOMPARE(m_server->requestCount(QStringLiteral("/installer.icf")), 1);
    // Nothing is installed by a check.
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

void tst_WebUpdateRuns::disabledOnTheCommandLine()
{
    m_server->setResponse(QStringLiteral("/installer.icf"),
                          HttpResponse::ok(webPackage(QStringLiteral("9.0.0"), kStudioCode, QStringLiteral("http://x/y"),
                                                      {QStringLiteral("UseFullUpgrade=ALWAYS")})));
    const RunResult result =
        run(m_program, m_root->path(), {QStringLiteral("/CHECK_WU"), QStringLiteral("/D=WEBUPDATE")});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(m_server->requests().size(), 0);
}

void tst_WebUpdateRuns::serverDown()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QString error;
    const QString program = buildProgram(QStringLiteral("down"), QStringLiteral("http://127.0.0.1:%1").arg(port), &error);
    QVERIFY2(!program.isEmpty(), qPrintable(error));
    const RunResult result = run(program, m_root->path(), {QStringLiteral("/CHECK_WU")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
}

QTEST_GUILESS_MAIN(tst_WebUpdateRuns)
#include "tst_webupdateruns.moc"
