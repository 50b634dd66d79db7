/*
 * Tests CInstallerUtils' language codes and names, licence file names, GUID check, integrity
 * levels, privileges, impersonation, starting a process at the shell's level and signature checks,
 * all against the platform layer. TempSystemRoot writes a system INI whose [version] and [session]
 * keys set what that layer reports: the Windows version, the installer's and the shell's integrity
 * levels, whether a shell exists, and the desktop user. sessionLog reads back the processes it
 * recorded as started. Certificates are made once in initTestCase, and cleanup runs after each
 * test to revert impersonation, turn tracing off and drop any trust override, so state does not
 * carry over between tests.
 */
#include "config/pathrules.h"
#include "engine/installerutils.h"

#include "config/trace.h"
#include "platform/session/session.h"
#include "platform/gate/sysroot.h"
#include "platform/trust/trust.h"

#include "signingfixture.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using namespace platform;
using signingfixture::Identity;

namespace {

// Returns the non-empty lines of session.log under the system root, or an empty list when no such
// file exists, which startAtDesktopLevel takes to mean that nothing was started.
QStringList sessionLog()
{
    QFile file(systemRootPath(QStringLiteral("session.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A [version] section of 5.1 service pack 3, used by the rows named "before Vista".
const QByteArray kXp = "[version]\nmajor=5\nminor=1\nservicePack=3\n";

// Answers one fixed status, as a system without the trust provider would.
class FixedTrust : public Trust
{
public:
    explicit FixedTrust(HRESULT answer) : m_answer(answer) {}
    // It fills the signer's certificate whatever status it returns, so a null certificate
    // afterwards shows that VerifyFileSignature did not keep it for that status.
    HRESULT WinVerifyTrust(const QString &, CertificateContext *signer) override
    {
        if (signer)
            signer->encoded = "certificate";
        return m_answer;
    }
    QString CertGetNameString(const CertificateContext &, quint32) override { return QStringLiteral("Corvane"); }

private:
    HRESULT m_answer;
};

} // namespace

class tst_InstallerUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void languageCodes_data();
    void languageCodes();
    void languageTableIsFixed();
    void languageNames_data();
    void languageNames();
    void translatedLanguageNames();
    void eulaFileName_data();
    void eulaFileName();
    void guidForm_data();
    void guidForm();
    void processLevel_data();
    void processLevel();
    void privileges();
    void impersonation_data();
    void impersonation();
    void startAtDesktopLevel_data();
    void startAtDesktopLevel();
    void startTraces();
    void signatures_data();
    void signatures();
    void noTrustProvider();

private:
    // Self-signed identities made once: m_maker and m_impostor carry the same manufacturer name,
    // m_makerUpper carries it in capitals, and m_other carries another name; signatures makes only
    // the first three trusted.
    QTemporaryDir m_dir;
    Identity m_maker;
    Identity m_makerUpper;
    Identity m_other;
    Identity m_impostor;
};

void tst_InstallerUtils::initTestCase()
{
    QVERIFY(m_dir.isValid());
    signingfixture::CertificateFactory factory(m_dir.filePath(QStringLiteral("certs")));
    m_maker = factory.selfSigned(QStringLiteral("maker"), QStringLiteral("Corvane"));
    m_makerUpper = factory.selfSigned(QStringLiteral("maker-upper"), QStringLiteral("CORVANE"));
    m_other = factory.selfSigned(QStringLiteral("other"), QStringLiteral("Other Company"));
    // Anyone can make a certificate with the maker's name on it.
    m_impostor = factory.selfSigned(QStringLiteral("impostor"), QStringLiteral("Corvane"));
    // An empty certificate path means the factory failed, and its last error is shown.
    for (const Identity *id : {&m_maker, &m_makerUpper, &m_other, &m_impostor})
        QVERIFY2(!id->certificate.isEmpty(), qPrintable(factory.lastError()));
}

void tst_InstallerUtils::cleanup()
{
    // Undoes anything a failed test left behind: impersonation, tracing and a replaced trust
    // provider.
    session()->RevertToSelf();
    SetTraceOn(false);
    setTrust(nullptr);
}

void tst_InstallerUtils::languageCodes_data()
{
    // Regional variants carry a suffix after the base code; ids outside the table, including
    // 0xFFFFFFFF for no choice, give an empty code.
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QString>("code");

    QTest::newRow("2057 English (UK)") << 2057u << "eng";
    QTest::newRow("1033 English (US)") << 1033u << "eng-us";
    QTest::newRow("1052 Filipino") << 1052u << "tgl";
    QTest::newRow("2052 Chinese (PRC)") << 2052u << "chi-sc";
    QTest::newRow("3084 French (Canada)") << 3084u << "fre-ca";
    QTest::newRow("1124 unknown") << 1124u << "";
    QTest::newRow("no language chosen") << 0xFFFFFFFFu << "";
}

void tst_InstallerUtils::languageCodes()
{
    QFETCH(quint32, id);
    CInstallerUtils utils;
    QTEST(utils.GetLanguageCode(id), "code");
}

void tst_InstallerUtils::languageTableIsFixed()
{
    CInstallerUtils utils;
    // Unknown ids are asked for first to show that a lookup does not add rows; scanning all 16-bit
    // ids must then find exactly 42 with a code.
    utils.GetLanguageCode(1124);
    utils.GetLanguageCode(0xFFFFFFFFu);
    int rows = 0;
    for (quint32 id = 0; id < 0x10000; ++id) {
        if (!utils.GetLanguageCode(id).isEmpty())
            ++rows;
    }
    QCOMPARE(rows, 42);
}

void tst_InstallerUtils::languageNames_data()
{
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QString>("name");

    // Ids outside the table, including negative ones, fall back to English (UK).
    QTest::newRow("2057") << 2057 << "English (UK)";
    QTest::newRow("1039 not in the table") << 1039 << "English (UK)";
    QTest::newRow("negative") << -1 << "English (UK)";
    QTest::newRow("2058") << 2058 << "Spanish (American)";
    QTest::newRow("1031") << 1031 << "German";
    QTest::newRow("3076") << 3076 << "Chinese (Hong Kong)";
}

void tst_InstallerUtils::languageNames()
{
    QFETCH(qint32, id);
    CInstallerUtils utils;
    QTEST(utils.GetLanguageName(id), "name");
}

void tst_InstallerUtils::translatedLanguageNames()
{
    QTranslator translator;
    // The test catalogue translates only some names.
    QVERIFY(translator.load(QStringLiteral("installerutils_test_ger"), QStringLiteral(TEST_CATALOGUE_DIR)));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    CInstallerUtils utils;
    QCOMPARE(utils.GetLanguageName(1031), QStringLiteral("Deutsch"));
    // 1124 is not in the table, so it gets the translated fallback name.
    QCOMPARE(utils.GetLanguageName(1124), QStringLiteral("Englisch (GB)"));
    QCOMPARE(utils.GetLanguageName(2058), QStringLiteral("Spanisch (Amerika)"));
    // A name the catalogue leaves out stays English.
    QCOMPARE(utils.GetLanguageName(1036), QStringLiteral("French"));
    QCoreApplication::removeTranslator(&translator);
    // Once the translator is removed, the English names come back.
    QCOMPARE(utils.GetLanguageName(1031), QStringLiteral("German"));
}

void tst_InstallerUtils::eulaFileName_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");

    // The format is joined with exactly one dot, and an empty format gives .htm.
    QTest::newRow("format without dot") << "eula_" << "ger" << "txt" << "eula_ger.txt";
    QTest::newRow("format with dot") << "eula_" << "ger" << ".txt" << "eula_ger.txt";
    QTest::newRow("empty format") << "License_" << "eng" << "" << "License_eng.htm";
    QTest::newRow("unknown language") << "eula_" << "" << "htm" << "eula_.htm";
    // A folder part in either the prefix or the format gives an empty name.
    QTest::newRow("prefix with a folder") << "../eula_" << "ger" << "htm" << "";
    QTest::newRow("format with a folder") << "eula_" << "ger" << "htm\\..\\x" << "";
}

void tst_InstallerUtils::eulaFileName()
{
    QFETCH(QString, prefix);
    QFETCH(QString, code);
    QFETCH(QString, format);
    QFETCH(QString, name);
    SetTraceOn(true);
    DebugOutputCapture capture;
    QCOMPARE(CInstallerUtils::GetEulaFileName(prefix, code, format), name);
    // Each empty result must trace one refusal line, and each accepted name none.
    QCOMPARE(capture.lines().filter(QStringLiteral("refused the licence file name")).size(), name.isEmpty() ? 1 : 0);
}

void tst_InstallerUtils::guidForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("guid");

    // Only the braced form counts, in upper or lower case; text appended after the closing brace,
    // missing braces or empty text all fail.
    QTest::newRow("product code") << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" << true;
    QTest::newRow("lower case") << "{6f9619ff-8b86-d011-b42d-00c04fc964ff}" << true;
    QTest::newRow("without braces") << "6F9619FF-8B86-D011-B42D-00C04FC964FF" << false;
    QTest::newRow("path") << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}\\..\\.." << false;
    QTest::newRow("dots") << ".." << false;
    QTest::newRow("empty") << "" << false;
}

