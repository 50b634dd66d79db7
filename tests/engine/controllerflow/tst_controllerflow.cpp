// The controller's whole road without a window: a payload made from real
// packages, start-up, install, a new start that finds the suite installed,
// repair and removal, and a cancel in the middle of an install.

#include "controllerptr.h"
#include "payloadfactory.h"
#include "programfileunpacker.h"
#include "suitefixture.h"

#include "engine/installationcontroller.h"
#include "engine/installationpackagehandler.h"
#include "engine/payloadarchive.h"
#include "engine/resourcehandler.h"
#include "engine/unpacker.h"

#include "config/installationsettings.h"
#include "config/trace.h"
#include "platform/session/session.h"
#include "platform/msi/windowsinstaller.h"

#include "platform/errors.h"
#include "platform/gate/sysroot.h"
#include "platform/registry/registry.h"

#include "testsupport.h"
#include "threadsrefused.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <optional>

using namespace platform;

namespace {

using namespace suitefixture;
using testsupport::ControllerPtr;
using testsupport::PayloadFactory;

const QString kMainCode = kStudioCode;
const QString kMainUpgrade = kStudioUpgrade;
const QString kCodecCode = kCodecsCode;
const QString kToolsCode = QStringLiteral("{4E5F6071-8293-44A5-B6C7-D8E9F00A1B2C}");

// Set on the test's thread when the start-up report (operation type 3)
// arrives; read on the controller thread.
std::atomic<bool> g_installReported{false};

// An unpacker that widens the window in which the start-up report could
// overtake the teasers: when the teasers are asked for after the resource
// unpack has ended (and so after the checks on the GUI thread may have
// started), it waits for the report before it unpacks them. Asked for in
// the right order it does not wait.
class ReportWatchingUnpacker : public ProgramFileUnpacker
{
public:
    using ProgramFileUnpacker::ProgramFileUnpacker;

    int UnpackResources(const QStringList &names) override
    {
        const int status = ProgramFileUnpacker::UnpackResources(names);
        m_resourcesDone = true;
        return status;
    }
    int UnpackMatchingFiles(const QString &part) override
    {
        if (part == QLatin1String("Teasers") && m_resourcesDone) {
            QElapsedTimer waited;
            waited.start();
            while (!g_installReported && waited.elapsed() < 20000)
                QThread::msleep(5);
        }
        return ProgramFileUnpacker::UnpackMatchingFiles(part);
    }

private:
    bool m_resourcesDone = false;
};

class ReportWatchingFactory : public PayloadFactory
{
public:
    using PayloadFactory::PayloadFactory;
    std::unique_ptr<CUnpacker> CreateUnpacker() override
    {
        return std::make_unique<ReportWatchingUnpacker>(program());
    }
};

// Records the controller's signals, in the order the window would see them.
class SignalLog : public QObject
{
public:
    explicit SignalLog(CInstallationController *c)
    {
        connect(c, &CInstallationController::unpackFolderDetected, this,
                [this](const QString &) { entries << QStringLiteral("unpackFolder"); });
        connect(c, &CInstallationController::operationTypeDetected, this,
                [this](CInstallationController::operationType t) { entries << QStringLiteral("type %1").arg(int(t)); });
        connect(c, &CInstallationController::graphicFolderDetected, this,
                [this](const QString &) { entries << QStringLiteral("graphicFolder"); });
        connect(c, &CInstallationController::filecopyFinished, this,
                [this](bool ok) { entries << QStringLiteral("filecopyFinished %1").arg(ok); });
        connect(c, &CInstallationController::languageDetected, this,
                [this](uint id) { entries << QStringLiteral("language %1").arg(int(id)); });
        connect(c, &CInstallationController::newerVersionInstalled, this,
                [this] { entries << QStringLiteral("newerVersion"); });
        connect(c, &CInstallationController::unknownStartupMode, this,
                [this] { entries << QStringLiteral("unknownStartupMode"); });
        connect(c, qOverload<uint>(&CInstallationController::initError), this,
                [this](uint id) { entries << QStringLiteral("initError %1").arg(id); });
        connect(c, qOverload<uint, QString>(&CInstallationController::initError), this,
                [this](uint id, const QString &text) { entries << QStringLiteral("initError %1 %2").arg(id).arg(text); });
        connect(c, &CInstallationController::filecopyStart, this,
                [this](uint) { entries << QStringLiteral("filecopyStart"); });
        connect(c, &CInstallationController::forcedUnpackFinished, this,
                [this] { entries << QStringLiteral("forcedUnpackFinished"); });
        connect(c, &CInstallationController::installEnd, this,
                [this](bool ok) { entries << QStringLiteral("installEnd %1").arg(ok); });
        connect(c, &CInstallationController::installCanceled, this,
                [this] { entries << QStringLiteral("installCanceled"); });
        connect(c, &CInstallationController::fatalError, this,
                [this](uint ec) { entries << QStringLiteral("fatalError %1").arg(ec); });
        connect(c, &CInstallationController::installProgress, this, [this](uint value) { progress << value; });
        connect(c, &CInstallationController::installProgressReset, this,
                [this](uint, uint) { ++progressResets; });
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
    QList<uint> progress;
    int progressResets = 0;
};

// Engine objects of a program that cannot tell its own file (it was moved
// away since it started).
class NamelessProgramFactory : public PayloadFactory
{
public:
    using PayloadFactory::PayloadFactory;
    std::unique_ptr<CUnpacker> CreateUnpacker() override { return std::make_unique<ProgramFileUnpacker>(QString()); }
};

// The real package handler, but a cancel comes once just as the next
// package request is handed over to it: after the step was prepared (its
// files unpacked, its request built) and before Windows Installer runs it.
class CancelAtHandOverHandler : public CInstallationPackageHandler
{
public:
    CancelAtHandOverHandler()
        : CInstallationPackageHandler(nullptr, true)
    {
    }
    bool InstallPackage(const QString &packagePath, const QString &installDir, const QString &installerExeDir,
                        const QString &installerExePath, const QString &commandLine, const QString &transforms,
                        const QString &logFile) override
    {
        if (CInstallationController *cancelling = controller.exchange(nullptr))
            cancelling->CancelOperation();
        return CInstallationPackageHandler::InstallPackage(packagePath, installDir, installerExeDir,
                                                           installerExePath, commandLine, transforms, logFile);
    }

