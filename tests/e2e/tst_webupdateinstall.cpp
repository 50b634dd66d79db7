// The suite installed as a new user would with the recommended web update
// (the real window over the real controller: Download, I accept, Finish),
// then the installer run again as a program: the one that was run, or its
// copy in the unpack cache. The cache describes what was installed, so the
// later run offers maintenance, and repair and removal work on the
// downloaded version.

#include "e2esuite.h"

#include "engine/installationpackagehandler.h"

#include "wizard/completepage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"
#include "wizard/maintenancepage.h"
#include "wizard/welcomepage.h"

#include "widgets/marlgradientbutton.h"
#include "widgets/marlradiobutton.h"

#include "scriptedhttpserver.h"
#include "signingfixture.h"
#include "suitefixture.h"
#include "testsupport.h"
#include "webupdatefixture.h"
#include "windowtestrun.h"
#include "wizardwalk.h"

#include "forwardinginstaller.h"

#include "platform/errors.h"
#include "platform/gate/sysroot.h"
#include "platform/gate/testseams.h"
#include "platform/msi/windowsinstaller.h"
#include "platform/session/session.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace suitefixture;
using namespace webupdatefixture;
using namespace wizardwalk;
using testsupport::HttpResponse;
using testsupport::ScriptedHttpServer;
using windowtest::BoxAnswerer;
using Buttons = CMarlWizardButtons;

namespace {

// What the failing sync below answers with.
std::atomic<int> g_syncError{EIO};

// The gate's sync, failing for the one file whose bytes name Studio 2.6: the
// cached configuration as the install rewrites it, before it takes its name.
int failSyncOfRewrittenConfiguration(int fd)
{
    // The descriptor may be open for writing only: its file is read anew.
    QFile file(QStringLiteral("/proc/self/fd/%1").arg(fd));
    const QByteArray named = testsupport::utf16le(QStringLiteral("ProductCode=") + kStudioNew, false);
    if (file.open(QIODevice::ReadOnly) && file.read(1 << 20).contains(named)) {
        errno = g_syncError.load();
        return -1;
    }
    return ::fsync(fd);
}

// Puts a file with bytes at path in one rename, as another program would:
// a file of its own, not the one that stood there.
bool putFileAt(const QString &path, const QByteArray &bytes)
{
    const QString other = path + QStringLiteral(".other");
    return testsupport::writeFile(other, bytes)
        && ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
}

// Writes bytes into the file at path in place: the same file, other bytes
// (as "cat other > path" does); with append, after the bytes it holds.
bool writeInPlace(const QString &path, const QByteArray &bytes, bool append = false)
{
    QFile file(path);
    return file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// How the bytes come to the package's name: another file with them takes
// the name, or they are written into the file there, over its bytes or
// after them.
enum class Plant { OwnFile, InPlace, Appended };

bool plantAt(const QString &path, const QByteArray &bytes, Plant how)
{
    switch (how) {
    case Plant::OwnFile:
        return putFileAt(path, bytes);
    case Plant::InPlace:
        return writeInPlace(path, bytes);
    case Plant::Appended:
        return writeInPlace(path, bytes, true);
    }
    return false;
}

// The real package handler; but before the install of the package whose
// file is named name, bytes come to that name (how).
// With at, the bytes go to that file (a cabinet beside the package, say)
// in place of the package's own, before the install of the package named
// name or before a repair.
class PlantingHandler : public CInstallationPackageHandler
{
public:
    PlantingHandler(QString name, QByteArray bytes, Plant how, QString at = QString())
        : CInstallationPackageHandler(nullptr, true)
        , m_name(std::move(name))
        , m_bytes(std::move(bytes))
        , m_how(how)
        , m_at(std::move(at))
    {
    }
    bool InstallPackage(const QString &packagePath, const QString &installDir, const QString &installerExeDir,
                        const QString &installerExePath, const QString &commandLine, const QString &transforms,
                        const QString &logFile) override
    {
        if (QFileInfo(packagePath).fileName() == m_name)
            plant(m_at.isEmpty() ? packagePath : m_at);
        return CInstallationPackageHandler::InstallPackage(packagePath, installDir, installerExeDir,
                                                           installerExePath, commandLine, transforms, logFile);
    }
    bool RepairPackage(const QString &productCode, const QString &reinstallMode, const QString &commandLine,
                       const QString &installerExeDir, const QString &installerExePath, const QString &logFile) override
    {
        if (!m_at.isEmpty())
            plant(m_at);
        return CInstallationPackageHandler::RepairPackage(productCode, reinstallMode, commandLine, installerExeDir,
                                                          installerExePath, logFile);
    }

    QString planted; // where the bytes were put
    // Told where the bytes were put too, for a caller that outlives the
    // handler.
    std::shared_ptr<QString> told;

private:
    void plant(const QString &path)
    {
        if (planted.isEmpty() && plantAt(path, m_bytes, m_how)) {
            planted = path;
            if (told)
                *told = path;
        }
    }

    QString m_name;
    QByteArray m_bytes;
    Plant m_how;
    QString m_at;
};

class PlantingFactory : public testsupport::PayloadFactory
{
public:
    PlantingFactory(const QString &program, const QStringList &arguments, QString name, QByteArray bytes,
                    Plant how = Plant::OwnFile, QString at = QString())
        : PayloadFactory(program, arguments)
        , m_name(std::move(name))
        , m_bytes(std::move(bytes))
        , m_how(how)
        , m_at(std::move(at))
    {
    }
    std::unique_ptr<CInstallationPackageHandler> CreatePackageHandler() override
    {
        auto created = std::make_unique<PlantingHandler>(m_name, m_bytes, m_how, m_at);
        created->told = planted;
        handler = created.get();
        return created;
    }

    PlantingHandler *handler = nullptr;
    // Where the handler put the bytes, kept past the factory's life.
    std::shared_ptr<QString> planted = std::make_shared<QString>();

private:
    QString m_name;
    QByteArray m_bytes;
    Plant m_how;
    QString m_at;
};

// The configuration file at path with the package name from (in any letter
// case of the key) replaced by to, stored as it was.
bool renamePackageIn(const QString &path, const QString &from, const QString &to)
{
    QByteArray bytes = readFile(path);
    const bool bom = bytes.startsWith("\xff\xfe");
    const QByteArray body = bytes.mid(bom ? 2 : 0);
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(body.constData()), body.size() / 2);
    const QString before = text;
    text.replace(QRegularExpression(QStringLiteral("(?i)(PackageName=)") + QRegularExpression::escape(from)),
                 QStringLiteral("\\1") + to);
    return text != before && testsupport::writeFile(path, testsupport::utf16le(text, bom));
}

// The stand-in, but once it is handed the package named name, another
// program does something to the file at that name, before the package is
// read.
class MeddlingInstaller : public testsupport::ForwardingInstaller
{
public:
    MeddlingInstaller(QString name, std::function<bool(const QString &path)> meddle)
        : ForwardingInstaller(platform::windowsInstaller())
        , m_name(std::move(name))
        , m_meddle(std::move(meddle))
    {
    }
    long MsiInstallProductFrom(const platform::HeldPackage &package, const QString &commandLine) override
    {
        if (QFileInfo(package.name).fileName() == m_name && meddled.isEmpty() && m_meddle(package.name))
            meddled = package.name;
        return ForwardingInstaller::MsiInstallProductFrom(package, commandLine);
    }

