// The controller's plans and checks with engine doubles: the pre-install
// checks, the order of the steps, the arguments of each Windows Installer
// request, the overall progress and how a step's result ends an operation.

#include "engine/installationcontroller.h"
#include "engine/installationpackagehandler.h"
#include "engine/resourcehandler.h"
#include "engine/unpacker.h"

#include "config/installationsettings.h"
#include "config/unicodelinebuffer.h"

#include "testsupport.h"
#include "threadsafespy.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kMain = QStringLiteral("{11111111-0000-4000-8000-000000000001}");
const QString kCodecs = QStringLiteral("{11111111-0000-4000-8000-000000000002}");
const QString kTools = QStringLiteral("{11111111-0000-4000-8000-000000000003}");
const QString kOtherUpgrade = QStringLiteral("{22222222-0000-4000-8000-0000000000AA}");

// The configuration every test starts from; extra segments are appended.
QString baseConfiguration(const QString &mainPackageKeys = QString(),
                          const QString &targetFolder = QStringLiteral("Corvane Studio"))
{
    return QStringLiteral(
        "[GENERAL]\n"
        "MANUFACTURER=Corvane\n"
        "TARGETFOLDER=%5\n"
        "LANGUAGES=1031,2057\n"
        "MAINPACKAGE=PKG1\n"
        "COMMONCUSTOMOPTIONS=REBOOT=ReallySuppress\n"
        "[PKG1]\n"
        "PACKAGENAME=studio.msi\n"
        "PACKAGEDIRECTORY=Studio\n"
        "VERSION=2.5.0\n"
        "PRODUCTCODE=%1\n"
        "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000001}\n"
        "TARGETOSS=WINXP,WINVISTA,WIN7\n"
        "CUSTOMOPTIONS=ADDLOCAL=ALL\n"
        "TRANSFORMSREQUIRED=1\n"
        "%4"
        "[PKG2]\n"
        "PACKAGENAME=codecs.msi\n"
        "PACKAGEDIRECTORY=Codecs\n"
        "VERSION=1.0\n"
        "PRODUCTCODE=%2\n"
        "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000002}\n"
        "[PKG3]\n"
        "PACKAGENAME=tools.msi\n"
        "PACKAGEDIRECTORY=Tools\n"
        "VERSION=1.0\n"
        "PRODUCTCODE=%3\n"
        "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000003}\n")
        .arg(kMain, kCodecs, kTools, mainPackageKeys, targetFolder);
}

QByteArray encode(const QString &text)
{
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return testsupport::utf16le(crlf);
}

// Hands out the test's configuration; there is no payload.
class FakeUnpacker : public CUnpacker
{
public:
    explicit FakeUnpacker(QByteArray configuration)
        : m_configuration(std::move(configuration))
    {
    }
    int Init(QObject *) override { return UNPACK_NO_PAYLOAD_INIT; }
    int UnpackConfigurationFile(const QString &, const QString &, CUnicodeLineBuffer &buffer, bool) override
    {
        buffer.Append(m_configuration);
        return UNPACK_OK;
    }
    bool CopyInstallerExecutable(const QString &, bool) override { return true; }
    int UnpackPackageFolder(const QString &) override { return UNPACK_OK; }

private:
    QByteArray m_configuration;
};

// The resources are always in place.
class FakeResources : public CResourceHandler
{
public:
    using CResourceHandler::CResourceHandler;
    int StartResourceCopy(int, const QString &, const QString &) override
    {
        emit resourceFilesCopied(true);
        return 0;
    }
    bool CopyFolder(CResourceHandler *, const QString &, const QString &) override { return true; }
};

// Records every request and answers it the way the test scripted.
class RecordingHandler : public CInstallationPackageHandler
{
public:
    RecordingHandler()
        : CInstallationPackageHandler(nullptr, false)
    {
    }