    // The controller to cancel at the next request; none after it.
    std::atomic<CInstallationController *> controller{nullptr};
};

class CancelAtHandOverFactory : public PayloadFactory
{
public:
    using PayloadFactory::PayloadFactory;
    std::unique_ptr<CInstallationPackageHandler> CreatePackageHandler() override
    {
        auto created = std::make_unique<CancelAtHandOverHandler>();
        handler = created.get();
        return created;
    }

    std::atomic<CancelAtHandOverHandler *> handler{nullptr};
};

// The real package handler; but before the install or the repair of the
// main package is handed over to it, another file with bytes takes the
// package's name in the cache (with inPlace, the bytes are written into
// the file there instead), as another program would do it.
class PlantingHandler : public CInstallationPackageHandler
{
public:
    PlantingHandler(QString path, QByteArray bytes, bool inPlace)
        : CInstallationPackageHandler(nullptr, true)
        , m_path(std::move(path))
        , m_bytes(std::move(bytes))
        , m_inPlace(inPlace)
    {
    }
    bool InstallPackage(const QString &packagePath, const QString &installDir, const QString &installerExeDir,
                        const QString &installerExePath, const QString &commandLine, const QString &transforms,
                        const QString &logFile) override
    {
        if (QDir::cleanPath(packagePath) == QDir::cleanPath(m_path))
            plant();
        return CInstallationPackageHandler::InstallPackage(packagePath, installDir, installerExeDir,
                                                           installerExePath, commandLine, transforms, logFile);
    }
    bool RepairPackage(const QString &productCode, const QString &reinstallMode, const QString &commandLine,
                       const QString &installerExeDir, const QString &installerExePath,
                       const QString &logFile) override
    {
        if (productCode == kMainCode)
            plant();
        return CInstallationPackageHandler::RepairPackage(productCode, reinstallMode, commandLine, installerExeDir,
                                                          installerExePath, logFile);
    }

    std::atomic<bool> planted{false};

private:
    void plant()
    {
        if (m_bytes.isEmpty() || planted)
            return;
        if (m_inPlace) {
            QFile file(m_path);
            planted = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(m_bytes) == m_bytes.size();
            return;
        }
        const QString other = m_path + QStringLiteral(".other");
        planted = testsupport::writeFile(other, m_bytes)
                  && ::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_path).constData()) == 0;
    }

    QString m_path;
    QByteArray m_bytes;
    bool m_inPlace;
};

class PlantingFactory : public PayloadFactory
{
public:
    PlantingFactory(const QString &program, QString path, QByteArray bytes, bool inPlace)
        : PayloadFactory(program)
        , m_path(std::move(path))
        , m_bytes(std::move(bytes))
        , m_inPlace(inPlace)
    {
    }
    std::unique_ptr<CInstallationPackageHandler> CreatePackageHandler() override
    {
        auto created = std::make_unique<PlantingHandler>(m_path, m_bytes, m_inPlace);
        handler = created.get();
        return created;
    }

    std::atomic<PlantingHandler *> handler{nullptr};

private:
    QString m_path;
    QByteArray m_bytes;
    bool m_inPlace;
};

} // namespace

class tst_ControllerFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpModes_data();
    void startUpModes();
    void installMaintainRepairRemove_data();
    void installMaintainRepairRemove();
    void cancelDuringSecondPackage();
    void cancelWhileAStepIsPrepared();
    void failingPackageEndsWithItsCode();
    void outcomeNamesTheCheckedPackage_data();
    void outcomeNamesTheCheckedPackage();
    void unsupportedSystemStopsTheChecks();
    void teasersUnpackedBeforeTheReport();
    void customActionFromThePayloadRuns();
    void onePassOverThePayload_data();
    void onePassOverThePayload();
    void secondRunOnTheRootIsRefused();
    void programWithoutItsFileIsRefused_data();
    void programWithoutItsFileIsRefused();
    void otherBytesAtTheCachedPackagesNameAreRefused_data();
    void otherBytesAtTheCachedPackagesNameAreRefused();