void tst_InstallerUtils::guidForm()
{
    QFETCH(QString, text);
    QTEST(IsGuidText(text), "guid");
}

void tst_InstallerUtils::processLevel_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("ofShell");
    QTest::addColumn<quint32>("level");

    // Without an INI the installer runs elevated at 12288 and the shell at 8192.
    QTest::newRow("own process, elevated") << QByteArray() << false << 12288u;
    QTest::newRow("shell at medium") << QByteArray() << true << 8192u;
    QTest::newRow("own process, medium") << QByteArray("[session]\nintegrityLevel=medium\n") << false << 8192u;
    // shellIntegrityLevel=high makes the shell read 12288.
    QTest::newRow("medium cannot open a high shell")
        << QByteArray("[session]\nintegrityLevel=medium\nshellIntegrityLevel=high\n") << true << 12288u;
    // Before Vista every process, the shell included, reads 12288.
    QTest::newRow("before Vista") << kXp << true << 12288u;
}

void tst_InstallerUtils::processLevel()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, ofShell);
    testsupport::TempSystemRoot root;
    if (!ini.isEmpty())
        root.writeSystemIni(ini);
    quint32 pid = session()->GetCurrentProcessId();
    if (ofShell)
        session()->GetWindowThreadProcessId(session()->FindWindow(QStringLiteral("Progman"), QString()), &pid);
    quint32 level = 0;
    QCOMPARE(CInstallerUtils::GetProcessIL(pid, &level), 0);
    QTEST(level, "level");

    // A null output pointer is rejected with 0x80070057.
    QCOMPARE(CInstallerUtils::GetProcessIL(pid, nullptr), platform::HRESULT(0x80070057u));
    level = 0;
    // Process id 0 succeeds and reports 12288.
    QCOMPARE(CInstallerUtils::GetProcessIL(0, &level), 0);
    QCOMPARE(level, 12288u);
}