    QString meddled; // the package's name, once the file there was changed

private:
    QString m_name;
    std::function<bool(const QString &path)> m_meddle;
};

// The welcome page shows, and says that the check found an update.
bool updateFoundOnWelcome(CInstallerMainWindow &window)
{
    auto *welcome = static_cast<CWelcomePage *>(page(window, PAGE_WELCOME));
    return window.isVisible() && welcome && window.wizard()->currentId() == PAGE_WELCOME
           && welcome->checkState() == CWelcomePage::CHECK_UPDATE_FOUND;
}

} // namespace

class tst_WebUpdateInstall : public QObject, private WalkFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void laterRunRemovesTheUpdatedSuite_data();
    void laterRunRemovesTheUpdatedSuite();
    void cachedSetupRepairsTheUpdatedSuite();
    // A run of an earlier build killed while a download was set aside, and
    // a download killed half-way: the repair takes the download back and
    // leaves no part behind.
    void repairPutsBackADownloadSetAside_data();
    void repairPutsBackADownloadSetAside();
    void downloadThatCannotGoBackEndsTheRun();
    // A configuration that cannot be rewritten ends the install before it
    // installs the download, with the system's reason.
    void failedRewriteOfTheConfigurationEndsTheRun_data();
    void failedRewriteOfTheConfigurationEndsTheRun();
    // The install of the downloaded Studio cancelled by the codecs' package
    // once Studio 2.6 is installed: the page and the last line say so.
    void cancelledInstallOfTheUpdateSaysWhatStays();
    // The older setup's removal, and its plain run, on a root where Studio
    // 2.6 replaced Studio 2.5: nothing is removed, and both say that a
    // newer version is installed.
    void olderSetupLeavesANewerSuite_data();
    void olderSetupLeavesANewerSuite();
    // Another package (the payload's Studio 2.5) put at the checked
    // download's waiting name while the licence shows, or at the package's
    // own name before its install, and other bytes written into the waiting
    // download (the payload's Studio, another build of Studio 2.6, one byte
    // more): refused, nothing installed, and the run says which file and
    // why.
    void fileAtACheckedPackagesNameIsNotInstalled_data();
    void fileAtACheckedPackagesNameIsNotInstalled();
    // Another build of Studio 2.6, the same product code and version but
    // not signed, put at the package's name after the download took it: it
    // is not the download whose signature was checked, so it is refused,
    // nothing is installed, and the run names the file.
    void anotherBuildAtTheTakenNameIsNotInstalled();
    // Another build of Studio 2.6 put at the package's name, or written into
    // it, while Windows Installer installs it: the checked download is
    // installed, stands at its name again afterwards, and a repair without
    // Windows Installer's own copy repairs from it.
    void fileChangedWhileTheUpdateIsInstalledIsNotKept_data();
    void fileChangedWhileTheUpdateIsInstalledIsNotKept();
    // Another build of Studio 2.6 written into the cached download after
    // the install: a later repair does not take it, and says why.
    void changedDownloadIsNotRepairedFrom();
    // Another build of Studio 2.6 that the maker signed too (the same
    // product code and version, another installed file) at the cached
    // download's name, written into it, or named by the cached
    // configuration beside it; and another build of the codecs named by the
    // cached configuration beside the package the run unpacked: not the
    // bytes that were checked when they came, so a repair does not take
    // them, and says which file and why.
    void signedOtherBuildIsNotRepairedFrom_data();
    void signedOtherBuildIsNotRepairedFrom();
    // A cache without the record of the downloads' checked bytes (an older
    // version wrote it): a repair does not take the cached download (here
    // another signed build), and Windows Installer repairs from its own
    // copy.
    void repairWithoutTheRecordTakesWindowsInstallersCopy();
    // Other bytes written into the download after it took its name, before
    // its install: refused, and the cache, its configuration and the record
    // of the downloads are what they were before the download took its
    // name.
    void refusedDownloadLeavesTheCacheAsItWas_data();
    void refusedDownloadLeavesTheCacheAsItWas();
    // Another build of the payload's Studio 2.5 (the same product code and
    // version, other bytes) put at the unpacked package's name before its
    // install: not what the unpack wrote, so refused.
    void anotherBuildOfThePayloadsPackageIsNotInstalled();
    // A suite whose Studio keeps its cabinet beside its package: the
    // cabinet is installed and repaired from as the run unpacked it;
    // another cabinet put at its name after the unpack is refused, named,
    // and nothing is installed or repaired.
    void payloadsCabinetIsTheOneItUnpacked_data();
    void payloadsCabinetIsTheOneItUnpacked();

private:
    // Walks the window through the install with the downloaded Studio 2.6.
    void installWithTheUpdate();
    // Walks the window from the welcome page that found the update (the
    // download is the default) through the licence to the completion page,
    // which must show result, and exits there; code is the run's exit code.
    // beforeAccept runs on the licence page, before "I accept".
    void walkTheDownloadingInstall(CInstallationController *engine, int result, int *code,
                                   const std::function<void()> &beforeAccept = {});
    // Walks the window of setup through a repair from the maintenance page.
    // factory, when given, makes the run's engine objects in place of the
    // setup's own.
    void repairFromTheMaintenancePage(const QString &setup, std::unique_ptr<PayloadFactory> factory = nullptr);
    // The same for a repair that fails: the completion page says so, the
    // run ends with 1, and its failure is 1620, whose cause is *cause; the
    // window's last line carries it.
    void failingRepairFromTheMaintenancePage(const QString &setup, QString *cause,
                                             std::unique_ptr<PayloadFactory> factory = nullptr);
    void verifyNothingLeft();

    std::unique_ptr<ScriptedHttpServer> m_server;
    signingfixture::Identity m_maker;
    QByteArray m_newStudio;
    // Studio 2.6 built again under another name: the same product code and
    // version, other bytes (and another installed file), not signed.
    QByteArray m_otherBuildOfNewStudio;
    // The same build, signed by the maker.
    QByteArray m_signedOtherBuildOfNewStudio;
    // The payload's codecs built again under another name, signed by the
    // maker.
    QByteArray m_signedOtherBuildOfCodecs;
    // The payload's Studio 2.5 built again under another name.
    QByteArray m_otherBuildOfStudio;
    // The suite's setup with Studio 2.6 as its main package.
    QString m_newerSetup;
    // The two-package suite's setup with Studio's cabinet beside its
    // package (studio1.cab), and the cabinet of another build of it.
    QString m_cabinetSetup;
    QByteArray m_otherStudioCabinet;
};