private:
    ControllerPtr startController(const QStringList &arguments = {}, const QString &program = QString());
    QString targetFolder() const;
    QString unpackRoot() const;

    QTemporaryDir m_work;
    QString m_program;
    QString m_unpackedProgram;
    // The unpacked folder again, its configuration naming other.msi as the
    // main package's file, which the folder does not hold.
    QString m_unpackedOtherName;
    QString m_actionProgram;
    QString m_newerStudio;
    QString m_otherStudio;
    // Another build of each package: the same product, code and version,
    // under another ProductName.
    QString m_renamedStudio;
    QString m_renamedCodecs;
    // The two-package suite whose configuration names another version of
    // the second package than its payload holds.
    QString m_otherCodecsVersion;
    // Three packages and a common custom action, the packages configured
    // in the payload's order and against it.
    QString m_threeInOrder;
    QString m_threeAgainstOrder;
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_ControllerFlow::initTestCase()
{
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
    qRegisterMetaType<errorInfo_t *>("errorInfo_t");
    QVERIFY(m_work.isValid());
    suitefixture::Suite suite(m_work.path());
    QString error;
    QVERIFY2(buildTwoPackageSuite(suite, &error), qPrintable(error));
    m_program = suite.makePayloadProgram(&error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));
    m_unpackedProgram = suite.makeUnpackedProgram();

    // The same suite with a custom action before the install: a script
    // whose execute bit the payload tool takes from the file on disk.
    const QString configPath = suite.payloadFolder() + QStringLiteral("/Installer/Configuration.icf");
    QFile config(configPath);
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray configuration = config.readAll();
    config.close();
    QVERIFY(suite.addFile(QStringLiteral("Installer/Configuration.icf"),
                          configuration
                              + testsupport::utf16le(QStringLiteral("[CUSTOMACTION]\r\nFILENAME=mark.sh\r\n"
                                                                    "EXECUTE=BeforeInstall\r\n"),
                                                     false)));
    const QString action = QStringLiteral("Installer/CommonCustomActions/mark.sh");
    QVERIFY(suite.addFile(action, "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran.txt\"\n"));
    QVERIFY(QFile::setPermissions(suite.payloadFolder() + QLatin1Char('/') + action,
                                  QFile::permissions(suite.payloadFolder() + QLatin1Char('/') + action)
                                      | QFileDevice::ExeOwner | QFileDevice::ExeUser));
    m_actionProgram = suite.makePayloadProgram(&error, QString(), m_work.filePath(QStringLiteral("setup-action")));
    QVERIFY2(!m_actionProgram.isEmpty(), qPrintable(error));
    // Three packages: the payload stores their folders by name (Codecs,
    // Studio, Tools) behind the installer's own files; the common custom
    // action lies ahead of the licence texts that start-up unpacks last.
    const Package tools{QStringLiteral("Tools"), QStringLiteral("tools.msi"), kToolsCode,
                        QStringLiteral("{3C4D5E6F-7081-4293-A4B5-C6D7E8F90A1B}"),
                        QStringLiteral("{2C3D4E5F-6071-4283-94A5-B6C7D8E9F00B}"), QStringLiteral("1.0.0"),
                        QStringLiteral("Corvane Tools"), QStringLiteral("Tools"), QStringLiteral("tools.txt")};
    QVERIFY2(suite.addPackage(tools, &error), qPrintable(error));
    auto packageSection = [](int number, const Package &p) {
        return QStringLiteral("[PKG%1]\r\nPACKAGENAME=%2\r\nPACKAGEDIRECTORY=%3\r\nVERSION=%4\r\nPRODUCTCODE=%5\r\n"
                              "UPGRADECODE=%6\r\nTARGETOSS=WINXP,WINVISTA,WIN7\r\n")
            .arg(number)
            .arg(p.fileName, p.directory, p.version, p.productCode, p.upgradeCode);
    };
    const QString general = QStringLiteral("[GENERAL]\r\nMANUFACTURER=Corvane\r\nTARGETFOLDER=Corvane Studio\r\n"
                                           "LANGUAGES=1031,2057\r\nDEFAULTLANGUAGE=2057\r\nEULAFILEPREFIX=eula_\r\n"
                                           "EULAFILEFORMAT=htm\r\nMAINPACKAGE=PKG%1\r\n"
                                           "[CUSTOMACTION]\r\nFILENAME=mark.sh\r\nEXECUTE=BeforeInstall\r\n");
    QVERIFY(suite.addFile(QStringLiteral("Installer/Configuration.icf"),
                          testsupport::utf16le(general.arg(2) + packageSection(1, codecsPackage())
                                               + packageSection(2, studioPackage()) + packageSection(3, tools))));
    m_threeInOrder = suite.makePayloadProgram(&error, QString(), m_work.filePath(QStringLiteral("setup-three-in-order")));
    QVERIFY2(!m_threeInOrder.isEmpty(), qPrintable(error));
    QVERIFY(suite.addFile(QStringLiteral("Installer/Configuration.icf"),
                          testsupport::utf16le(general.arg(1) + packageSection(1, studioPackage())
                                               + packageSection(2, tools) + packageSection(3, codecsPackage()))));
    m_threeAgainstOrder = suite.makePayloadProgram(&error, QString(),
                                                   m_work.filePath(QStringLiteral("setup-three-against-order")));
    QVERIFY2(!m_threeAgainstOrder.isEmpty(), qPrintable(error));

    // The two packages, the configuration asking for another version of
    // the second than the payload's.
    QString otherVersion = twoPackageConfiguration();
    otherVersion.replace(QStringLiteral("VERSION=1.2.0"), QStringLiteral("VERSION=1.3.0"));
    QVERIFY(suite.setConfiguration(otherVersion));
    m_otherCodecsVersion =
        suite.makePayloadProgram(&error, QString(), m_work.filePath(QStringLiteral("setup-other-codecs-version")));
    QVERIFY2(!m_otherCodecsVersion.isEmpty(), qPrintable(error));

    // The payload folder stays as the other tests expect it.
    QVERIFY(QDir(suite.payloadFolder() + QStringLiteral("/Packages/Tools")).removeRecursively());
    QVERIFY(QFile::remove(suite.payloadFolder() + QLatin1Char('/') + action));
    QVERIFY(suite.addFile(QStringLiteral("Installer/Configuration.icf"), configuration));

    const QString otherName = m_work.filePath(QStringLiteral("unpacked-other-name/"));
    const QMap<QString, QByteArray> unpacked = testsupport::treeBelow(suite.payloadFolder());
    for (auto it = unpacked.cbegin(); it != unpacked.cend(); ++it) {
        if (QFileInfo(suite.payloadFolder() + QLatin1Char('/') + it.key()).isFile())
            QVERIFY(testsupport::writeFile(otherName + it.key(), it.value()));
    }
    QString named = twoPackageConfiguration();
    QVERIFY(named.contains(QStringLiteral("PACKAGENAME=studio.msi\n")));
    named.replace(QStringLiteral("PACKAGENAME=studio.msi\n"), QStringLiteral("PACKAGENAME=other.msi\n"));
    QVERIFY(testsupport::writeFile(otherName + QStringLiteral("Installer/Configuration.icf"),
                                   testsupport::utf16le(QString(named).replace(QLatin1Char('\n'),
                                                                               QStringLiteral("\r\n")))));
    m_unpackedOtherName = otherName + QFileInfo(m_unpackedProgram).fileName();
    QVERIFY(QFileInfo::exists(m_unpackedOtherName));

    // Products of the main package's upgrade code found on the machine.
    m_newerStudio = m_work.filePath(QStringLiteral("studio-3.0.msi"));
    QVERIFY2(suite.buildPackage({QStringLiteral("Studio"), QStringLiteral("studio.msi"),
                                 QStringLiteral("{9F8E7D6C-5B4A-4392-8170-6F5E4D3C2B1A}"), kMainUpgrade,
                                 QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"), QStringLiteral("3.0.0"),
                                 QStringLiteral("Corvane Studio"), QStringLiteral("Studio"),
                                 QStringLiteral("studio.txt")},
                                m_newerStudio, &error),
             qPrintable(error));
    m_otherStudio = m_work.filePath(QStringLiteral("studio-other.msi"));
    QVERIFY2(suite.buildPackage({QStringLiteral("Studio"), QStringLiteral("studio.msi"),
                                 QStringLiteral("{8E7D6C5B-4A39-4281-906F-5E4D3C2B1A09}"), kMainUpgrade,
                                 QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"), QStringLiteral("2.5.0"),
                                 QStringLiteral("Corvane Studio"), QStringLiteral("Studio"),
                                 QStringLiteral("studio.txt")},
                                m_otherStudio, &error),
             qPrintable(error));
    Package renamed = studioPackage();
    renamed.productName = QStringLiteral("Renamed Studio");
    m_renamedStudio = m_work.filePath(QStringLiteral("studio-renamed.msi"));
    QVERIFY2(suite.buildPackage(renamed, m_renamedStudio, &error), qPrintable(error));
    renamed = codecsPackage();
    renamed.productName = QStringLiteral("Renamed Codecs");
    m_renamedCodecs = m_work.filePath(QStringLiteral("codecs-renamed.msi"));
    QVERIFY2(suite.buildPackage(renamed, m_renamedCodecs, &error), qPrintable(error));
}