    bool InstallPackage(const QString &packagePath, const QString &installDir, const QString &installerExeDir,
                        const QString &installerExePath, const QString &commandLine, const QString &transforms,
                        const QString &logFile) override
    {
        record(QStringLiteral("install ") + QFileInfo(packagePath).fileName(),
               {packagePath, installDir, installerExeDir, installerExePath, commandLine, transforms, logFile});
        answer(QFileInfo(packagePath).fileName());
        return true;
    }
    bool UninstallPackage(const QString &productCode, const QString &installerExeDir, const QString &commandLine,
                          const QString &installerExePath, const QString &logFile) override
    {
        record(QStringLiteral("uninstall ") + productCode,
               {productCode, installerExeDir, commandLine, installerExePath, logFile});
        answer(productCode);
        return true;
    }
    bool RepairPackage(const QString &productCode, const QString &reinstallMode, const QString &commandLine,
                       const QString &installerExeDir, const QString &installerExePath,
                       const QString &logFile) override
    {
        record(QStringLiteral("repair ") + productCode,
               {productCode, reinstallMode, commandLine, installerExeDir, installerExePath, logFile});
        answer(productCode);
        return true;
    }
    bool ExecCA(customActionInfo_t action) override
    {
        record(QStringLiteral("ca ") + action.fileName, {action.folder, action.commandLine});
        emit caComplete(0);
        return true;
    }
    bool GetInstalledProduct(const QString &upgradeCode, QList<installedProductInfo_t> &products) override
    {
        products.clear();
        if (installed.contains(upgradeCode))
            products.append(installed.value(upgradeCode));
        return !products.isEmpty();
    }

    QStringList steps() const
    {
        QMutexLocker lock(&m_mutex);
        return m_steps;
    }
    QStringList arguments(const QString &step) const
    {
        QMutexLocker lock(&m_mutex);
        return m_arguments.value(step);
    }

    // Result per package file or product code; a step without one succeeds.
    QMap<QString, uint> results;
    QMap<QString, installedProductInfo_t> installed;

private:
    void record(const QString &step, const QStringList &args)
    {
        QMutexLocker lock(&m_mutex);
        m_steps.append(step);
        m_arguments.insert(step, args);
    }
    void answer(const QString &key)
    {
        emit progressReset(100);
        emit progress(50, true);
        const uint result = results.value(key, 0);
        if (result == 0)
            emit finish(false);
        else
            emit operationFailed(result);
    }

    mutable QMutex m_mutex;
    QStringList m_steps;
    QMap<QString, QStringList> m_arguments;
};

class Factory : public CEngineFactory
{
public:
    Factory(QString configuration, QStringList arguments)
        : m_configuration(std::move(configuration))
        , m_arguments(std::move(arguments))
    {
    }
    std::unique_ptr<CUnpacker> CreateUnpacker() override
    {
        return std::make_unique<FakeUnpacker>(encode(m_configuration));
    }
    std::unique_ptr<CInstallationSettings> CreateSettings() override
    {
        auto settings = CEngineFactory::CreateSettings();
        settings->SetArguments(QStringList{QCoreApplication::applicationFilePath()} + m_arguments);
        return settings;
    }
    std::unique_ptr<CInstallationPackageHandler> CreatePackageHandler() override
    {
        auto created = std::make_unique<RecordingHandler>();
        created->results = results;
        created->installed = installed;
        handler = created.get();
        return created;
    }
    std::unique_ptr<CResourceHandler> CreateResourceHandler(CUnpacker *unpacker) override
    {
        return std::make_unique<FakeResources>(unpacker);
    }

    QMap<QString, uint> results;
    QMap<QString, installedProductInfo_t> installed;
    std::atomic<RecordingHandler *> handler{nullptr};

private:
    QString m_configuration;
    QStringList m_arguments;
};

struct ShutdownDeleter
{
    void operator()(CInstallationController *controller) const
    {
        controller->Shutdown(20000);
        delete controller;
    }
};

struct Run
{
    Factory *factory = nullptr;
    std::unique_ptr<CInstallationController, ShutdownDeleter> controller;
    std::unique_ptr<testsupport::ThreadSafeSignalSpy> types;
    std::unique_ptr<testsupport::ThreadSafeSignalSpy> errors;
    std::unique_ptr<testsupport::ThreadSafeSignalSpy> errorsWithText;
};