void tst_WebUpdateInstall::initTestCase()
{
    prepareApplication();
    QVERIFY(m_work.isValid());
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->isListening());
    signingfixture::CertificateFactory factory(m_work.filePath(QStringLiteral("certs")));
    m_maker = factory.selfSigned(QStringLiteral("maker"), QStringLiteral("Corvane"));
    QVERIFY2(!m_maker.certificate.isEmpty(), qPrintable(factory.lastError()));

    Suite suite(m_work.filePath(QStringLiteral("suite")));
    QString error;
    QVERIFY2(buildWebUpdateSuite(suite, m_server->url(QString()), QString(), &error), qPrintable(error));
    // The real program, so that its copy in the cache can run.
    m_program = suite.makePayloadProgram(&error, QStringLiteral(INSTALLER_PROGRAM),
                                         m_work.filePath(QStringLiteral("suite/setup")));
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));
    m_newStudio = signedNewerStudio(suite, m_work.path(), m_maker, &error);
    QVERIFY2(!m_newStudio.isEmpty(), qPrintable(error));
    Package otherBuild = studioPackage();
    otherBuild.productCode = kStudioNew;
    otherBuild.version = QStringLiteral("2.6.0");
    otherBuild.productName = QStringLiteral("Corvane Studio, another build");
    const QString otherBuilt = m_work.filePath(QStringLiteral("studio-2.6-other.msi"));
    QVERIFY2(suite.buildPackage(otherBuild, otherBuilt, &error), qPrintable(error));
    m_otherBuildOfNewStudio = readFile(otherBuilt);
    QVERIFY(!m_otherBuildOfNewStudio.isEmpty() && m_otherBuildOfNewStudio != m_newStudio);
    const QString otherSigned = otherBuilt + QStringLiteral(".signed");
    QVERIFY2(signingfixture::signFile(m_maker, otherBuilt, otherSigned, &error), qPrintable(error));
    m_signedOtherBuildOfNewStudio = readFile(otherSigned);
    QVERIFY(!m_signedOtherBuildOfNewStudio.isEmpty() && m_signedOtherBuildOfNewStudio != m_newStudio);
    Package otherCodecs = codecsPackage();
    otherCodecs.productName = QStringLiteral("Corvane Codecs, another build");
    const QString otherCodecsBuilt = m_work.filePath(QStringLiteral("codecs-other.msi"));
    QVERIFY2(suite.buildPackage(otherCodecs, otherCodecsBuilt, &error), qPrintable(error));
    QVERIFY2(signingfixture::signFile(m_maker, otherCodecsBuilt, otherCodecsBuilt + QStringLiteral(".signed"), &error),
             qPrintable(error));
    m_signedOtherBuildOfCodecs = readFile(otherCodecsBuilt + QStringLiteral(".signed"));
    QVERIFY(!m_signedOtherBuildOfCodecs.isEmpty());
    Package otherOlderBuild = studioPackage();
    otherOlderBuild.productName = QStringLiteral("Corvane Studio, another build");
    const QString otherOlderBuilt = m_work.filePath(QStringLiteral("studio-2.5-other.msi"));
    QVERIFY2(suite.buildPackage(otherOlderBuild, otherOlderBuilt, &error), qPrintable(error));
    m_otherBuildOfStudio = readFile(otherOlderBuilt);
    QVERIFY(!m_otherBuildOfStudio.isEmpty());

    // The same suite one version on: a new product code of Studio's upgrade
    // code, the same codecs.
    Suite newer(m_work.filePath(QStringLiteral("suite26")));
    Package studio = studioPackage();
    studio.productCode = kStudioNew;
    studio.version = QStringLiteral("2.6.0");
    QVERIFY2(newer.addPackage(studio, &error) && newer.addPackage(codecsPackage(), &error), qPrintable(error));
    QString configuration = twoPackageConfiguration();
    configuration.replace(kStudioCode, kStudioNew).replace(QStringLiteral("VERSION=2.5.0"), QStringLiteral("VERSION=2.6.0"));
    QVERIFY(newer.setConfiguration(configuration)
            && newer.addFile(QStringLiteral("Installer/Eula/eula_eng.htm"), "<p>Licence</p>"));
    m_newerSetup = newer.makePayloadProgram(&error, QStringLiteral(INSTALLER_PROGRAM),
                                            m_work.filePath(QStringLiteral("suite26/setup")));
    QVERIFY2(!m_newerSetup.isEmpty(), qPrintable(error));

    Suite withCabinet(m_work.filePath(QStringLiteral("suitecab")));
    Package studioWithCabinet = studioPackage();
    studioWithCabinet.externalCabinet = QStringLiteral("studio1.cab");
    QVERIFY2(buildTwoPackageSuite(withCabinet, &error, studioWithCabinet), qPrintable(error));
    m_cabinetSetup = withCabinet.makePayloadProgram(&error, QStringLiteral(INSTALLER_PROGRAM),
                                                    m_work.filePath(QStringLiteral("suitecab/setup")));
    QVERIFY2(!m_cabinetSetup.isEmpty(), qPrintable(error));
    Package otherWithCabinet = studioWithCabinet;
    otherWithCabinet.productName = QStringLiteral("Corvane Studio, another build");
    QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("studio-cab-other"))));
    QVERIFY2(withCabinet.buildPackage(otherWithCabinet, m_work.filePath(QStringLiteral("studio-cab-other/studio.msi")),
                                      &error),
             qPrintable(error));
    m_otherStudioCabinet = readFile(m_work.filePath(QStringLiteral("studio-cab-other/studio1.cab")));
    QVERIFY(!m_otherStudioCabinet.isEmpty()
            && m_otherStudioCabinet
                != readFile(m_work.filePath(QStringLiteral("suitecab/payload/Packages/Studio/Setup/studio1.cab"))));
}

void tst_WebUpdateInstall::init()
{
    initWalk();
    QVERIFY(signingfixture::trustCertificate(m_maker, QStringLiteral("maker.pem")));
    m_server->clearResponses();
    offerNewerStudio(*m_server, HttpResponse::ok(m_newStudio));
}

void tst_WebUpdateInstall::cleanup()
{
    platform::confined::setSyncCall(nullptr);
    cleanupWalk();
}

void tst_WebUpdateInstall::installWithTheUpdate()
{
    auto engine = controller({QStringLiteral("/S=EWLPF")});
    BoxAnswerer answerer;
    int code = -1;
    walkTheDownloadingInstall(engine.get(), CCompletePage::RESULT_SUCCEEDED, &code);
    QCOMPARE(code, 0);
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

void tst_WebUpdateInstall::walkTheDownloadingInstall(CInstallationController *engine, int result, int *code,
                                                     const std::function<void()> &beforeAccept)
{
    CInstallerMainWindow window;
    Walk walk;
    walk.step(QStringLiteral("update found"),
              [&] { return updateFoundOnWelcome(window); },
              [&] {
                  QVERIFY(static_cast<CWelcomePage *>(page(window, PAGE_WELCOME))->isDownloadSelected());
                  click(window, Buttons::NextButton);
              });
    walk.step(QStringLiteral("licence after the download"), [&] { return window.wizard()->currentId() == PAGE_LICENSE; },
              [&] {
                  if (beforeAccept)
                      beforeAccept();
                  click(window, Buttons::NextButton);
              });
    walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        QCOMPARE(static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result(), result);
        click(window, Buttons::ExitButton);
    });
    window.setController(engine);
    *code = walk.run();
    QCOMPARE(walk.stepsDone(), walk.stepCount());
}

void tst_WebUpdateInstall::verifyNothingLeft()
{
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
    QVERIFY(!QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(!QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))));
}