void tst_ControllerFlow::startUpModes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("installedFirst");
    QTest::addColumn<bool>("withPayload");
    QTest::addColumn<QString>("lastSignal");
    QTest::addColumn<QStringList>("expected");

    const QString unpackFolder = QStringLiteral("unpackFolder");
    const QString graphicFolder = QStringLiteral("graphicFolder");
    // The suite asks for no web update: the check does not take place, and
    // the run looks at no folder.
    QTest::newRow("web-update check, no web update")
        << QStringList{QStringLiteral("/CHECK_WU")} << QString() << true << QStringLiteral("type 6")
        << QStringList{QStringLiteral("type 6")};
    QTest::newRow("maintenance key without values")
        << QStringList{QStringLiteral("/MAINTENANCE")} << QString() << true << QStringLiteral("unknownStartupMode")
        << QStringList{unpackFolder, graphicFolder, QStringLiteral("unknownStartupMode")};
    QTest::newRow("forced uninstall")
        << QStringList{QStringLiteral("/X")} << QString() << true << QStringLiteral("language -1")
        << QStringList{unpackFolder, graphicFolder, QStringLiteral("type 4"), QStringLiteral("language -1")};
    QTest::newRow("forced unpack")
        << QStringList{QStringLiteral("/U=@UNPACK@")} << QString() << true << QStringLiteral("forcedUnpackFinished")
        << QStringList{unpackFolder, graphicFolder, QStringLiteral("filecopyStart"),
                       QStringLiteral("forcedUnpackFinished")};
    QTest::newRow("newer version installed")
        << QStringList() << QStringLiteral("newer") << true << QStringLiteral("newerVersion")
        << QStringList{unpackFolder, QStringLiteral("type 1"), graphicFolder, QStringLiteral("filecopyFinished 1"),
                       QStringLiteral("language 2057"), QStringLiteral("newerVersion")};
    QTest::newRow("same version under another product code")
        << QStringList() << QStringLiteral("other") << true << QStringLiteral("language -1")
        << QStringList{unpackFolder, graphicFolder, QStringLiteral("type 4"), QStringLiteral("language -1")};
    QTest::newRow("fresh install without payload")
        << QStringList() << QString() << false << QStringLiteral("type 3")
        << QStringList{unpackFolder, graphicFolder, QStringLiteral("filecopyFinished 1"), QStringLiteral("type 3")};
}

void tst_ControllerFlow::startUpModes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, installedFirst);
    QFETCH(bool, withPayload);
    QFETCH(QString, lastSignal);
    QFETCH(QStringList, expected);

    // A folder of the person's, outside the root (the root's own folders
    // are no place for an unpack).
    QTemporaryDir persons;
    const QString unpackTarget = persons.filePath(QStringLiteral("unpacked"));
    arguments.replaceInStrings(QStringLiteral("@UNPACK@"), unpackTarget);
    if (!installedFirst.isEmpty()) {
        const QString package = installedFirst == QLatin1String("newer") ? m_newerStudio : m_otherStudio;
        QCOMPARE(platform::windowsInstaller()->MsiInstallProduct(package, QString()), 0L);
    }
    auto controller = startController(arguments, withPayload ? m_program : m_unpackedProgram);
    SignalLog log(controller.get());
    controller->Start();
    QVERIFY2(log.waitFor(lastSignal), qPrintable(log.entries.join(QStringLiteral(", "))));
    QTest::qWait(50);
    QCOMPARE(log.entries, expected);
    if (lastSignal == QLatin1String("forcedUnpackFinished")) {
        QVERIFY(QFile::exists(unpackTarget + QStringLiteral("/Packages/Studio/Setup/studio.msi")));
        QVERIFY(QFile::exists(unpackTarget + QStringLiteral("/Installer/Configuration.icf")));
    }
    QVERIFY(controller->Shutdown(20000));
}

void tst_ControllerFlow::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_ControllerFlow::cleanup()
{
    m_root.reset();
}

ControllerPtr tst_ControllerFlow::startController(const QStringList &arguments, const QString &program)
{
    return ControllerPtr(new CInstallationController(
        std::make_unique<PayloadFactory>(program.isEmpty() ? m_program : program, arguments)));
}

QString tst_ControllerFlow::targetFolder() const
{
    return m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/"));
}

QString tst_ControllerFlow::unpackRoot() const
{
    return m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/") + kMainCode + QLatin1Char('/'));
}

void tst_ControllerFlow::installMaintainRepairRemove_data()
{
    // Which thread starts the system refuses: the engine's work is then
    // done on the thread that started the controller, with the same
    // outcome.
    QTest::addColumn<QString>("refused");
    QTest::newRow("threads start") << QString();
    QTest::newRow("no thread for the controller") << QStringLiteral("controller");
    QTest::newRow("no thread at all") << QStringLiteral("all");
}