// Starts a controller and waits until its checks reported.
Run startRun(const QString &configuration, const QStringList &arguments = {},
             const QMap<QString, uint> &results = {}, const QMap<QString, installedProductInfo_t> &installed = {})
{
    Run run;
    auto factory = std::make_unique<Factory>(configuration, arguments);
    factory->results = results;
    factory->installed = installed;
    run.factory = factory.get();
    run.controller.reset(new CInstallationController(std::move(factory)));
    run.types = std::make_unique<testsupport::ThreadSafeSignalSpy>(run.controller.get(), &CInstallationController::operationTypeDetected);
    run.errors = std::make_unique<testsupport::ThreadSafeSignalSpy>(run.controller.get(), qOverload<uint>(&CInstallationController::initError));
    run.errorsWithText = std::make_unique<testsupport::ThreadSafeSignalSpy>(run.controller.get(),
                                                      qOverload<uint, QString>(&CInstallationController::initError));
    run.controller->Start();
    return run;
}

QString unpackRoot(const testsupport::TempSystemRoot &root)
{
    return root.filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/") + kMain + QLatin1Char('/'));
}

} // namespace

class tst_ControllerOperations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checks_data();
    void checks();
    void installOrderWithCustomActions();
    void uninstallRunsInReverse();
    void requestArguments_data();
    void requestArguments();
    void targetFolder_data();
    void targetFolder();
    void progressOverThreeSteps();
    void stepResults_data();
    void stepResults();
    void repairSkipsNewerPackages();

private:
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_ControllerOperations::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
}

void tst_ControllerOperations::cleanup()
{
    m_root.reset();
}

void tst_ControllerOperations::checks_data()
{
    QTest::addColumn<QByteArray>("systemIni");
    QTest::addColumn<QString>("mainPackageKeys");
    QTest::addColumn<QString>("extraSegments");
    QTest::addColumn<bool>("blockerInstalled");
    QTest::addColumn<uint>("error");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<bool>("installOffered");

    const QString none;
    const QString blocking = QStringLiteral("[BLOCKINGPRODUCT1]\nUPGRADECODE=%1\n").arg(kOtherUpgrade);
    const QString required = QStringLiteral("[REQUIREDPRODUCT1]\nUPGRADECODE=%1\n").arg(kOtherUpgrade);
    const QString win7Sp1 = QStringLiteral("[OSSUPPORT]\nTARGETOS=WIN7\nPLATFORM=64\nREQUIREDSPLEVEL=1\n");

    QTest::newRow("all checks pass") << QByteArray() << none << none << false << 0u << none << true;
    QTest::newRow("not an administrator")
        << QByteArray("[system]\nadministrator=false\n") << none << none << false << 20123u << none << false;
    QTest::newRow("system not among the main package's")
        << QByteArray("[version]\nmajor=5\nminor=0\n") << none << none << false << 20126u << none << false;
    QTest::newRow("main package for 32-bit on 64-bit Windows")
        << QByteArray() << QStringLiteral("PLATFORM=32\n") << none << false << 20126u << none << false;
    QTest::newRow("supported system with its service pack")
        << QByteArray("[version]\nservicePack=1\n") << none << win7Sp1 << false << 0u << none << true;
    QTest::newRow("service pack too old")
        << QByteArray("[version]\nservicePack=0\n") << none << win7Sp1 << false << 20127u << QStringLiteral("1")
        << false;
    QTest::newRow("system not listed")
        << QByteArray() << none << QStringLiteral("[OSSUPPORT]\nTARGETOS=WINXP\nPLATFORM=32\nREQUIREDSPLEVEL=2\n")
        << false << 20126u << none << false;
    QTest::newRow("blocking product installed")
        << QByteArray() << none << blocking << true << 20185u << QStringLiteral("Old Studio") << false;
    QTest::newRow("blocking product older than allowed")
        << QByteArray() << none
        << QStringLiteral("[BLOCKINGPRODUCT1]\nUPGRADECODE=%1\nVERSIONMIN=2.0\n").arg(kOtherUpgrade) << true
        << 20401u << QStringLiteral("Old Studio") << false;
    QTest::newRow("required product missing") << QByteArray() << none << required << false << 20245u << none << false;
    QTest::newRow("required product present") << QByteArray() << none << required << true << 0u << none << true;
    // The media check reports and the install is still offered.
    QTest::newRow("media framework missing")
        << QByteArray("[system]\nportableDevices=false\n") << none << QStringLiteral("[GENERAL]\nEXECUTEWMFCHECK=1\n")
        << false << 23000u << QStringLiteral("https://www.microsoft.com/") << true;
    QTest::newRow("media framework not asked for")
        << QByteArray("[system]\nportableDevices=false\n") << none << none << false << 0u << none << true;
}