void tst_WebUpdateInstall::laterRunRemovesTheUpdatedSuite_data()
{
    QTest::addColumn<bool>("cachedCopy");
    QTest::newRow("the copy in the unpack cache") << true;
    QTest::newRow("the setup that was run") << false;
}

void tst_WebUpdateInstall::laterRunRemovesTheUpdatedSuite()
{
    QFETCH(bool, cachedCopy);
    installWithTheUpdate();
    if (QTest::currentTestFailed())
        return;
    // The cache describes what is installed.
    QVERIFY(readFile(cacheFile(QStringLiteral("Installer/Configuration.icf")))
                .contains(testsupport::utf16le(QStringLiteral("ProductCode=") + kStudioNew, false)));
    QCOMPARE(readFile(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"))), m_newStudio);

    // A fully silent run on the installed suite removes it.
    const QString setup = cachedCopy ? cacheFile(QStringLiteral("setup")) : m_program;
    QVERIFY(QFileInfo(setup).isExecutable());
    const e2esuite::RunResult result = e2esuite::run(setup, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    verifyNothingLeft();
}

void tst_WebUpdateInstall::repairFromTheMaintenancePage(const QString &setup, std::unique_ptr<PayloadFactory> factory)
{
    auto engine = ControllerPtr(
        new CInstallationController(factory ? std::move(factory) : std::make_unique<PayloadFactory>(setup)));
    CInstallerMainWindow window;
    BoxAnswerer answerer;
    Walk walk;
    walk.step(QStringLiteral("maintenance"),
              [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE; },
              [&] { static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE))->repairButton()->click(); });
    walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        QCOMPARE(static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->titleText(),
                 QStringLiteral("Corvane Marl Suite repaired"));
        click(window, Buttons::ExitButton);
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY(answerer.boxes.isEmpty());
}

void tst_WebUpdateInstall::cachedSetupRepairsTheUpdatedSuite()
{
    installWithTheUpdate();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFile::remove(target(QStringLiteral("Studio/studio.txt"))));
    // The cache's copy offers maintenance of Studio 2.6 and repairs it.
    repairFromTheMaintenancePage(cacheFile(QStringLiteral("setup")));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readFile(target(QStringLiteral("Studio/studio.txt"))), QByteArray("Corvane Studio 2.6.0\n"));
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
    // The payload's older Studio did not take the download's place.
    QCOMPARE(readFile(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"))), m_newStudio);

    const e2esuite::RunResult result =
        e2esuite::run(cacheFile(QStringLiteral("setup")), m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    verifyNothingLeft();
}

void tst_WebUpdateInstall::repairPutsBackADownloadSetAside_data()
{
    QTest::addColumn<bool>("cachedCopy");
    QTest::newRow("the copy in the unpack cache") << true;
    QTest::newRow("the setup that was run") << false;
}

void tst_WebUpdateInstall::repairPutsBackADownloadSetAside()
{
    QFETCH(bool, cachedCopy);
    installWithTheUpdate();
    if (QTest::currentTestFailed())
        return;
    // What a run of an earlier build, killed (or cut by a power cut) while
    // it unpacked the payload's Studio, left: the download set aside, the
    // payload's 2.5 at its name, and the cache naming 2.6.
    const QString package = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    const QByteArray payloadStudio = readFile(m_work.filePath(QStringLiteral("suite/payload/Packages/Studio/Setup/studio.msi")));
    QVERIFY(!payloadStudio.isEmpty() && payloadStudio != m_newStudio);
    QVERIFY(QFile::rename(package, package + QStringLiteral(".download")));
    QVERIFY(testsupport::writeFile(package, payloadStudio));
    // And a download killed half-way left its part, and one that no
    // install took its whole file.
    QVERIFY(testsupport::writeFile(package + QStringLiteral(".part"), m_newStudio.left(m_newStudio.size() / 2)));
    QVERIFY(testsupport::writeFile(package + QStringLiteral(".ready"), payloadStudio));
    QVERIFY(QFile::remove(target(QStringLiteral("Studio/studio.txt"))));

    repairFromTheMaintenancePage(cachedCopy ? cacheFile(QStringLiteral("setup")) : m_program);
    if (QTest::currentTestFailed())
        return;
    // The download is back at its name before anything read the folder,
    // and the repair laid out what it holds.
    QCOMPARE(readFile(package), m_newStudio);
    QVERIFY(!QFileInfo::exists(package + QStringLiteral(".download")));
    QVERIFY(!QFileInfo::exists(package + QStringLiteral(".part")));
    QVERIFY(!QFileInfo::exists(package + QStringLiteral(".ready")));
    QCOMPARE(readFile(target(QStringLiteral("Studio/studio.txt"))), QByteArray("Corvane Studio 2.6.0\n"));
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
    QVERIFY(readFile(cacheFile(QStringLiteral("Installer/Configuration.icf")))
                .contains(testsupport::utf16le(QStringLiteral("ProductCode=") + kStudioNew, false)));
}

void tst_WebUpdateInstall::downloadThatCannotGoBackEndsTheRun()
{
    installWithTheUpdate();
    if (QTest::currentTestFailed())
        return;
    // A download set aside by an earlier build's killed run, and a folder
    // in its place that it cannot replace: the run ends before it reads the
    // package folders, the download stays, and the run does not answer 0.
    const QString package = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    QVERIFY(QFile::rename(package, package + QStringLiteral(".download")));
    QVERIFY(testsupport::writeFile(package + QStringLiteral("/someone.txt"), "someone's"));
    const e2esuite::RunResult result =
        e2esuite::run(cacheFile(QStringLiteral("setup")), m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.output.contains(QStringLiteral("cannot be put back at ") + package), qPrintable(result.output));
    QCOMPARE(readFile(package + QStringLiteral(".download")), m_newStudio);
    QCOMPARE(readFile(package + QStringLiteral("/someone.txt")), QByteArray("someone's"));
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
}

void tst_WebUpdateInstall::failedRewriteOfTheConfigurationEndsTheRun_data()
{
    QTest::addColumn<int>("error");   // the errno of the failed write
    QTest::addColumn<uint>("failure"); // the run's failure code
    QTest::newRow("the disk fails") << int(EIO) << uint(platform::ERROR_WRITE_FAULT);
    QTest::newRow("the disk is full") << int(ENOSPC) << uint(platform::ERROR_DISK_FULL);
}

void tst_WebUpdateInstall::failedRewriteOfTheConfigurationEndsTheRun()
{
    QFETCH(int, error);
    QFETCH(uint, failure);
    g_syncError = error;
    platform::confined::setSyncCall(failSyncOfRewrittenConfiguration);
    const QString configuration = cacheFile(QStringLiteral("Installer/Configuration.icf"));
    auto engine = controller({QStringLiteral("/S=EWLPF")});
    BoxAnswerer answerer;
    int code = -1;
    walkTheDownloadingInstall(engine.get(), CCompletePage::RESULT_FAILED, &code);
    QCOMPARE(code, 1);
    QString cause;
    QCOMPARE(engine->GetFailureCause(&cause), failure);
    QVERIFY2(cause.contains(configuration), qPrintable(cause));
    QVERIFY2(cause.contains(QString::fromLocal8Bit(strerror(error))), qPrintable(cause));
    // Nothing was installed, and the cache names no version that is not.
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
    QVERIFY(!readFile(configuration).contains(testsupport::utf16le(QStringLiteral("ProductCode=") + kStudioNew, false)));
    // Nor does it keep the download at the package's name (where nothing
    // stood before), or a record of it.
    QVERIFY(!QFileInfo::exists(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"))));
    QVERIFY(!QFileInfo::exists(cacheFile(QStringLiteral("Installer/Downloads.sha256"))));
}

void tst_WebUpdateInstall::cancelledInstallOfTheUpdateSaysWhatStays()
{
    writeBehaviour(QStringLiteral("[%1.install]\nresult=1602\n").arg(kCodecsCode));
    platform::DebugOutputCapture output;
    auto engine = controller({QStringLiteral("/S=EWLPF")});
    BoxAnswerer answerer;
    int code = -1;
    walkTheDownloadingInstall(engine.get(), CCompletePage::RESULT_CANCELLED, &code);
    QCOMPARE(code, int(CInstallerMainWindow::EXIT_CANCELLED));
    QVERIFY(answerer.boxes.isEmpty());
    const QStringList said = output.lines().filter(QStringLiteral("CInstallerMainWindow: "));
    QVERIFY(!said.isEmpty());
    QCOMPARE(said.last().trimmed(),
             QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Corvane Marl Suite installation was cancelled. "
                            "These parts stay installed on your computer: Corvane Studio. These parts are not "
                            "installed: Corvane Codecs. To complete Corvane Marl Suite, start the setup again and "
                            "choose Repair; to remove it, choose Uninstall or start the setup with /X /S=1."));
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
    QVERIFY(!QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))));
}