void tst_ControllerFlow::installMaintainRepairRemove()
{
    QFETCH(QString, refused);
    std::optional<testsupport::ThreadsRefused> noThreads;
    if (refused == QLatin1String("all"))
        noThreads.emplace();
    const auto start = [&refused](CInstallationController *controller) {
        if (refused == QLatin1String("controller"))
            testsupport::refuseNextThreadStartHere();
        controller->Start();
        if (refused == QLatin1String("controller"))
            QCOMPARE(testsupport::refusedThreadStarts(), 1);
    };
    // The install asks a question, which the window answers.
    m_root->writeSystemIni(QByteArray());
    testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                           QStringLiteral("[%1.install]\nmessage1=warning;0x01;1: 2 2: The disk is busy.\n")
                               .arg(kCodecCode)
                               .toUtf8());
    const QString studioFile = targetFolder() + QStringLiteral("Studio/studio.txt");
    const QString codecsFile = targetFolder() + QStringLiteral("Codecs/codecs.txt");
    {
        auto controller = startController();
        SignalLog log(controller.get());
        QStringList questions;
        connect(controller.get(), &CInstallationController::installerError, this, [&questions](errorInfo_t *error) {
            questions.append(error->text);
            error->result = platform::IDOK;
            error->event.Set();
        });
        start(controller.get());
        QVERIFY(log.waitFor(QStringLiteral("type 3")));
        QCOMPARE(log.entries, QStringList({QStringLiteral("unpackFolder"), QStringLiteral("type 1"),
                                           QStringLiteral("graphicFolder"), QStringLiteral("filecopyFinished 1"),
                                           QStringLiteral("type 3")}));
        QVERIFY(QFile::exists(unpackRoot() + QStringLiteral("Installer/Configuration.icf")));
        QVERIFY(QFile::exists(unpackRoot() + QStringLiteral("Installer/Eula/eula_ger.htm")));
        QVERIFY(QFile::exists(unpackRoot() + QStringLiteral("Installer/Teasers/Teasers.icf")));

        controller->setLanguage(1031);
        log.entries.clear();
        controller->StartOperation(CInstallationController::OPERATION_INSTALL);
        QVERIFY(log.waitFor(QStringLiteral("installEnd 1")));
        QCOMPARE(log.entries, QStringList{QStringLiteral("installEnd 1")});
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.at(0).contains(QStringLiteral("The disk is busy.")), qPrintable(questions.at(0)));
        QCOMPARE(log.progressResets, 1);
        QVERIFY(!log.progress.isEmpty());
        QVERIFY(log.progress.last() >= 9900 && log.progress.last() <= 10000);
        for (int i = 1; i < log.progress.size(); ++i)
            QVERIFY2(log.progress.at(i) <= 10000, "progress above its range");

        QVERIFY(QFile::exists(studioFile));
        QVERIFY(QFile::exists(codecsFile));
        QVERIFY(uninstallEntryExists(kMainCode));
        QVERIFY(uninstallEntryExists(kCodecCode));
        QCOMPARE(machineValue(QStringLiteral("SOFTWARE\\Corvane\\Installer\\") + kMainCode, QStringLiteral("LangID")),
                 QStringLiteral("1031"));
        QVERIFY(QFile::exists(unpackRoot() + QStringLiteral("Studio.log")));
        QVERIFY(QFile::exists(unpackRoot() + QStringLiteral("Codecs.log")));
        QVERIFY(controller->Shutdown(20000));
    }
    {
        // A new start finds the same version installed: maintenance.
        auto controller = startController();
        SignalLog log(controller.get());
        start(controller.get());
        QVERIFY(log.waitFor(QStringLiteral("language 1031")));
        QCOMPARE(log.entries, QStringList({QStringLiteral("unpackFolder"), QStringLiteral("graphicFolder"),
                                           QStringLiteral("type 2"), QStringLiteral("language 1031")}));

        QFile::remove(studioFile);
        log.entries.clear();
        controller->StartOperation(CInstallationController::OPERATION_REPAIR);
        QVERIFY(log.waitFor(QStringLiteral("installEnd 1")));
        QVERIFY2(QFile::exists(studioFile), "repair lays the files out again");

        log.entries.clear();
        controller->StartOperation(CInstallationController::OPERATION_UNINSTALL);
        QVERIFY(log.waitFor(QStringLiteral("installEnd 1")));
        QCOMPARE(log.entries, QStringList{QStringLiteral("installEnd 1")});
        QVERIFY(!QFile::exists(studioFile));
        QVERIFY(!QFile::exists(codecsFile));
        QVERIFY(!uninstallEntryExists(kMainCode));
        QVERIFY(!uninstallEntryExists(kCodecCode));
        QVERIFY(controller->Shutdown(20000));
    }
}

void tst_ControllerFlow::cancelDuringSecondPackage()
{
    // The second package takes its time, so that the cancel meets it.
    m_root->writeSystemIni(QByteArray());
    testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                           QStringLiteral("[%1]\ndelay=200\n").arg(kCodecCode).toUtf8());
    auto controller = startController();
    SignalLog log(controller.get());
    controller->Start();
    QVERIFY(log.waitFor(QStringLiteral("type 3")));
    log.entries.clear();
    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    // Half of the bar belongs to the first package.
    QTRY_VERIFY_WITH_TIMEOUT(!log.progress.isEmpty() && log.progress.last() > 5000, 60000);
    controller->CancelOperation();
    QVERIFY(log.waitFor(QStringLiteral("installCanceled")));
    QTest::qWait(100);
    QCOMPARE(log.entries, QStringList{QStringLiteral("installCanceled")});
    QVERIFY(QFile::exists(targetFolder() + QStringLiteral("Studio/studio.txt")));
    QVERIFY(uninstallEntryExists(kMainCode));
    QVERIFY(!QFile::exists(targetFolder() + QStringLiteral("Codecs/codecs.txt")));
    QVERIFY(!uninstallEntryExists(kCodecCode));
    QVERIFY(controller->Shutdown(20000));
}