void tst_ControllerOperations::checks()
{
    QFETCH(QByteArray, systemIni);
    QFETCH(QString, mainPackageKeys);
    QFETCH(QString, extraSegments);
    QFETCH(bool, blockerInstalled);
    QFETCH(uint, error);
    QFETCH(QString, errorText);
    QFETCH(bool, installOffered);

    if (!systemIni.isEmpty())
        m_root->writeSystemIni(systemIni);
    QMap<QString, installedProductInfo_t> installed;
    if (blockerInstalled)
        installed.insert(kOtherUpgrade, {QStringLiteral("Old Studio"),
                                         QStringLiteral("{33333333-0000-4000-8000-000000000001}"),
                                         QStringLiteral("1.0.0")});
    // Product rules concern the packages that follow them in the file.
    Run run = startRun(extraSegments + baseConfiguration(mainPackageKeys), {}, {}, installed);
    // The checks end with the install type or with an error that stops them.
    QTRY_VERIFY_WITH_TIMEOUT(run.types->count() > 0 || (!installOffered && run.errors->count() + run.errorsWithText->count() > 0),
                             20000);
    QTest::qWait(50);
    const bool offered = !run.types->isEmpty()
        && run.types->last().at(0).value<CInstallationController::operationType>()
               == CInstallationController::OPERATION_INSTALL;
    QCOMPARE(offered, installOffered);
    if (error == 0) {
        QVERIFY(run.errors->isEmpty());
        QVERIFY(run.errorsWithText->isEmpty());
    } else if (errorText.isEmpty()) {
        QCOMPARE(run.errors->count(), 1);
        QCOMPARE(run.errors->at(0).at(0).toUInt(), error);
        QVERIFY(run.errorsWithText->isEmpty());
    } else {
        QCOMPARE(run.errorsWithText->count(), 1);
        QCOMPARE(run.errorsWithText->at(0).at(0).toUInt(), error);
        QCOMPARE(run.errorsWithText->at(0).at(1).toString(), errorText);
        QVERIFY(run.errors->isEmpty());
    }
}

void tst_ControllerOperations::installOrderWithCustomActions()
{
    const QString actions = QStringLiteral(
        "[CUSTOMACTION]\nFILENAME=b1.exe\nEXECUTE=BeforeInstall\n"
        "[CUSTOMACTION]\nFILENAME=b2.exe\nEXECUTE=BeforeInstall\n"
        "[CUSTOMACTION]\nFILENAME=a1.exe\nEXECUTE=AfterInstall\n"
        "[CUSTOMACTION]\nFILENAME=a2.exe\nEXECUTE=AfterInstall\n"
        "[CUSTOMACTION]\nFILENAME=pb.exe\nEXECUTE=BeforeInstall\nAFFECTEDPKG=PKG2\n"
        "[CUSTOMACTION]\nFILENAME=pa.exe\nEXECUTE=AfterInstall\nAFFECTEDPKG=PKG2\nCOMMANDLINE=/quiet\n"
        "[CUSTOMACTION]\nFILENAME=u.exe\nEXECUTE=BeforeUninstall\n");
    Run run = startRun(baseConfiguration() + actions);
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    RecordingHandler *handler = run.factory->handler;
    // Common before-actions ahead of everything, package actions around
    // their package, common after-actions behind the last package in the
    // reverse of their configured order.
    QCOMPARE(handler->steps(),
             QStringList({QStringLiteral("ca b1.exe"), QStringLiteral("ca b2.exe"), QStringLiteral("install studio.msi"),
                          QStringLiteral("ca pb.exe"), QStringLiteral("install codecs.msi"), QStringLiteral("ca pa.exe"),
                          QStringLiteral("install tools.msi"), QStringLiteral("ca a2.exe"), QStringLiteral("ca a1.exe")}));
    const QString root = unpackRoot(*m_root);
    QCOMPARE(handler->arguments(QStringLiteral("ca b1.exe")).at(0), root + QStringLiteral("Installer/CommonCustomActions/"));
    QCOMPARE(handler->arguments(QStringLiteral("ca pa.exe")),
             QStringList({root + QStringLiteral("Packages/Codecs/CustomActions/"), QStringLiteral("/quiet")}));
}