void tst_WebUpdateInstall::olderSetupLeavesANewerSuite_data()
{
    QTest::addColumn<bool>("byWebUpdate");
    QTest::newRow("installed by its own setup") << false;
    QTest::newRow("installed by the web update, the cache gone since") << true;
}

void tst_WebUpdateInstall::olderSetupLeavesANewerSuite()
{
    QFETCH(bool, byWebUpdate);
    if (byWebUpdate) {
        installWithTheUpdate();
        if (QTest::currentTestFailed())
            return;
        // A person cleaned ProgramData.
        QVERIFY(QDir(cacheFile(QString())).removeRecursively());
    } else {
        const e2esuite::RunResult installed = e2esuite::run(m_newerSetup, m_root->path(), {QStringLiteral("/S=1")});
        QVERIFY2(installed.finished && installed.exitCode == 0, qPrintable(installed.output));
    }
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
    QVERIFY(uninstallEntryExists(kCodecsCode));

    const QList<QStringList> runs{{QStringLiteral("/S=1")}, {QStringLiteral("/X"), QStringLiteral("/S=1")}};
    for (const QStringList &arguments : runs) {
        const e2esuite::RunResult result = e2esuite::run(m_program, m_root->path(), arguments);
        QVERIFY(result.finished);
        QCOMPARE(result.status, QProcess::NormalExit);
        QVERIFY2(result.exitCode == 1, qPrintable(arguments.join(QLatin1Char(' ')) + QLatin1Char('\n') + result.output));
        QVERIFY2(result.output.contains(QStringLiteral("already installed on this computer is newer")),
                 qPrintable(result.output));
        // The newer suite stays whole.
        QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
        QVERIFY2(uninstallEntryExists(kCodecsCode), qPrintable(result.output));
        QVERIFY(QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
        QVERIFY(QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))));
    }
}

void tst_WebUpdateInstall::fileAtACheckedPackagesNameIsNotInstalled_data()
{
    QTest::addColumn<QString>("where");   // ready, ready in place, package
    QTest::addColumn<QString>("bytes");   // what is put there: payload, other build, one byte more
    QTest::addColumn<QString>("named");   // the file the cause names, below the cache
    QTest::addColumn<QString>("because"); // in the cause, after the file's name
    const QString changed = QStringLiteral(" changed since it was checked: its bytes are not the ones whose signature "
                                           "was checked; it was not installed, and neither was anything else.");
    QTest::newRow("at the waiting name, a file of its own")
        << QStringLiteral("ready") << QStringLiteral("payload") << QStringLiteral("Packages/Studio/Setup/studio.msi.ready")
        << QStringLiteral(" is not the download that was checked");
    QTest::newRow("at the waiting name, the payload's package written over the download")
        << QStringLiteral("ready in place") << QStringLiteral("payload")
        << QStringLiteral("Packages/Studio/Setup/studio.msi.ready") << changed;
    QTest::newRow("at the waiting name, another build of the update written over the download")
        << QStringLiteral("ready in place") << QStringLiteral("other build")
        << QStringLiteral("Packages/Studio/Setup/studio.msi.ready") << changed;
    QTest::newRow("at the waiting name, a byte added to the download")
        << QStringLiteral("ready in place") << QStringLiteral("one byte more")
        << QStringLiteral("Packages/Studio/Setup/studio.msi.ready") << changed;
    QTest::newRow("at the package's name, before its install")
        << QStringLiteral("package") << QStringLiteral("payload") << QStringLiteral("Packages/Studio/Setup/studio.msi")
        << QStringLiteral(" is Corvane Studio 2.5.0, not the product the configuration names");
}