void tst_InstallerUtils::privileges()
{
    testsupport::TempSystemRoot root;
    HANDLE token = 0;
    QVERIFY(session()->OpenProcessToken(session()->GetCurrentProcess(), TOKEN_ALL_ACCESS, &token));
    // An unknown privilege name fails with the lookup's error.
    QCOMPARE(CInstallerUtils::SetPrivilege(token, QStringLiteral("SeNoSuchPrivilege"), SE_PRIVILEGE_ENABLED),
             platform::HRESULT(0x80070521u)); // ERROR_NO_SUCH_PRIVILEGE
    // An elevated token can enable SeDebugPrivilege before it is reduced.
    QCOMPARE(CInstallerUtils::SetPrivilege(token, QStringLiteral("SeDebugPrivilege"), SE_PRIVILEGE_ENABLED), 0);

    SetTraceOn(true);
    DebugOutputCapture capture;
    QCOMPARE(CInstallerUtils::ReducePrivilegesForMediumIL(token), 0);
    // The trace line carries the CreateProcessWithExplorerIL prefix and the token's value.
    QVERIFY(capture.lines().contains(
        QStringLiteral("CInstallerUtils::CreateProcessWithExplorerIL ReducePrivilegesForMediumIL(hToken: %1)").arg(token)));
    // Removed: the token no longer holds it, so nothing can enable it again.
    QCOMPARE(CInstallerUtils::SetPrivilege(token, QStringLiteral("SeDebugPrivilege"), SE_PRIVILEGE_ENABLED), 0);
    // The call itself still returns 0; only the last error, 1300, shows that the privilege was not
    // enabled.
    QCOMPARE(session()->GetLastError(), 1300u);
    // What a medium process keeps stays.
    QCOMPARE(CInstallerUtils::SetPrivilege(token, QStringLiteral("SeShutdownPrivilege"), SE_PRIVILEGE_ENABLED), 0);
    QCOMPARE(session()->GetLastError(), 0u);
    session()->CloseHandle(token);
}