void tst_ControllerOperations::uninstallRunsInReverse()
{
    const QString actions = QStringLiteral("[CUSTOMACTION]\nFILENAME=u.exe\nEXECUTE=BeforeUninstall\n");
    QMap<QString, installedProductInfo_t> installed;
    installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000001}"),
                     {QStringLiteral("Studio"), kMain, QStringLiteral("2.5.0")});
    installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000002}"),
                     {QStringLiteral("Codecs"), kCodecs, QStringLiteral("1.0")});
    installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000003}"),
                     {QStringLiteral("Tools"), kTools, QStringLiteral("1.0")});
    Run run = startRun(baseConfiguration() + actions, {}, {}, installed);
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_UNINSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    QCOMPARE(run.factory->handler.load()->steps(),
             QStringList({QStringLiteral("ca u.exe"), QStringLiteral("uninstall ") + kTools,
                          QStringLiteral("uninstall ") + kCodecs, QStringLiteral("uninstall ") + kMain}));
}

void tst_ControllerOperations::requestArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<uint>("language");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("transform");
    QTest::addColumn<bool>("logged");

    QTest::newRow("language chosen") << QStringList() << 1031u
                                     << QStringLiteral("REBOOT=ReallySuppress ADDLOCAL=ALL")
                                     << QStringLiteral("1031.mst") << true;
    // Without a chosen language no "-1.mst" transform is asked for.
    QTest::newRow("no language") << QStringList() << 0xFFFFFFFFu
                                 << QStringLiteral("REBOOT=ReallySuppress ADDLOCAL=ALL") << QString() << true;
    QTest::newRow("logs off") << QStringList{QStringLiteral("/LOG=OFF")} << 2057u
                              << QStringLiteral("REBOOT=ReallySuppress ADDLOCAL=ALL") << QStringLiteral("2057.mst")
                              << false;
    QTest::newRow("command-line options and patch")
        << QStringList{QStringLiteral("/O=X=1"), QStringLiteral("/PATCH=@PATCH@")} << 1031u
        << QStringLiteral("X=1 ADDLOCAL=ALL PATCH=\"@PATCH@\"") << QStringLiteral("1031.mst") << true;
}

void tst_ControllerOperations::requestArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(uint, language);
    QFETCH(QString, options);
    QFETCH(QString, transform);
    QFETCH(bool, logged);

    const QString patch = m_root->filePath(QStringLiteral("fix \"1\".msp"));
    testsupport::writeFile(patch, "patch");
    arguments.replaceInStrings(QStringLiteral("@PATCH@"), patch);
    QString quotedPatch = patch;
    quotedPatch.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    options.replace(QStringLiteral("@PATCH@"), quotedPatch);

    Run run = startRun(baseConfiguration(), arguments);
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    if (language != 0xFFFFFFFFu)
        run.controller->setLanguage(language);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);

    const QString root = unpackRoot(*m_root);
    const QStringList args = run.factory->handler.load()->arguments(QStringLiteral("install studio.msi"));
    QCOMPARE(args.size(), 7);
    QCOMPARE(args.at(0), root + QStringLiteral("Packages/Studio/Setup/studio.msi"));
    QCOMPARE(args.at(1), m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/")));
    QCOMPARE(args.at(2), root);
    QCOMPARE(args.at(3), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QCOMPARE(args.at(4), options);
    QCOMPARE(args.at(5), transform.isEmpty() ? QString() : root + QStringLiteral("Packages/Studio/Setup/") + transform);
    QCOMPARE(args.at(6), logged ? root + QStringLiteral("Studio.log") : QString());
    // A package without TRANSFORMSREQUIRED never gets one.
    QCOMPARE(run.factory->handler.load()->arguments(QStringLiteral("install codecs.msi")).at(5), QString());
}

void tst_ControllerOperations::targetFolder_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one folder") << QStringLiteral("Corvane Studio") << QStringList()
                                << QStringLiteral("@ROOT@/drive/Program Files/Corvane Studio/");
    QTest::newRow("Windows separators") << QStringLiteral("Corvane\\Studio") << QStringList()
                                        << QStringLiteral("@ROOT@/drive/Program Files/Corvane/Studio/");
    // A name that climbs out of the program-files folder is not used.
    QTest::newRow("climbing out") << QStringLiteral("..\\..\\Windows") << QStringList()
                                  << QStringLiteral("@ROOT@/drive/Program Files/");
    QTest::newRow("command line") << QStringLiteral("Corvane Studio") << QStringList{QStringLiteral("/T=@ROOT@/Apps")}
                                  << QStringLiteral("@ROOT@/Apps/");
}