void tst_WebUpdateInstall::fileAtACheckedPackagesNameIsNotInstalled()
{
    QFETCH(QString, where);
    QFETCH(QString, bytes);
    QFETCH(QString, named);
    QFETCH(QString, because);
    const QByteArray payloadStudio =
        readFile(m_work.filePath(QStringLiteral("suite/payload/Packages/Studio/Setup/studio.msi")));
    QVERIFY(!payloadStudio.isEmpty() && payloadStudio != m_newStudio);
    const QByteArray put = bytes == QLatin1String("payload") ? payloadStudio : m_otherBuildOfNewStudio;
    const QString ready = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi.ready"));
    auto factory = std::make_unique<PlantingFactory>(m_program, QStringList{QStringLiteral("/S=WLPF")},
                                                     where == QLatin1String("package") ? QStringLiteral("studio.msi")
                                                                                       : QString(),
                                                     put);
    PlantingFactory *planting = factory.get();
    auto engine = ControllerPtr(new CInstallationController(std::move(factory)));
    BoxAnswerer answerer;
    platform::DebugOutputCapture output;
    int code = -1;
    bool wasPut = false;
    walkTheDownloadingInstall(engine.get(), CCompletePage::RESULT_FAILED, &code, [&] {
        // The download waits, checked, while the licence shows.
        QCOMPARE(readFile(ready), m_newStudio);
        if (where == QLatin1String("ready"))
            wasPut = putFileAt(ready, put);
        else if (bytes == QLatin1String("one byte more"))
            wasPut = writeInPlace(ready, "x", true);
        else if (where == QLatin1String("ready in place"))
            wasPut = writeInPlace(ready, put);
        else
            wasPut = true;
    });
    QVERIFY(wasPut);
    QCOMPARE(code, 1);
    if (where == QLatin1String("package"))
        QCOMPARE(planting->handler->planted, cacheFile(named));
    // The run says which file, and why.
    QString cause;
    QCOMPARE(engine->GetFailureCause(&cause), uint(platform::ERROR_INSTALL_PACKAGE_INVALID));
    // The file as Windows names it ("C:\ProgramData\...").
    QVERIFY2(cause.contains(platform::toDrivePath(cacheFile(named)) + because), qPrintable(cause));
    const QStringList said = output.lines().filter(QStringLiteral("CInstallerMainWindow: "));
    QVERIFY(!said.isEmpty());
    QVERIFY2(said.last().contains(cause), qPrintable(said.join(QLatin1Char('\n'))));
    // Nothing is installed: neither the file put there nor the download,
    // nor the package after them.
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
    QVERIFY(!QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
    // The cache does not name a version the file put there is not: a
    // download that did not take its name left the configuration as it was,
    // and took no name; a file put there stays where it was put, and the
    // download written to goes.
    const QByteArray configuration = readFile(cacheFile(QStringLiteral("Installer/Configuration.icf")));
    if (where != QLatin1String("package")) {
        QVERIFY(!configuration.contains(testsupport::utf16le(QStringLiteral("ProductCode=") + kStudioNew, false)));
        QVERIFY(!QFileInfo::exists(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"))));
    }
    if (where == QLatin1String("ready"))
        QCOMPARE(readFile(ready), put);
    if (where == QLatin1String("ready in place"))
        QVERIFY(!QFileInfo::exists(ready));
}

void tst_WebUpdateInstall::anotherBuildAtTheTakenNameIsNotInstalled()
{
    const QString package = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    auto factory = std::make_unique<PlantingFactory>(m_program, QStringList{QStringLiteral("/S=WLPF")},
                                                     QStringLiteral("studio.msi"), m_otherBuildOfNewStudio);
    PlantingFactory *planting = factory.get();
    auto engine = ControllerPtr(new CInstallationController(std::move(factory)));
    BoxAnswerer answerer;
    platform::DebugOutputCapture output;
    int code = -1;
    walkTheDownloadingInstall(engine.get(), CCompletePage::RESULT_FAILED, &code);
    QCOMPARE(code, 1);
    QCOMPARE(planting->handler->planted, package);
    QCOMPARE(readFile(package), m_otherBuildOfNewStudio);
    // The run says which file, and why.
    const QStringList said = output.lines().filter(QStringLiteral("CInstallerMainWindow: "));
    QVERIFY(!said.isEmpty());
    QString cause;
    QCOMPARE(engine->GetFailureCause(&cause), uint(platform::ERROR_INSTALL_PACKAGE_INVALID));
    QVERIFY2(cause.contains(platform::toDrivePath(package)
                            + QStringLiteral(" is not the download whose signature was checked")),
             qPrintable(cause));
    QVERIFY2(said.last().contains(cause), qPrintable(said.join(QLatin1Char('\n'))));
    // Neither build is installed, nor the package after them.
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
    QVERIFY(!QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
}

void tst_WebUpdateInstall::fileChangedWhileTheUpdateIsInstalledIsNotKept_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("another build put at its name") << false;
    QTest::newRow("another build written into it") << true;
}

void tst_WebUpdateInstall::fileChangedWhileTheUpdateIsInstalledIsNotKept()
{
    QFETCH(bool, inPlace);
    const QString package = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    MeddlingInstaller meddling(QStringLiteral("studio.msi"), [&](const QString &path) {
        return inPlace ? writeInPlace(path, m_otherBuildOfNewStudio) : putFileAt(path, m_otherBuildOfNewStudio);
    });
    platform::setWindowsInstaller(&meddling);
    auto restore = qScopeGuard([] { platform::setWindowsInstaller(nullptr); });
    platform::DebugOutputCapture output;
    installWithTheUpdate();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(meddling.meddled, package);
    // The download that was checked is installed, and what the cache keeps
    // at its name is what was installed.
    QCOMPARE(readFile(target(QStringLiteral("Studio/studio.txt"))), QByteArray("Corvane Studio 2.6.0\n"));
    QCOMPARE(readFile(package), m_newStudio);
    QVERIFY2(output.lines().contains(QStringLiteral("CInstallationPackageHandler: the package %1 changed while Windows "
                                                    "Installer used it; the package it used is put back at that name.")
                                         .arg(package)),
             qPrintable(output.lines().join(QLatin1Char('\n'))));

    // Without the installed file and Windows Installer's own copy of the
    // package, a repair takes the cache's package: the one installed.
    const QString cachedCopy = m_root->filePath(QStringLiteral("drive/Windows/Installer/%1.msi").arg(kStudioNew));
    QVERIFY(QFile::remove(target(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(QFile::remove(cachedCopy));
    restore.dismiss();
    platform::setWindowsInstaller(nullptr);
    repairFromTheMaintenancePage(cacheFile(QStringLiteral("setup")));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readFile(target(QStringLiteral("Studio/studio.txt"))), QByteArray("Corvane Studio 2.6.0\n"));
    QCOMPARE(readFile(cachedCopy), m_newStudio);
    QCOMPARE(readFile(package), m_newStudio);
}

void tst_WebUpdateInstall::changedDownloadIsNotRepairedFrom()
{
    installWithTheUpdate();
    if (QTest::currentTestFailed())
        return;
    // Another build of Studio 2.6, the same product code and version but
    // not signed, written into the cached download; the installed file and
    // Windows Installer's own copy go.
    const QString package = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    const QString cachedCopy = m_root->filePath(QStringLiteral("drive/Windows/Installer/%1.msi").arg(kStudioNew));
    QVERIFY(writeInPlace(package, m_otherBuildOfNewStudio));
    QVERIFY(QFile::remove(target(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(QFile::remove(cachedCopy));

    // The run says which file, and why; nothing of it is installed, nor
    // kept by Windows Installer.
    QString cause;
    failingRepairFromTheMaintenancePage(cacheFile(QStringLiteral("setup")), &cause);
    if (QTest::currentTestFailed())
        return;
    // The file as Windows names it ("C:\\ProgramData\\...").
    QVERIFY2(cause.contains(platform::toDrivePath(package)
                            + QStringLiteral(" changed since it was downloaded: it does not bear the maker's "
                                             "signature; nothing was repaired from it.")),
             qPrintable(cause));
    QVERIFY(!QFileInfo::exists(target(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(!QFileInfo::exists(cachedCopy));
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
}

void tst_WebUpdateInstall::failingRepairFromTheMaintenancePage(const QString &setup, QString *cause,
                                                               std::unique_ptr<PayloadFactory> factory)
{
    auto engine = ControllerPtr(
        new CInstallationController(factory ? std::move(factory) : std::make_unique<PayloadFactory>(setup)));
    CInstallerMainWindow window;
    BoxAnswerer answerer;
    platform::DebugOutputCapture output;
    Walk walk;
    walk.step(QStringLiteral("maintenance"),
              [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE; },
              [&] { static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE))->repairButton()->click(); });
    walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        QCOMPARE(static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result(), int(CCompletePage::RESULT_FAILED));
        click(window, Buttons::ExitButton);
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 1);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(engine->GetFailureCause(cause), uint(platform::ERROR_INSTALL_PACKAGE_INVALID));
    const QStringList said = output.lines().filter(QStringLiteral("CInstallerMainWindow: "));
    QVERIFY(!said.isEmpty());
    QVERIFY2(said.last().contains(*cause), qPrintable(said.join(QLatin1Char('\n'))));
}

void tst_WebUpdateInstall::signedOtherBuildIsNotRepairedFrom_data()
{
    QTest::addColumn<QString>("how");     // own file, in place, named by the configuration
    QTest::addColumn<QString>("package"); // the package's folder: Studio or Codecs
    QTest::addColumn<QString>("named");   // the file the cause names, below the cache
    QTest::addColumn<QString>("because"); // in the cause, after the file's name and before the record's
    QTest::newRow("a file of its own at the download's name")
        << QStringLiteral("own file") << QStringLiteral("Studio") << QStringLiteral("Packages/Studio/Setup/studio.msi")
        << QStringLiteral(" is not the download that was checked: its bytes are not the ones ");
    QTest::newRow("written into the download")
        << QStringLiteral("in place") << QStringLiteral("Studio") << QStringLiteral("Packages/Studio/Setup/studio.msi")
        << QStringLiteral(" is not the download that was checked: its bytes are not the ones ");
    QTest::newRow("beside the download, named by the cached configuration")
        << QStringLiteral("named") << QStringLiteral("Studio") << QStringLiteral("Packages/Studio/Setup/other.msi")
        << QStringLiteral(" is not a download whose bytes were checked: ");
    QTest::newRow("beside the payload's package, named by the cached configuration")
        << QStringLiteral("named") << QStringLiteral("Codecs") << QStringLiteral("Packages/Codecs/Setup/other.msi")
        << QStringLiteral(" is not the package this run unpacked, nor a download whose bytes were checked: ");
}

void tst_WebUpdateInstall::signedOtherBuildIsNotRepairedFrom()
{
    QFETCH(QString, how);
    QFETCH(QString, package);
    QFETCH(QString, named);
    QFETCH(QString, because);
    installWithTheUpdate();
    if (QTest::currentTestFailed())
        return;
    // The other build bears the maker's signature as the download does.
    const bool studio = package == QLatin1String("Studio");
    const QByteArray other = studio ? m_signedOtherBuildOfNewStudio : m_signedOtherBuildOfCodecs;
    const QString productCode = studio ? kStudioNew : kCodecsCode;
    const QString installed = target(studio ? QStringLiteral("Studio/studio.txt") : QStringLiteral("Codecs/codecs.txt"));
    const QString record = cacheFile(QStringLiteral("Installer/Downloads.sha256"));
    const QString cachedCopy = m_root->filePath(QStringLiteral("drive/Windows/Installer/%1.msi").arg(productCode));
    if (how == QLatin1String("named")) {
        QVERIFY(testsupport::writeFile(cacheFile(named), other));
        QVERIFY(renamePackageIn(cacheFile(QStringLiteral("Installer/Configuration.icf")),
                                studio ? QStringLiteral("studio.msi") : QStringLiteral("codecs.msi"),
                                QStringLiteral("other.msi")));
    } else {
        QVERIFY(plantAt(cacheFile(named), other, how == QLatin1String("in place") ? Plant::InPlace : Plant::OwnFile));
    }
    QVERIFY(QFile::remove(installed));
    QVERIFY(QFile::remove(cachedCopy));

    QString cause;
    failingRepairFromTheMaintenancePage(cacheFile(QStringLiteral("setup")), &cause);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(cause.contains(platform::toDrivePath(cacheFile(named)) + because + platform::toDrivePath(record)),
             qPrintable(cause));
    QVERIFY2(cause.endsWith(QStringLiteral("; nothing was repaired from it.")), qPrintable(cause));
    // Nothing of the other build was laid out, nor kept by Windows
    // Installer.
    QVERIFY(!QFileInfo::exists(installed));
    QVERIFY(!QFileInfo::exists(cachedCopy));
    QVERIFY(uninstallEntryExists(productCode));
}

void tst_WebUpdateInstall::repairWithoutTheRecordTakesWindowsInstallersCopy()
{
    installWithTheUpdate();
    if (QTest::currentTestFailed())
        return;
    const QString package = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    const QString record = cacheFile(QStringLiteral("Installer/Downloads.sha256"));
    QVERIFY(!QFileInfo::exists(record) || QFile::remove(record));
    QVERIFY(putFileAt(package, m_signedOtherBuildOfNewStudio));
    QVERIFY(QFile::remove(target(QStringLiteral("Studio/studio.txt"))));
    platform::DebugOutputCapture output;
    repairFromTheMaintenancePage(cacheFile(QStringLiteral("setup")));
    if (QTest::currentTestFailed())
        return;
    // What the download brought, from Windows Installer's copy; not the
    // other build.
    QCOMPARE(readFile(target(QStringLiteral("Studio/studio.txt"))), QByteArray("Corvane Studio 2.6.0\n"));
    QCOMPARE(installedVersion(kStudioNew), QStringLiteral("2.6.0"));
    QVERIFY2(output.lines().contains(QStringLiteral("CInstallationController: the cache records no checked bytes of "
                                                    "the package %1 (%2 is missing); Windows Installer repairs from "
                                                    "its own copy of it.")
                                         .arg(package, record)),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
}

void tst_WebUpdateInstall::refusedDownloadLeavesTheCacheAsItWas_data()
{
    QTest::addColumn<bool>("appended");
    QTest::addColumn<bool>("stoodThere"); // the payload's package stood at its name before the run
    QTest::newRow("another build written into it") << false << false;
    QTest::newRow("a byte added to it") << true << false;
    QTest::newRow("another build written into it, over the payload's package") << false << true;
}

void tst_WebUpdateInstall::refusedDownloadLeavesTheCacheAsItWas()
{
    QFETCH(bool, appended);
    QFETCH(bool, stoodThere);
    if (stoodThere) {
        const QByteArray payloadStudio =
            readFile(m_work.filePath(QStringLiteral("suite/payload/Packages/Studio/Setup/studio.msi")));
        QVERIFY(!payloadStudio.isEmpty());
        QVERIFY(testsupport::writeFile(cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi")), payloadStudio));
    }
    const QString package = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    const QString configuration = cacheFile(QStringLiteral("Installer/Configuration.icf"));
    const QString record = cacheFile(QStringLiteral("Installer/Downloads.sha256"));
    auto factory = std::make_unique<PlantingFactory>(m_program, QStringList{QStringLiteral("/S=WLPF")},
                                                     QStringLiteral("studio.msi"),
                                                     appended ? QByteArray("x") : m_signedOtherBuildOfNewStudio,
                                                     appended ? Plant::Appended : Plant::InPlace);
    PlantingFactory *planting = factory.get();
    auto engine = ControllerPtr(new CInstallationController(std::move(factory)));
    BoxAnswerer answerer;
    int code = -1;
    // The cache as it is while the download waits, checked.
    QByteArray configurationBefore;
    bool packageBefore = true;
    QByteArray packageBytesBefore;
    bool recordBefore = true;
    walkTheDownloadingInstall(engine.get(), CCompletePage::RESULT_FAILED, &code, [&] {
        configurationBefore = readFile(configuration);
        packageBefore = QFileInfo::exists(package);
        packageBytesBefore = readFile(package);
        recordBefore = QFileInfo::exists(record);
    });
    QCOMPARE(code, 1);
    QCOMPARE(planting->handler->planted, package);
    QString cause;
    QCOMPARE(engine->GetFailureCause(&cause), uint(platform::ERROR_INSTALL_PACKAGE_INVALID));
    QVERIFY2(cause.contains(platform::toDrivePath(package) + QStringLiteral(" changed since it was checked")), qPrintable(cause));
    QVERIFY(!uninstallEntryExists(kStudioNew));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
    // Nothing of the refused download stays in the cache.
    QVERIFY(!configurationBefore.isEmpty());
    QVERIFY(!configurationBefore.contains(testsupport::utf16le(QStringLiteral("ProductCode=") + kStudioNew, false)));
    QCOMPARE(readFile(configuration), configurationBefore);
    QCOMPARE(packageBefore, stoodThere);
    QCOMPARE(QFileInfo::exists(package), packageBefore);
    if (packageBefore)
        QCOMPARE(readFile(package), packageBytesBefore);
    QCOMPARE(QFileInfo::exists(record), recordBefore);
}

void tst_WebUpdateInstall::anotherBuildOfThePayloadsPackageIsNotInstalled()
{
    // Unpacked from the payload, then another build of the same product
    // and version put at its name before its install (a silent run, which
    // asks the web for nothing).
    const QString package = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    auto factory = std::make_unique<PlantingFactory>(m_program, QStringList{QStringLiteral("/S=1")},
                                                     QStringLiteral("studio.msi"), m_otherBuildOfStudio);
    PlantingFactory *planting = factory.get();
    auto engine = ControllerPtr(new CInstallationController(std::move(factory)));
    platform::DebugOutputCapture output;
    {
        CInstallerMainWindow window;
        window.setController(engine.get());
        QCOMPARE(windowtest::runLoop(), 1);
    }
    QCOMPARE(planting->handler->planted, package);
    // Its bytes are not the ones the unpack wrote: refused, and the run
    // says which file and why.
    QString cause;
    QCOMPARE(engine->GetFailureCause(&cause), uint(platform::ERROR_INSTALL_PACKAGE_INVALID));
    QCOMPARE(cause, QStringLiteral("The package %1 changed since it was checked: its bytes are not the ones that "
                                   "were checked; nothing of it was installed.")
                        .arg(platform::toDrivePath(package)));
    const QStringList said = output.lines().filter(QStringLiteral("CInstallerMainWindow: "));
    QVERIFY(!said.isEmpty());
    QVERIFY2(said.last().contains(cause), qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
    QVERIFY(!QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
}

void tst_WebUpdateInstall::payloadsCabinetIsTheOneItUnpacked_data()
{
    QTest::addColumn<bool>("repair");  // a repair from the maintenance page of the suite installed, or its install
    QTest::addColumn<bool>("planted"); // another build's cabinet put at the cabinet's name after the unpack
    QTest::newRow("install, as it was unpacked") << false << false;
    QTest::newRow("install, another cabinet put there after the unpack") << false << true;
    QTest::newRow("repair, as it was unpacked") << true << false;
    QTest::newRow("repair, another cabinet put there after the unpack") << true << true;
}

void tst_WebUpdateInstall::payloadsCabinetIsTheOneItUnpacked()
{
    QFETCH(bool, repair);
    QFETCH(bool, planted);
    const QString package = cacheFile(QStringLiteral("Packages/Studio/Setup/studio.msi"));
    const QString cabinet = cacheFile(QStringLiteral("Packages/Studio/Setup/studio1.cab"));
    const QString studioFile = target(QStringLiteral("Studio/studio.txt"));
    const QString cachedCopy = m_root->filePath(QStringLiteral("drive/Windows/Installer/%1.msi").arg(kStudioCode));
    // The other build's cabinet, written into the one the run unpacked, once
    // Studio's package is to be installed or repaired.
    const QString plantedAt = planted ? cabinet : QString();
    const QString plantedFor = planted ? QStringLiteral("studio.msi") : QString();
    auto factory = std::make_unique<PlantingFactory>(m_cabinetSetup, QStringList{QStringLiteral("/S=1")}, plantedFor,
                                                     m_otherStudioCabinet, Plant::InPlace, plantedAt);
    PlantingFactory *planting = factory.get();
    if (repair) {
        // Installed as it came; then Studio's file goes, and so does
        // Windows Installer's own copy: the repair takes the cache's.
        const e2esuite::RunResult result = e2esuite::run(m_cabinetSetup, m_root->path(), {QStringLiteral("/S=1")});
        QVERIFY(result.finished);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QCOMPARE(readFile(studioFile), QByteArray("Corvane Studio 2.5.0\n"));
        QVERIFY(QFile::remove(studioFile) && QFile::remove(cachedCopy));
        factory = std::make_unique<PlantingFactory>(m_cabinetSetup, QStringList(), plantedFor, m_otherStudioCabinet,
                                                    Plant::InPlace, plantedAt);
        if (!planted) {
            repairFromTheMaintenancePage(m_cabinetSetup, std::move(factory));
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(readFile(studioFile), QByteArray("Corvane Studio 2.5.0\n"));
            return;
        }
        // The controller, and with it the factory, is gone once the repair
        // returns.
        const std::shared_ptr<QString> plantedWhere = factory->planted;
        QString cause;
        failingRepairFromTheMaintenancePage(m_cabinetSetup, &cause, std::move(factory));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(*plantedWhere, cabinet);
        QCOMPARE(cause, QStringLiteral("The cabinet %1 of the package %2 changed since it was checked: its bytes are "
                                       "not the ones that were checked; nothing was repaired from it.")
                            .arg(platform::toDrivePath(cabinet), platform::toDrivePath(package)));
        // Nothing of the other build was laid out, nor kept.
        QVERIFY(!QFileInfo::exists(studioFile));
        QVERIFY(!QFileInfo::exists(cachedCopy));
        QCOMPARE(installedVersion(kStudioCode), QStringLiteral("2.5.0"));
        return;
    }
    auto engine = ControllerPtr(new CInstallationController(std::move(factory)));
    {
        CInstallerMainWindow window;
        window.setController(engine.get());
        QCOMPARE(windowtest::runLoop(), planted ? 1 : 0);
    }
    if (!planted) {
        QCOMPARE(readFile(studioFile), QByteArray("Corvane Studio 2.5.0\n"));
        QVERIFY(uninstallEntryExists(kStudioCode));
        return;
    }
    QCOMPARE(planting->handler->planted, cabinet);
    // Its bytes are not the ones the unpack wrote: refused, and the run
    // says which file and why.
    QString cause;
    QCOMPARE(engine->GetFailureCause(&cause), uint(platform::ERROR_INSTALL_PACKAGE_INVALID));
    QCOMPARE(cause, QStringLiteral("The cabinet %1 of the package %2 changed since it was checked: its bytes are not "
                                   "the ones that were checked; nothing of it was installed.")
                        .arg(platform::toDrivePath(cabinet), platform::toDrivePath(package)));
    QVERIFY(!uninstallEntryExists(kStudioCode));
    QVERIFY(!QFileInfo::exists(studioFile));
}

QTEST_MAIN(tst_WebUpdateInstall)
#include "tst_webupdateinstall.moc"