void tst_ControllerFlow::cancelWhileAStepIsPrepared()
{
    // The first package takes its time, so that its call is still running
    // when the cancel is passed on.
    testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                           QStringLiteral("[%1]\ndelay=200\n").arg(kMainCode).toUtf8());
    auto factory = std::make_unique<CancelAtHandOverFactory>(m_program);
    CancelAtHandOverFactory *engine = factory.get();
    ControllerPtr controller(new CInstallationController(std::move(factory)));
    SignalLog log(controller.get());
    controller->Start();
    QVERIFY(log.waitFor(QStringLiteral("type 3")));
    QVERIFY(engine->handler.load());
    engine->handler.load()->controller = controller.get();
    log.entries.clear();
    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY(log.waitFor(QStringLiteral("installCanceled")));
    QTest::qWait(100);
    QCOMPARE(log.entries, QStringList{QStringLiteral("installCanceled")});
    // The cancel reached the package's own call, which rolled back: the
    // package is not installed whole before the cancel is seen.
    QVERIFY(!QFile::exists(targetFolder() + QStringLiteral("Studio/studio.txt")));
    QVERIFY(!uninstallEntryExists(kMainCode));
    QVERIFY(!uninstallEntryExists(kCodecCode));
    QVERIFY(controller->Shutdown(20000));
}

void tst_ControllerFlow::failingPackageEndsWithItsCode()
{
    testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                           QStringLiteral("[%1]\nresult=1603\n").arg(kCodecCode).toUtf8());
    auto controller = startController();
    SignalLog log(controller.get());
    controller->Start();
    QVERIFY(log.waitFor(QStringLiteral("type 3")));
    log.entries.clear();
    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY(log.waitFor(QStringLiteral("fatalError 1603")));
    QTest::qWait(100);
    QCOMPARE(log.entries, QStringList{QStringLiteral("fatalError 1603")});
    QVERIFY(!QFile::exists(targetFolder() + QStringLiteral("Codecs/codecs.txt")));
    QVERIFY(!uninstallEntryExists(kCodecCode));
    QVERIFY(controller->Shutdown(20000));
}

void tst_ControllerFlow::outcomeNamesTheCheckedPackage_data()
{
    QTest::addColumn<bool>("otherVersion"); // the configuration names another version of Codecs
    QTest::addColumn<QString>("failing");    // the product whose install fails
    QTest::addColumn<uint>("code");
    QTest::addColumn<QStringList>("finished");
    QTest::addColumn<QString>("interrupted");
    QTest::addColumn<QStringList>("notReached");

    // The failed package was checked and taken: the outcome names it as
    // its checked copy does.
    QTest::newRow("the failed package") << false << kCodecCode << 1603u << QStringList{QStringLiteral("Corvane Studio")}
                                        << QStringLiteral("Corvane Codecs") << QStringList();
    // The package after it was never checked: nothing is read from its
    // file, it is named by the configuration's file name.
    QTest::newRow("a package not reached") << false << kMainCode << 1603u << QStringList()
                                           << QStringLiteral("Corvane Studio")
                                           << QStringList{QStringLiteral("codecs.msi")};
    // The payload's package, unpacked and checked this run, refused for its
    // version: named as its checked copy names it.
    QTest::newRow("a refused package") << true << QString() << 1620u << QStringList{QStringLiteral("Corvane Studio")}
                                       << QStringLiteral("Corvane Codecs") << QStringList();
}

void tst_ControllerFlow::outcomeNamesTheCheckedPackage()
{
    QFETCH(bool, otherVersion);
    QFETCH(QString, failing);
    QFETCH(uint, code);
    QFETCH(QStringList, finished);
    QFETCH(QString, interrupted);
    QFETCH(QStringList, notReached);

    if (!failing.isEmpty())
        testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                               QStringLiteral("[%1]\nresult=1603\n").arg(failing).toUtf8());
    auto controller = startController({}, otherVersion ? m_otherCodecsVersion : QString());
    SignalLog log(controller.get());
    controller->Start();
    QVERIFY(log.waitFor(QStringLiteral("type 3")));
    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY(log.waitFor(QStringLiteral("fatalError %1").arg(code)));

    // After the run, another build of each package, under another name,
    // takes the package's name.
    const QStringList replaced{unpackRoot() + QStringLiteral("Packages/Studio/Setup/studio.msi"),
                               unpackRoot() + QStringLiteral("Packages/Codecs/Setup/codecs.msi")};
    const QStringList renamed{m_renamedStudio, m_renamedCodecs};
    for (qsizetype i = 0; i < replaced.size(); ++i) {
        QVERIFY(QDir().mkpath(QFileInfo(replaced.at(i)).path()));
        QFile::remove(replaced.at(i));
        QVERIFY(QFile::copy(renamed.at(i), replaced.at(i)));
    }

    const operationOutcome_t outcome = controller->GetOperationOutcome();
    QCOMPARE(outcome.finished, finished);
    QCOMPARE(outcome.interrupted, interrupted);
    QCOMPARE(outcome.notReached, notReached);
    QVERIFY(controller->Shutdown(20000));
}

void tst_ControllerFlow::unsupportedSystemStopsTheChecks()
{
    // Windows 2000 is not among the main package's systems; the checks stop
    // at the first error and no install is offered.
    m_root->writeSystemIni("[version]\nmajor=5\nminor=0\nservicePack=4\n[system]\narchitecture=x86\n");
    auto controller = startController();
    SignalLog log(controller.get());
    controller->Start();
    QVERIFY(log.waitFor(QStringLiteral("initError 20126")));
    QTest::qWait(100);
    QCOMPARE(log.entries, QStringList({QStringLiteral("unpackFolder"), QStringLiteral("type 1"),
                                       QStringLiteral("graphicFolder"), QStringLiteral("filecopyFinished 1"),
                                       QStringLiteral("initError 20126")}));
    QVERIFY(controller->Shutdown(20000));
}

void tst_ControllerFlow::teasersUnpackedBeforeTheReport()
{
    g_installReported = false;
    ControllerPtr controller(new CInstallationController(std::make_unique<ReportWatchingFactory>(m_program, QStringList())));
    // Looked at the moment the window learns that it may offer the install.
    bool teasersThere = false;
    connect(controller.get(), &CInstallationController::operationTypeDetected, this,
            [&](CInstallationController::operationType type) {
                if (type != CInstallationController::OPERATION_INSTALL)
                    return;
                teasersThere = QFile::exists(unpackRoot() + QStringLiteral("Installer/Teasers/Teasers.icf"));
                g_installReported = true;
            });
    controller->Start();
    QTRY_VERIFY_WITH_TIMEOUT(g_installReported, 60000);
    QVERIFY2(teasersThere, "the install was offered before the teasers were unpacked");
    QVERIFY(controller->Shutdown(20000));
}