void tst_InstallerUtils::impersonation_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("identity");

    // An elevated installer with a medium shell takes on the shell's user.
    QTest::newRow("elevated installer, medium shell") << QByteArray() << true << "user";
    // When the levels match, or there is no shell, the call still returns true but the identity
    // stays Administrator.
    QTest::newRow("installer at medium") << QByteArray("[session]\nintegrityLevel=medium\n") << true
                                         << "Administrator";
    QTest::newRow("shell elevated too") << QByteArray("[session]\nshellIntegrityLevel=high\n") << true
                                        << "Administrator";
    QTest::newRow("no shell") << QByteArray("[session]\nshell=false\n") << true << "Administrator";
    // Before Vista the desktop user from the INI, bob, is taken; without a shell the call fails.
    QTest::newRow("before Vista") << kXp + "[session]\ndesktopUser=bob\n" << true << "bob";
    QTest::newRow("before Vista, no shell") << kXp + "[session]\nshell=false\n" << false << "Administrator";
}

void tst_InstallerUtils::impersonation()
{
    QFETCH(QByteArray, ini);
    testsupport::TempSystemRoot root;
    if (!ini.isEmpty())
        root.writeSystemIni(ini);
    CInstallerUtils utils;
    QTEST(utils.ImpersonateExplorerUser(), "result");
    QTEST(session()->CurrentIdentity(), "identity");
    // Reverting must bring back Administrator in every row.
    QVERIFY(utils.RevertImpersonation());
    QCOMPARE(session()->CurrentIdentity(), QStringLiteral("Administrator"));
}

void tst_InstallerUtils::startAtDesktopLevel_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<platform::HRESULT>("result");
    QTest::addColumn<QString>("logStart"); // empty: nothing started

    // logStart is the expected start of the single session.log line, including the user and
    // integrity level the process got.
    QTest::newRow("elevated installer, medium shell: shell's token")
        << QByteArray() << platform::HRESULT(0) << "CreateProcessWithTokenW user=user integrityLevel=8192 ";
    // A medium installer is refused whenever it cannot take a medium shell's token, and nothing is
    // logged.
    QTest::newRow("medium installer, elevated shell: refused")
        << QByteArray("[session]\nintegrityLevel=medium\nshellIntegrityLevel=high\n") << platform::HRESULT(0x80070005u)
        << "";
    QTest::newRow("medium installer, no shell: refused")
        << QByteArray("[session]\nintegrityLevel=medium\nshell=false\n") << platform::HRESULT(0x80070005u) << "";
    // An elevated installer without a shell, or any run before Vista, falls back to a plain start
    // at 12288.
    QTest::newRow("elevated installer, no shell: plain start")
        << QByteArray("[session]\nshell=false\n") << platform::HRESULT(0)
        << "CreateProcess user=Administrator integrityLevel=12288 ";
    QTest::newRow("before Vista: plain start")
        << kXp << platform::HRESULT(0) << "CreateProcess user=Administrator integrityLevel=12288 ";
}

void tst_InstallerUtils::startAtDesktopLevel()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, logStart);
    testsupport::TempSystemRoot root;
    if (!ini.isEmpty())
        root.writeSystemIni(ini);
    // The system's true program lets the start succeed; the command line quotes its path and adds
    // an argument.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
    QVERIFY(!program.isEmpty());

    ProcessInformation info;
    QTEST(CInstallerUtils::CreateProcessWithExplorerIL(QString(), QLatin1Char('"') + program + QStringLiteral("\" /x"),
                                                       &info),
          "result");
    const QStringList log = sessionLog();
    if (logStart.isEmpty()) {
        QVERIFY(log.isEmpty());
        // After a refusal the process information stays zeroed.
        QCOMPARE(info.dwProcessId, 0u);
        return;
    }
    // One start only: after the token start the plain start is skipped.
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(logStart), qPrintable(log.first()));
    // The log line ends with the process id returned in info.
    QVERIFY(log.first().endsWith(QStringLiteral("pid=%1").arg(info.dwProcessId)));
    QVERIFY(info.hProcess != 0);
}

void tst_InstallerUtils::startTraces()
{
    // Without an INI the installer is elevated and the shell is at medium, so the token path is
    // traced.
    testsupport::TempSystemRoot root;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
    SetTraceOn(true);
    DebugOutputCapture capture;
    ProcessInformation info;
    QCOMPARE(CInstallerUtils::CreateProcessWithExplorerIL(QString(), program, &info), 0);
    const QStringList lines = capture.lines();
    const QString prefix = QStringLiteral("CInstallerUtils::CreateProcessWithExplorerIL");
    // The first line echoes the empty exe and the command line, and the second gives the Vista
    // flag.
    QCOMPARE(lines.value(0), prefix + QStringLiteral("(exe: , cmdLine: %1)").arg(program));
    QCOMPARE(lines.value(1), prefix + QStringLiteral(" bVista=1"));
    QVERIFY(lines.contains(prefix + QStringLiteral(" GetProcessIL(dwExplorerID) returns 0, dwExplorerIL = 8192")));
    QVERIFY(lines.contains(prefix + QStringLiteral(" GetProcessIL(GetCurrentProcessId) returns 0, dwCurIL = 12288")));
    QVERIFY(lines.contains(prefix + QStringLiteral(" OpenProcessToken() Ok")));
    QVERIFY(lines.contains(prefix + QStringLiteral(" fnCreateProcessWithTokenW =  1")));
}