void tst_ControllerOperations::targetFolder()
{
    QFETCH(QString, configured);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    arguments.replaceInStrings(QStringLiteral("@ROOT@"), m_root->path());
    expected.replace(QStringLiteral("@ROOT@"), m_root->path());

    Run run = startRun(baseConfiguration(QString(), configured), arguments);
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    QCOMPARE(run.factory->handler.load()->arguments(QStringLiteral("install studio.msi")).at(1), expected);
}

void tst_ControllerOperations::progressOverThreeSteps()
{
    Run run = startRun(baseConfiguration());
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy resets(run.controller.get(), &CInstallationController::installProgressReset);
    testsupport::ThreadSafeSignalSpy progress(run.controller.get(), &CInstallationController::installProgress);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    // Each step is half way through its own scale when it reports: shares of
    // 10000 / 3 = 3333 each.
    QList<uint> values;
    for (const QList<QVariant> &args : std::as_const(progress))
        values << args.at(0).toUInt();
    QCOMPARE(values, QList<uint>({1666, 4999, 8332}));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(resets.at(0).at(1).toUInt(), 10000u);
}

void tst_ControllerOperations::stepResults_data()
{
    QTest::addColumn<uint>("result");
    QTest::addColumn<QString>("ending");

    QTest::newRow("cancelled inside Windows Installer") << 1602u << QStringLiteral("canceled");
    QTest::newRow("fatal error") << 1603u << QStringLiteral("failed 1603");
}

void tst_ControllerOperations::stepResults()
{
    QFETCH(uint, result);
    QFETCH(QString, ending);

    Run run = startRun(baseConfiguration(), {}, {{QStringLiteral("codecs.msi"), result}});
    QTRY_COMPARE(run.types->count(), 1);
    QStringList endings;
    connect(run.controller.get(), &CInstallationController::installEnd, this,
            [&endings](bool) { endings << QStringLiteral("end"); });
    connect(run.controller.get(), &CInstallationController::installCanceled, this,
            [&endings] { endings << QStringLiteral("canceled"); });
    connect(run.controller.get(), &CInstallationController::fatalError, this,
            [&endings](uint ec) { endings << QStringLiteral("failed %1").arg(ec); });
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(endings.size(), 1, 20000);
    QTest::qWait(50);
    QCOMPARE(endings, QStringList{ending});
    // The failed step ends the operation: the third package is never asked for.
    QCOMPARE(run.factory->handler.load()->steps(),
             QStringList({QStringLiteral("install studio.msi"), QStringLiteral("install codecs.msi")}));
}

void tst_ControllerOperations::repairSkipsNewerPackages()
{
    QMap<QString, installedProductInfo_t> installed;
    installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000001}"),
                     {QStringLiteral("Studio"), kMain, QStringLiteral("2.5.0")});
    // A newer codec package is installed; tools is not installed at all.
    installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000002}"),
                     {QStringLiteral("Codecs"), QStringLiteral("{44444444-0000-4000-8000-000000000002}"),
                      QStringLiteral("9.0")});
    Run run = startRun(baseConfiguration(), {}, {}, installed);
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_REPAIR);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    QTest::qWait(50);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(run.factory->handler.load()->steps(),
             QStringList({QStringLiteral("repair ") + kMain, QStringLiteral("install tools.msi")}));
}

QTEST_GUILESS_MAIN(tst_ControllerOperations)
#include "tst_controlleroperations.moc"