void tst_ControllerFlow::customActionFromThePayloadRuns()
{
    auto controller = startController({}, m_actionProgram);
    SignalLog log(controller.get());
    controller->Start();
    QVERIFY(log.waitFor(QStringLiteral("type 3")));
    log.entries.clear();
    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QVERIFY(log.waitFor(QStringLiteral("installEnd 1")));
    // The action unpacked from the payload is still a program, and it ran.
    const QString action = unpackRoot() + QStringLiteral("Installer/CommonCustomActions/mark.sh");
    QVERIFY(QFileInfo(action).isExecutable());
    QCOMPARE(QFile::exists(unpackRoot() + QStringLiteral("Installer/CommonCustomActions/ran.txt")), true);
    QVERIFY(QFile::exists(targetFolder() + QStringLiteral("Studio/studio.txt")));
    QVERIFY(controller->Shutdown(20000));
}

void tst_ControllerFlow::onePassOverThePayload_data()
{
    QTest::addColumn<bool>("inPayloadOrder");
    QTest::newRow("packages in the payload's order") << true;
    QTest::newRow("packages against the payload's order") << false;
}

void tst_ControllerFlow::onePassOverThePayload()
{
    QFETCH(bool, inPayloadOrder);
    auto controller = startController({}, inPayloadOrder ? m_threeInOrder : m_threeAgainstOrder);
    SignalLog log(controller.get());
    controller->Start();
    QVERIFY(log.waitFor(QStringLiteral("type 3")));
    const quint64 afterStartUp = PackerDecoderStarts();

    platform::DebugOutputCapture capture;
    SetTraceOn(true);
    log.entries.clear();
    controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    const bool ended = log.waitFor(QStringLiteral("installEnd 1"));
    SetTraceOn(false);
    QVERIFY2(ended, qPrintable(log.entries.join(QStringLiteral(", "))));

    // The common custom action lies behind what start-up unpacked last: the
    // decoder starts once more, and then goes on through the packages,
    // whether each step asks for its package (payload order) or the
    // operation takes them all before its first package (against it).
    QCOMPARE(PackerDecoderStarts(), afterStartUp + 1);
    const QString onePass = QStringLiteral("CInstallationController: the packages are unpacked in one pass");
    QCOMPARE(capture.lines().contains(onePass), !inPayloadOrder);
    QCOMPARE(capture.lines().count(QStringLiteral("CUnpacker::UnpackPackageFiles() START")), inPayloadOrder ? 3 : 0);

    QVERIFY(QFile::exists(unpackRoot() + QStringLiteral("Installer/CommonCustomActions/ran.txt")));
    for (const QString &file : {QStringLiteral("Studio/studio.txt"), QStringLiteral("Codecs/codecs.txt"),
                                QStringLiteral("Tools/tools.txt")})
        QVERIFY2(QFile::exists(targetFolder() + file), qPrintable(file));
    for (const QString &code : {kMainCode, kCodecCode, kToolsCode})
        QVERIFY2(uninstallEntryExists(code), qPrintable(code));
    QVERIFY(controller->Shutdown(20000));
}


void tst_ControllerFlow::secondRunOnTheRootIsRefused()
{
    auto first = startController();
    SignalLog firstLog(first.get());
    first->Start();
    QVERIFY(firstLog.waitFor(QStringLiteral("type 3")));

    // Another run on the same system root while the first one has not
    // ended: refused before it settles a folder (no unpack folder reported)
    // or asks Windows Installer anything; the graphic folder lets the window
    // show the failure in its style.
    auto second = startController();
    SignalLog secondLog(second.get());
    second->Start();
    QVERIFY(secondLog.waitFor(QStringLiteral("fatalError 1618")));
    // The window asks why: the root is busy, and nothing is wrong with the
    // lock file.
    QString cause = QStringLiteral("unset");
    QCOMPARE(second->GetFailureCause(&cause), 1618u);
    QCOMPARE(cause, QString());
    QCOMPARE(first->GetFailureCause(), 0u);
    QVERIFY(second->Shutdown(20000));
    QCoreApplication::processEvents();
    QCOMPARE(secondLog.entries, (QStringList{QStringLiteral("graphicFolder"), QStringLiteral("fatalError 1618")}));

    // The web-update check alone waits its turn as well and checks nothing;
    // the window learns why, and does not take it for a check that found
    // nothing.
    auto check = startController({QStringLiteral("/CHECK_WU")});
    SignalLog checkLog(check.get());
    QSignalSpy found(check.get(), &CInstallationController::wuFound);
    check->Start();
    QVERIFY(checkLog.waitFor(QStringLiteral("type 6")));
    QCOMPARE(check->GetFailureCause(), 1618u);
    check->CheckWebUpdate();
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.at(0).at(0).toBool(), false);
    QVERIFY(check->Shutdown(20000));
    QCoreApplication::processEvents();
    QCOMPARE(checkLog.entries, QStringList{QStringLiteral("type 6")});

    // Once the first one is gone, the next run goes ahead.
    first.reset();
    auto next = startController();
    SignalLog nextLog(next.get());
    next->Start();
    QVERIFY(nextLog.waitFor(QStringLiteral("type 3")));
}

void tst_ControllerFlow::programWithoutItsFileIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("install") << QStringList()
                             << QStringList{QStringLiteral("graphicFolder"), QStringLiteral("fatalError 2")};
    QTest::newRow("check") << QStringList{QStringLiteral("/CHECK_WU")} << QStringList{QStringLiteral("type 6")};
}

void tst_ControllerFlow::programWithoutItsFileIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    // No folder of its own to read the configuration from, nothing to copy
    // into the cache: the run ends before it makes anything, and the window
    // learns why (a check, that it did not take place).
    const QMap<QString, QByteArray> before = testsupport::treeBelow(m_root->filePath(QStringLiteral("drive")));
    ControllerPtr controller(
        new CInstallationController(std::make_unique<NamelessProgramFactory>(m_program, arguments)));
    SignalLog log(controller.get());
    controller->Start();
    QVERIFY2(log.waitFor(expected.last()), qPrintable(log.entries.join(QStringLiteral(", "))));
    QString cause;
    QCOMPARE(controller->GetFailureCause(&cause), uint(ERROR_FILE_NOT_FOUND));
    QVERIFY2(cause.contains(QStringLiteral("cannot tell its own file")), qPrintable(cause));
    QVERIFY(controller->IsWebUpdateCheckImpossible());
    QVERIFY(controller->Shutdown(20000));
    QCoreApplication::processEvents();
    QCOMPARE(log.entries, expected);
    QCOMPARE(testsupport::treeBelow(m_root->filePath(QStringLiteral("drive"))), before);
}