void tst_InstallerUtils::signatures_data()
{
    // result 1 goes with a verified signature and 2 with any failure; byMaker also needs the
    // manufacturer name, compared without regard to case.
    QTest::addColumn<QString>("signer");   // empty: unsigned
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<bool>("certificate");
    QTest::addColumn<bool>("byMaker");

    QTest::newRow("maker") << "maker" << false << 1 << true << true << true;
    QTest::newRow("maker's name in capitals") << "maker-upper" << false << 1 << true << true << true;
    // A trusted signature from another company verifies but is not the manufacturer's.
    QTest::newRow("another company") << "other" << false << 1 << true << true << false;
    // The impostor's certificate carries the manufacturer's name but is never trusted, so
    // verification fails.
    QTest::newRow("maker's name on an untrusted certificate") << "impostor" << false << 2 << false << true << false;
    QTest::newRow("unsigned") << "" << false << 2 << false << false << false;
    // Changing one byte after signing breaks verification while the certificate is still returned.
    QTest::newRow("changed after signing") << "maker" << true << 2 << false << true << false;
}

void tst_InstallerUtils::signatures()
{
    QFETCH(QString, signer);
    QFETCH(bool, tamper);
    testsupport::TempSystemRoot root;
    // Only the maker, the capitalised maker and the other company are trusted; the impostor is
    // left out.
    for (const Identity *id : {&m_maker, &m_makerUpper, &m_other})
        QVERIFY(signingfixture::trustCertificate(*id, QFileInfo(id->certificate).fileName()));

    const QString path = m_dir.filePath(QStringLiteral("Setup_full.exe"));
    QVERIFY(testsupport::writeFile(path, QByteArray("full installer ").repeated(100)));
    const QHash<QString, const Identity *> identities = {
        {QStringLiteral("maker"), &m_maker}, {QStringLiteral("maker-upper"), &m_makerUpper},
        {QStringLiteral("other"), &m_other}, {QStringLiteral("impostor"), &m_impostor}};
    if (!signer.isEmpty())
        QVERIFY(signingfixture::signFile(*identities.value(signer), path));
    if (tamper) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(3));
        // Overwrites byte 3 of the signed file.
        QVERIFY(file.putChar('X'));
    }

    QFETCH(int, result);
    QFETCH(bool, verified);
    CInstallerUtils utils;
    bool verifiedFlag = !verified; // must be overwritten
    CertificateContext certificate;
    // The result, the verified flag and whether a certificate came back are checked together for
    // each row.
    QCOMPARE(utils.VerifyFileSignature(path, &verifiedFlag, &certificate), result);
    QCOMPARE(verifiedFlag, verified);
    QTEST(!certificate.isNull(), "certificate");
    // Null outputs are allowed and give the same result.
    QCOMPARE(utils.VerifyFileSignature(path, nullptr, nullptr), result);
    QTEST(utils.IsSignedByManufacturer(path), "byMaker");
}

void tst_InstallerUtils::noTrustProvider()
{
    // An unknown trust provider is not an error: the result is 0, nothing is verified, no
    // certificate is kept, and the file does not count as the manufacturer's.
    FixedTrust noProvider(TRUST_E_PROVIDER_UNKNOWN);
    setTrust(&noProvider);
    CInstallerUtils utils;
    bool verified = true;
    CertificateContext certificate;
    QCOMPARE(utils.VerifyFileSignature(QStringLiteral("any.exe"), &verified, &certificate), 0);
    QVERIFY(!verified);
    QVERIFY(certificate.isNull());
    QVERIFY(!utils.IsSignedByManufacturer(QStringLiteral("any.exe")));

    FixedTrust noSignature(TRUST_E_NOSIGNATURE);
    setTrust(&noSignature);
    // A missing signature gives 2, the same as an unsigned file.
    QCOMPARE(utils.VerifyFileSignature(QStringLiteral("any.exe"), &verified, &certificate), 2);
    QVERIFY(certificate.isNull());
    setTrust(nullptr);
}

QTEST_GUILESS_MAIN(tst_InstallerUtils)
#include "tst_installerutils.moc"