void tst_ControllerFlow::otherBytesAtTheCachedPackagesNameAreRefused_data()
{
    QTest::addColumn<QString>("from");      // the payload, the unpacked folder, the one naming other.msi
    QTest::addColumn<QString>("operation"); // install, or repair after an untouched install
    QTest::addColumn<QString>("plant");     // what comes to the cache's name before the step: nothing,
                                            // another build, another build written into the file
    QTest::addColumn<QString>("because");   // the cause after the file's name; empty: the step succeeds

    const QString changed = QStringLiteral(" changed since it was checked: its bytes are not the ones that were checked; ");
    for (const QString &from : {QStringLiteral("payload"), QStringLiteral("unpacked folder")}) {
        for (const QString &operation : {QStringLiteral("install"), QStringLiteral("repair")}) {
            QTest::addRow("%s, %s, untouched", qPrintable(from), qPrintable(operation))
                << from << operation << QStringLiteral("nothing") << QString();
            QTest::addRow("%s, %s, another build at its name", qPrintable(from), qPrintable(operation))
                << from << operation << QStringLiteral("own file") << changed;
        }
        QTest::addRow("%s, install, another build written into it", qPrintable(from))
            << from << QStringLiteral("install") << QStringLiteral("in place") << changed;
    }
    // The program runs from an unpacked folder whose configuration names a
    // file that the folder does not hold: the run copies none there, and
    // another build that stood at that name in the cache is refused.
    QTest::newRow("unpacked folder, install, a file beside the copied package")
        << QStringLiteral("other name") << QStringLiteral("install") << QStringLiteral("beside")
        << QStringLiteral(" is not the package this run unpacked, nor a download whose bytes were checked: ");
}

void tst_ControllerFlow::otherBytesAtTheCachedPackagesNameAreRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, operation);
    QFETCH(QString, plant);
    QFETCH(QString, because);
    const QString program = from == QLatin1String("payload")       ? m_program
                            : from == QLatin1String("other name") ? m_unpackedOtherName
                                                                   : m_unpackedProgram;
    const QString package = unpackRoot()
                            + (from == QLatin1String("other name") ? QStringLiteral("Packages/Studio/Setup/other.msi")
                                                                   : QStringLiteral("Packages/Studio/Setup/studio.msi"));
    const QString studioFile = targetFolder() + QStringLiteral("Studio/studio.txt");
    const bool repair = operation == QLatin1String("repair");
    if (repair) {
        // Installed untouched first; the repair's run copies (or unpacks)
        // the package again.
        auto controller = startController({}, program);
        SignalLog log(controller.get());
        controller->Start();
        QVERIFY(log.waitFor(QStringLiteral("type 3")));
        controller->StartOperation(CInstallationController::OPERATION_INSTALL);
        QVERIFY2(log.waitFor(QStringLiteral("installEnd 1")), qPrintable(log.entries.join(QStringLiteral(", "))));
        QVERIFY(controller->Shutdown(20000));
        QVERIFY(QFile::remove(studioFile));
    }
    // Another build of Studio: the same product code and version, other
    // bytes.
    const QByteArray other = testsupport::readFile(m_renamedStudio);
    QVERIFY(!other.isEmpty());
    if (plant == QLatin1String("beside"))
        QVERIFY(testsupport::writeFile(package, other));
    auto factory = std::make_unique<PlantingFactory>(
        program, package, plant == QLatin1String("own file") || plant == QLatin1String("in place") ? other : QByteArray(),
        plant == QLatin1String("in place"));
    PlantingFactory *planting = factory.get();
    ControllerPtr controller(new CInstallationController(std::move(factory)));
    SignalLog log(controller.get());
    controller->Start();
    QVERIFY(log.waitFor(repair ? QStringLiteral("type 2") : QStringLiteral("type 3")));
    controller->StartOperation(repair ? CInstallationController::OPERATION_REPAIR
                                      : CInstallationController::OPERATION_INSTALL);
    // The step ends one way or the other.
    QTRY_VERIFY_WITH_TIMEOUT(!log.entries.filter(QRegularExpression(QStringLiteral("^(installEnd|fatalError) "))).isEmpty(),
                             60000);
    QCOMPARE(log.entries.last(), because.isEmpty()
                                     ? QStringLiteral("installEnd 1")
                                     : QStringLiteral("fatalError %1").arg(ERROR_INSTALL_PACKAGE_INVALID));
    QVERIFY(planting->handler.load());
    QCOMPARE(planting->handler.load()->planted.load(), plant == QLatin1String("own file") || plant == QLatin1String("in place"));
    if (because.isEmpty()) {
        QVERIFY(QFile::exists(studioFile));
        QVERIFY(uninstallEntryExists(kMainCode));
        QVERIFY(controller->Shutdown(20000));
        return;
    }
    // Refused before Windows Installer saw it, and the cause names the
    // file and why.
    QString cause;
    QCOMPARE(controller->GetFailureCause(&cause), uint(ERROR_INSTALL_PACKAGE_INVALID));
    QVERIFY2(cause.startsWith(QStringLiteral("The package ") + toDrivePath(package) + because), qPrintable(cause));
    QVERIFY2(cause.endsWith(repair ? QStringLiteral("nothing was repaired from it.")
                                   : QStringLiteral("nothing of it was installed.")),
             qPrintable(cause));
    QVERIFY(!QFile::exists(studioFile));
    QCOMPARE(uninstallEntryExists(kMainCode), repair);
    QVERIFY(!uninstallEntryExists(kCodecCode) || repair);
    QVERIFY(controller->Shutdown(20000));
}

QTEST_GUILESS_MAIN(tst_ControllerFlow)
#include "tst_controllerflow.moc"
