#include "engine/installationpackagehandler.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sealedcopy.h"
#include "platform/msi/windowsinstaller.h"
#include "platform/session/session.h"

#include "forwardinginstaller.h"
#include "msitestpackage.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <cstdio>
#include <cstring>

#include <unistd.h>

// The package handler driving the Windows Installer stand-in with real
// packages made by wixl.

namespace {

const QString kProductV1 = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString kProductV2 = QStringLiteral("{22222222-2222-3333-4444-555555555555}");
// A product code with letters, which a configuration may spell in either
// case.
const QString kLettered = QStringLiteral("{ABCDEF01-2345-4678-9ABC-DEF012345678}");
const QString kUpgrade = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

// Lives on the test thread; the handler's signals arrive here queued.
class Receiver : public QObject
{
    Q_OBJECT
public:
    explicit Receiver(CInstallationPackageHandler *handler)
    {
        connect(handler, &CInstallationPackageHandler::finish, this, &Receiver::finish);
        connect(handler, &CInstallationPackageHandler::operationFailed, this, &Receiver::operationFailed);
        connect(handler, &CInstallationPackageHandler::userError, this, &Receiver::userError);
        connect(handler, &CInstallationPackageHandler::progressReset, this, &Receiver::progressReset);
        connect(handler, &CInstallationPackageHandler::progress, this, &Receiver::progress);
    }
signals:
    void finish(bool rebootRequired);
    void operationFailed(uint ec);
    void userError(errorInfo_t *info);
    void progressReset(uint total);
    void progress(uint current, bool forward);
};

// How many descriptors of this process reach a sealed copy of a file
// (platform/gate/sealedcopy.h).
int sealedCopiesOpen()
{
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[256] = {};
        const QByteArray path = QFile::encodeName(descriptors.filePath(name));
        if (::readlink(path.constData(), target, sizeof target - 1) > 0 && std::strstr(target, "memfd:sealed-copy"))
            ++count;
    }
    return count;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class tst_PackageHandlerStandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installReportsProgressAndFinish();
    void cancelMidInstallLeavesNothing();
    void scriptedErrorReachesTheWindow();
    void upgradeRepairAndRemoval();
    // An install that expects its package: the configuration's package is
    // installed from the file that was checked, recorded as if handed over
    // by its name; any other file there is refused, and nothing installed.
    void expectedPackageIsInstalled_data();
    void expectedPackageIsInstalled();
    void otherFileIsRefused_data();
    void otherFileIsRefused();
    // Another file put at the package's name, or other bytes written to
    // it, once it was checked, before or while Windows Installer reads it:
    // the checked package is installed all the same, and stands at its
    // name again afterwards.
    void fileChangedAfterTheCheckIsNotInstalled_data();
    void fileChangedAfterTheCheckIsNotInstalled();
    // A package whose bytes were recorded when it was checked, written to
    // in place since: refused, and nothing installed.
    void changedBytesAreRefused_data();
    void changedBytesAreRefused();
    // A repair takes the configuration's package as it was checked, in
    // place of Windows Installer's own copy; one written to since is
    // refused, and without a package of the installed version at the name
    // Windows Installer repairs from its own copy.
    void repairTakesTheCheckedPackage_data();
    void repairTakesTheCheckedPackage();
    // A transform whose bytes were recorded as they were unpacked is
    // applied from a copy of them: one written to since is refused, and
    // what comes at its name while it is installed is never read.
    void transformIsTheCheckedCopy_data();
    void transformIsTheCheckedCopy();
    // The external cabinets a package names beside it are handed over as
    // copies of the bytes this run unpacked: one written to since, or one
    // whose bytes nobody recorded beside a package whose bytes were, is
    // refused and nothing installed or repaired; what comes at its name
    // once it is handed over is never read.
    void cabinetsAreTheCheckedCopies_data();
    void cabinetsAreTheCheckedCopies();

private:
    QString build(const msitest::PackageSpec &spec, const QString &fileName);
    // Version 2.0.0 of the sample, another product of its upgrade code.
    QString buildVersion2(const QString &fileName);
    void install(const QString &package, const QString &logFile = QString());
    QString folder() const { return m_root->filePath(QStringLiteral("drive/Program Files/Sample App/")); }

    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<QTemporaryDir> m_packages;
    std::unique_ptr<CInstallationPackageHandler> m_handler;
    std::unique_ptr<Receiver> m_receiver;
};

void tst_PackageHandlerStandIn::initTestCase()
{
    qRegisterMetaType<errorInfo_t *>("errorInfo_t*");
}

void tst_PackageHandlerStandIn::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    m_packages = std::make_unique<QTemporaryDir>();
    m_handler = std::make_unique<CInstallationPackageHandler>(nullptr, true);
    m_receiver = std::make_unique<Receiver>(m_handler.get());
}

void tst_PackageHandlerStandIn::cleanup()
{
    m_receiver.reset();
    m_handler.reset();
    m_packages.reset();
    m_root.reset();
}

QString tst_PackageHandlerStandIn::build(const msitest::PackageSpec &spec, const QString &fileName)
{
    QString error;
    const QString path = msitest::buildPackage(m_packages->path(), spec, fileName, &error);
    if (path.isEmpty())
        qWarning("%s", qPrintable(error));
    return path;
}

QString tst_PackageHandlerStandIn::buildVersion2(const QString &fileName)
{
    msitest::PackageSpec spec;
    spec.productCode = kProductV2;
    spec.version = QStringLiteral("2.0.0");
    spec.appText = "app 2.0.0\n";
    return build(spec, fileName);
}

void tst_PackageHandlerStandIn::install(const QString &package, const QString &logFile)
{
    QVERIFY(m_handler->InstallPackage(package, QString(), m_packages->path() + QLatin1Char('/'),
                                      m_packages->filePath(QStringLiteral("setup")), QString(), QString(), logFile));
}

void tst_PackageHandlerStandIn::installReportsProgressAndFinish()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy resets(m_receiver.get(), &Receiver::progressReset);
    QSignalSpy moves(m_receiver.get(), &Receiver::progress);
    m_handler->SetLoggingInfo({false, 0x1FDF});
    const QString log = m_packages->filePath(QStringLiteral("sample.log"));
    install(package, log);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);

    QCOMPARE(resets.count(), 1);
    const uint total = resets.at(0).at(0).toUInt();
    QVERIFY(total > 0);
    uint last = 0;
    for (const auto &move : std::as_const(moves)) {
        const uint position = move.at(0).toUInt();
        QVERIFY(position >= last && position <= total); // forward only, on the bar
        last = position;
    }
    QCOMPARE(last, total);

    QCOMPARE(readText(folder() + QStringLiteral("app.txt")), QStringLiteral("app 1.0.0\n"));
    QVERIFY(readText(log).contains(QLatin1String("INSTALLEREXEDIR = ") + m_packages->path() + QLatin1Char('/')));

    QList<installedProductInfo_t> products;
    QVERIFY(m_handler->GetInstalledProduct(kUpgrade, products));
    QCOMPARE(products.size(), 1);
    QCOMPARE(products.at(0).productCode, kProductV1);
    QCOMPARE(products.at(0).name, QStringLiteral("Sample App"));
    QCOMPARE(products.at(0).version, QStringLiteral("1.0.0"));
}

void tst_PackageHandlerStandIn::cancelMidInstallLeavesNothing()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());

    // The user cancels once the bar passed half way: on the worker thread,
    // between two messages, as the GUI thread would.
    std::atomic<uint> total{0};
    std::atomic<bool> cancelled{false};
    CInstallationPackageHandler *handler = m_handler.get();
    connect(handler, &CInstallationPackageHandler::progressReset, this, [&total](uint t) { total = t; },
            Qt::DirectConnection);
    connect(handler, &CInstallationPackageHandler::progress, this,
            [&, handler](uint current, bool) {
                if (!cancelled && total > 0 && current >= total / 2) {
                    cancelled = true;
                    handler->CancelOperation();
                }
            },
            Qt::DirectConnection);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    QSignalSpy moves(m_receiver.get(), &Receiver::progress);
    install(package);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toUInt(), 1602u);
    QVERIFY(cancelled);

    // The rollback brought the bar back to 0.
    QCOMPARE(moves.last().at(0).toUInt(), 0u);
    QCOMPARE(moves.last().at(1).toBool(), false);
    QVERIFY(!QFileInfo::exists(folder()));
    QList<installedProductInfo_t> products;
    QVERIFY(!m_handler->GetInstalledProduct(kUpgrade, products));
    QVERIFY(!m_handler->IsCancelled());
}

void tst_PackageHandlerStandIn::scriptedErrorReachesTheWindow()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   "[" + kProductV1.toUtf8() + ".install]\n"
                                   "result=1603\n"
                                   "message1=error;0x15;1: ID25003 Disk full\n"));
    QList<int> ids;
    QList<QString> texts;
    QList<uint> buttons;
    connect(m_receiver.get(), &Receiver::userError, this, [&](errorInfo_t *info) {
        ids.append(info->id);
        texts.append(info->text);
        buttons.append(info->buttons);
        info->result = 4; // IDRETRY: go on
        info->event.Set();
    });
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    install(package);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toUInt(), 1603u);
    QCOMPARE(ids, QList<int>{25003});
    QCOMPARE(texts, QList<QString>{QStringLiteral(" Disk full")});
    QCOMPARE(buttons, QList<uint>{0x15u});
    QVERIFY(!QFileInfo::exists(folder()));

    // The worker serves the next request: without the script the same
    // package installs.
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")), "; nothing\n"));
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    install(package);
    QTRY_COMPARE(finished.count(), 1);
}

void tst_PackageHandlerStandIn::upgradeRepairAndRemoval()
{
    const QString v1 = build({}, QStringLiteral("v1.msi"));
    const QString v2 = buildVersion2(QStringLiteral("v2.msi"));
    QVERIFY(!v1.isEmpty() && !v2.isEmpty());
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    QSignalSpy moves(m_receiver.get(), &Receiver::progress);
    QSignalSpy resets(m_receiver.get(), &Receiver::progressReset);

    install(v1);
    QTRY_COMPARE(finished.count(), 1);
    moves.clear();
    resets.clear();
    install(v2);
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(readText(folder() + QStringLiteral("app.txt")), QStringLiteral("app 2.0.0\n"));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(moves.last().at(0).toUInt(), resets.at(0).at(0).toUInt());

    QList<installedProductInfo_t> products;
    QVERIFY(m_handler->GetInstalledProduct(kUpgrade, products));
    QCOMPARE(products.size(), 1);
    QCOMPARE(products.at(0).productCode, kProductV2);

    QVERIFY(QFile::remove(folder() + QStringLiteral("app.txt")));
    QVERIFY(m_handler->RepairPackage(kProductV2, QStringLiteral("omus"), QString(), QString(), QString(), QString()));
    QTRY_COMPARE(finished.count(), 3);
    QCOMPARE(readText(folder() + QStringLiteral("app.txt")), QStringLiteral("app 2.0.0\n"));

    QVERIFY(m_handler->UninstallPackage(kProductV2, QString(), QString(), QString(), QString()));
    QTRY_COMPARE(finished.count(), 4);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!QFileInfo::exists(folder()));
    QVERIFY(!m_handler->GetInstalledProduct(kUpgrade, products));

    // The repair of a product that is gone fails with Windows Installer's code.
    QVERIFY(m_handler->RepairPackage(kProductV2, QString(), QString(), QString(), QString(), QString()));
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toUInt(), 1605u);
}

void tst_PackageHandlerStandIn::expectedPackageIsInstalled_data()
{
    QTest::addColumn<QString>("packageCode"); // the package's own
    QTest::addColumn<QString>("productCode"); // as the configuration spells it
    QTest::addColumn<QString>("version");
    QTest::newRow("as the package has them") << kProductV1 << kProductV1 << QStringLiteral("1.0.0");
    QTest::newRow("code in lower case, version short") << kLettered << kLettered.toLower() << QStringLiteral("1.0");
    QTest::newRow("no version configured") << kProductV1 << kProductV1 << QString();
}

void tst_PackageHandlerStandIn::expectedPackageIsInstalled()
{
    QFETCH(QString, packageCode);
    QFETCH(QString, productCode);
    QFETCH(QString, version);
    msitest::PackageSpec spec;
    spec.productCode = packageCode;
    const QString package = build(spec, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    m_handler->ExpectPackage(productCode, version);
    install(package);
    QTRY_COMPARE(finished.count(), 1);
    QString cause;
    QCOMPARE(m_handler->TakePackageRefusal(&cause), 0u);
    QCOMPARE(readText(folder() + QStringLiteral("app.txt")), QStringLiteral("app 1.0.0\n"));
    // Recorded as an install from that name records it: the package's
    // folder is its source, and its file name the package's name.
    QString source;
    QString name;
    QCOMPARE(platform::windowsInstaller()->MsiGetProductInfo(packageCode, QStringLiteral("InstallSource"), &source), 0L);
    QCOMPARE(platform::windowsInstaller()->MsiGetProductInfo(packageCode, QStringLiteral("PackageName"), &name), 0L);
    QCOMPARE(source, QFileInfo(package).absolutePath() + QLatin1Char('/'));
    QCOMPARE(name, QStringLiteral("sample.msi"));
}

void tst_PackageHandlerStandIn::otherFileIsRefused_data()
{
    QTest::addColumn<QString>("at");         // what stands at the package's name: v2, v1.1, text, none
    QTest::addColumn<QString>("language");   // the catalogue of the run: eng, ger, ara
    QTest::addColumn<bool>("installed");     // the configuration's product is installed already
    QTest::addColumn<bool>("inDrive");       // the package lies in the root's drive (else elsewhere)
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("cause");      // @ the package's file as the refusal names it

    // The products are named as a person knows them, never by their codes:
    // the package's by its own name, the configuration's by the name it
    // has installed, or by its other version's; without either, the refusal
    // says what the package is without naming it.
    QTest::newRow("another product")
        << QStringLiteral("v2") << QStringLiteral("eng") << false << false << 1620u
        << QStringLiteral("The package @ is Sample App 2.0.0, not the product the configuration names; nothing of "
                          "it was installed.");
    QTest::newRow("another product, the configuration's installed")
        << QStringLiteral("v2") << QStringLiteral("eng") << true << false << 1620u
        << QStringLiteral("The package @ is Sample App 2.0.0, not Sample App 1.0.0 as the configuration names; "
                          "nothing of it was installed.");
    QTest::newRow("another version of the product")
        << QStringLiteral("v1.1") << QStringLiteral("eng") << false << false << 1620u
        << QStringLiteral("The package @ is Sample App 1.1.0, not Sample App 1.0.0 as the configuration names; "
                          "nothing of it was installed.");
    QTest::newRow("no package at all")
        << QStringLiteral("text") << QStringLiteral("eng") << false << false << 1620u
        << QStringLiteral("The package @ is not a Windows Installer package (error 1619); nothing of it was "
                          "installed.");
    QTest::newRow("no package at all, the product installed")
        << QStringLiteral("text") << QStringLiteral("eng") << true << false << 1620u
        << QStringLiteral("The package @ is not a Windows Installer package of Sample App 1.0.0 (error 1619); "
                          "nothing of it was installed.");
    // A file of the root's drive is named as Windows names it.
    QTest::newRow("no package at all, in the drive")
        << QStringLiteral("text") << QStringLiteral("eng") << false << true << 1620u
        << QStringLiteral("The package @ is not a Windows Installer package (error 1619); nothing of it was "
                          "installed.");
    QTest::newRow("nothing there")
        << QStringLiteral("none") << QStringLiteral("eng") << false << false << 1619u
        << QStringLiteral("The package @ cannot be opened (No such file or directory); nothing of it was installed.");
    QTest::newRow("nothing there, in the drive")
        << QStringLiteral("none") << QStringLiteral("eng") << false << true << 1619u
        << QStringLiteral("The package @ cannot be opened (No such file or directory); nothing of it was installed.");
    // Refused before it is read whole.
    QTest::newRow("more bytes than a package is read")
        << QStringLiteral("huge") << QStringLiteral("eng") << false << false << 1619u
        << QStringLiteral("The package @ holds more than %1 bytes, the most that is read of a package; nothing of it "
                          "was installed.")
               .arg(platform::confined::kLargestReadWhole);
    // In the run's language, but for the system's own error text.
    QTest::newRow("another version of the product, German")
        << QStringLiteral("v1.1") << QStringLiteral("ger") << false << false << 1620u
        << QStringLiteral("Das Paket @ ist Sample App 1.1.0, nicht Sample App 1.0.0, wie die Konfiguration es "
                          "nennt; nichts davon wurde installiert.");
    QTest::newRow("another product, German")
        << QStringLiteral("v2") << QStringLiteral("ger") << false << false << 1620u
        << QStringLiteral("Das Paket @ ist Sample App 2.0.0, nicht das in der Konfiguration genannte Produkt; "
                          "nichts davon wurde installiert.");
    QTest::newRow("no package at all, German")
        << QStringLiteral("text") << QStringLiteral("ger") << false << false << 1620u
        << QStringLiteral("Das Paket @ ist kein Windows-Installer-Paket (Fehler 1619); nichts davon wurde "
                          "installiert.");
    QTest::newRow("no package at all, the product installed, German")
        << QStringLiteral("text") << QStringLiteral("ger") << true << false << 1620u
        << QStringLiteral("Das Paket @ ist kein Windows-Installer-Paket von Sample App 1.0.0 (Fehler 1619); "
                          "nichts davon wurde installiert.");
    QTest::newRow("nothing there, German")
        << QStringLiteral("none") << QStringLiteral("ger") << false << false << 1619u
        << QStringLiteral("Das Paket @ kann nicht geöffnet werden (No such file or directory); nichts davon wurde "
                          "installiert.");
    QTest::newRow("another version of the product, Arabic")
        << QStringLiteral("v1.1") << QStringLiteral("ara") << false << false << 1620u
        << QStringLiteral("الحزمة @ هي Sample App 1.1.0، وليست Sample App 1.0.0 الذي يذكره التكوين؛ لم يتم تثبيت "
                          "أي شيء منها.");
    QTest::newRow("no package at all, Arabic")
        << QStringLiteral("text") << QStringLiteral("ara") << false << true << 1620u
        << QStringLiteral("الحزمة @ ليست حزمة Windows Installer (الخطأ 1619)؛ لم يتم تثبيت أي شيء منها.");
    QTest::newRow("nothing there, Arabic")
        << QStringLiteral("none") << QStringLiteral("ara") << false << false << 1619u
        << QStringLiteral("الحزمة @ لا يمكن فتحها (No such file or directory)؛ لم يتم تثبيت أي شيء منها.");
}

void tst_PackageHandlerStandIn::otherFileIsRefused()
{
    QFETCH(QString, at);
    QFETCH(QString, language);
    QFETCH(bool, installed);
    QFETCH(bool, inDrive);
    QFETCH(uint, code);
    QFETCH(QString, cause);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(TEST_CATALOGUE_DIR "/installer_2_5_%1.qm").arg(language)));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const auto english = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    if (installed) {
        // The configuration's product, installed from a package of its own.
        QSignalSpy done(m_receiver.get(), &Receiver::finish);
        install(build({}, QStringLiteral("installed.msi")));
        QTRY_COMPARE(done.count(), 1);
    }
    QString package = m_packages->filePath(QStringLiteral("sample.msi"));
    QString shown = package;
    if (inDrive) {
        // Where the unpack cache keeps packages.
        QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("drive/ProgramData/Cache"))));
        package = m_root->filePath(QStringLiteral("drive/ProgramData/Cache/sample.msi"));
        shown = QStringLiteral("C:\\ProgramData\\Cache\\sample.msi");
    }
    msitest::PackageSpec spec;
    if (at == QLatin1String("v2")) {
        spec.productCode = kProductV2;
        spec.version = QStringLiteral("2.0.0");
    } else if (at == QLatin1String("v1.1")) {
        spec.version = QStringLiteral("1.1.0");
    }
    if (at == QLatin1String("text"))
        QVERIFY(testsupport::writeFile(package, "not a package"));
    else if (at == QLatin1String("huge"))
        QVERIFY(testsupport::writeSparseFile(package, "not a package", platform::confined::kLargestReadWhole + 1));
    else if (at != QLatin1String("none"))
        QCOMPARE(build(spec, QStringLiteral("sample.msi")), package);

    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    QSignalSpy resets(m_receiver.get(), &Receiver::progressReset);
    m_handler->ExpectPackage(kProductV1, QStringLiteral("1.0.0"));
    install(package);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toUInt(), code);
    QString refusal;
    QCOMPARE(m_handler->TakePackageRefusal(&refusal), code);
    QCOMPARE(refusal, cause.replace(QLatin1Char('@'), shown));
    // Taken once.
    QCOMPARE(m_handler->TakePackageRefusal(&refusal), 0u);
    // Windows Installer never saw it.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(QFileInfo::exists(folder()), installed);
    QList<installedProductInfo_t> products;
    QCOMPARE(m_handler->GetInstalledProduct(kUpgrade, products), installed);
    // Nothing keeps the copy its check read once the handler lets go of it.
    QTRY_COMPARE(sealedCopiesOpen(), 0);

    // What was expected holds for that install alone: the next one, given
    // nothing to expect, hands its package over as it is named.
    if (!installed && (at == QLatin1String("v2") || at == QLatin1String("v1.1"))) {
        install(package);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(m_handler->GetInstalledProduct(kUpgrade, products));
    }
}

namespace {

// The stand-in, but with something done to the package's file by another
// program at one moment: once the handler's check has read the package's
// ProductVersion (its last look before Windows Installer is handed the
// package), or once Windows Installer is handed the package, before it
// reads it.
class MeddlingInstaller : public testsupport::ForwardingInstaller
{
public:
    enum When { AfterTheCheck, WhileInstalled };
    MeddlingInstaller(platform::WindowsInstaller *real, When when, std::function<void()> meddle)
        : ForwardingInstaller(real), m_when(when), m_meddle(std::move(meddle))
    {
    }
    long MsiInstallProductFrom(const platform::HeldPackage &package, const QString &commandLine) override
    {
        handedName = package.name;
        if (m_when == WhileInstalled && !meddled.exchange(true))
            m_meddle();
        if (handed)
            handed(commandLine);
        return ForwardingInstaller::MsiInstallProductFrom(package, commandLine);
    }
    long MsiConfigureProductFrom(const platform::HeldPackage &package, const QString &code, int level, int state,
                                 const QString &commandLine) override
    {
        handedName = package.name;
        return ForwardingInstaller::MsiConfigureProductFrom(package, code, level, state, commandLine);
    }
    long MsiGetProductProperty(const QString &package, const QString &property, QString *value) override
    {
        const long result = ForwardingInstaller::MsiGetProductProperty(package, property, value);
        if (m_when == AfterTheCheck && property == QLatin1String("ProductVersion") && !meddled.exchange(true))
            m_meddle();
        return result;
    }

    std::atomic<bool> meddled{false};
    QString handedName; // the name Windows Installer was handed the package under
    // Called with the command line an install is handed, once it meddled.
    std::function<void(const QString &commandLine)> handed;

private:
    When m_when;
    std::function<void()> m_meddle;
};

// Moves the file at from over the one at to, as another program would.
void moveOver(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        qWarning("cannot move %s over %s", qPrintable(from), qPrintable(to));
}

// Writes bytes into the file at path in place: the same file, other bytes.
void writeInPlace(const QString &path, const QByteArray &bytes, bool append = false)
{
    QFile file(path);
    if (!file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size())
        qWarning("cannot write into %s", qPrintable(path));
}

// The digest of the file at path as a check records it.
QByteArray digestOfFile(const QString &path)
{
    const platform::confined::HeldFile held = platform::confined::openPlain(path);
    return held.isOpen() ? platform::confined::digestOf(held.handle()) : QByteArray();
}

} // namespace

void tst_PackageHandlerStandIn::fileChangedAfterTheCheckIsNotInstalled_data()
{
    QTest::addColumn<int>("when");        // MeddlingInstaller::When
    QTest::addColumn<QString>("meddling"); // replaced, moved aside, written
    QTest::newRow("replaced after the check") << int(MeddlingInstaller::AfterTheCheck) << QStringLiteral("replaced");
    QTest::newRow("moved aside after the check, another put there")
        << int(MeddlingInstaller::AfterTheCheck) << QStringLiteral("moved aside");
    QTest::newRow("written in place after the check")
        << int(MeddlingInstaller::AfterTheCheck) << QStringLiteral("written");
    QTest::newRow("replaced while it is installed") << int(MeddlingInstaller::WhileInstalled) << QStringLiteral("replaced");
    QTest::newRow("written in place while it is installed")
        << int(MeddlingInstaller::WhileInstalled) << QStringLiteral("written");
}

void tst_PackageHandlerStandIn::fileChangedAfterTheCheckIsNotInstalled()
{
    QFETCH(int, when);
    QFETCH(QString, meddling);
    const QString package = build({}, QStringLiteral("sample.msi"));
    const QString other = buildVersion2(QStringLiteral("other.msi"));
    QVERIFY(!package.isEmpty() && !other.isEmpty());
    const QByteArray checked = testsupport::readFile(package);
    const QByteArray otherBytes = testsupport::readFile(other);
    const QString aside = m_packages->filePath(QStringLiteral("aside.msi"));

    // The handler's worker is idle: the service is swapped before the
    // request reaches it.
    MeddlingInstaller meddlingInstaller(platform::windowsInstaller(), MeddlingInstaller::When(when), [&] {
        if (meddling == QLatin1String("written")) {
            writeInPlace(package, otherBytes);
            return;
        }
        if (meddling == QLatin1String("moved aside") && !QFile::rename(package, aside))
            qWarning("cannot move %s aside", qPrintable(package));
        moveOver(other, package);
    });
    platform::setWindowsInstaller(&meddlingInstaller);
    auto restore = qScopeGuard([] { platform::setWindowsInstaller(nullptr); });
    platform::DebugOutputCapture output;
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    m_handler->ExpectPackage(kProductV1, QStringLiteral("1.0.0"));
    install(package);
    QTRY_COMPARE(finished.count() + failed.count(), 1);
    QVERIFY(meddlingInstaller.meddled);
    QCOMPARE(failed.count(), 0);

    // The checked package is installed, and recorded under its own name.
    QCOMPARE(meddlingInstaller.handedName, package);
    QCOMPARE(readText(folder() + QStringLiteral("app.txt")), QStringLiteral("app 1.0.0\n"));
    QString name;
    QCOMPARE(platform::windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("PackageName"), &name), 0L);
    QCOMPARE(name, QStringLiteral("sample.msi"));
    // What came there is never installed.
    QString version;
    QCOMPARE(platform::windowsInstaller()->MsiGetProductInfo(kProductV2, QStringLiteral("VersionString"), &version),
             long(platform::ERROR_UNKNOWN_PRODUCT));
    // The package's name holds what was installed again, and the debug
    // output says so; a checked file moved aside stays where it was put.
    QCOMPARE(testsupport::readFile(package), checked);
    if (meddling == QLatin1String("moved aside"))
        QCOMPARE(testsupport::readFile(aside), checked);
    QVERIFY2(output.lines().contains(QStringLiteral("CInstallationPackageHandler: the package %1 changed while Windows "
                                                    "Installer used it; the package it used is put back at that name.")
                                         .arg(package)),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
}

void tst_PackageHandlerStandIn::changedBytesAreRefused_data()
{
    QTest::addColumn<QString>("change"); // another build, a byte added, the same bytes again
    QTest::addColumn<bool>("refused");
    QTest::newRow("another build of the same product and version") << QStringLiteral("another build") << true;
    QTest::newRow("a byte added") << QStringLiteral("a byte added") << true;
    QTest::newRow("the same bytes written again") << QStringLiteral("the same bytes") << false;
}

void tst_PackageHandlerStandIn::changedBytesAreRefused()
{
    QFETCH(QString, change);
    QFETCH(bool, refused);
    const QString package = build({}, QStringLiteral("sample.msi"));
    msitest::PackageSpec otherBuild;
    otherBuild.appText = "another build of app 1.0.0\n";
    const QString other = build(otherBuild, QStringLiteral("other.msi"));
    QVERIFY(!package.isEmpty() && !other.isEmpty());
    const QByteArray checked = testsupport::readFile(package);
    const QByteArray digest = digestOfFile(package);
    QVERIFY(!digest.isEmpty());
    // The file is written to in place after its check: it is the same file,
    // under the same name.
    if (change == QLatin1String("another build"))
        writeInPlace(package, testsupport::readFile(other));
    else if (change == QLatin1String("a byte added"))
        writeInPlace(package, "x", true);
    else
        writeInPlace(package, checked);
    const QByteArray changed = testsupport::readFile(package);

    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    QSignalSpy resets(m_receiver.get(), &Receiver::progressReset);
    m_handler->ExpectPackage(kProductV1, QStringLiteral("1.0.0"), {nullptr, digest});
    install(package);
    QTRY_COMPARE(finished.count() + failed.count(), 1);
    QString cause;
    if (!refused) {
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_handler->TakePackageRefusal(&cause), 0u);
        QCOMPARE(readText(folder() + QStringLiteral("app.txt")), QStringLiteral("app 1.0.0\n"));
        return;
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toUInt(), uint(platform::ERROR_INSTALL_PACKAGE_INVALID));
    QCOMPARE(m_handler->TakePackageRefusal(&cause), uint(platform::ERROR_INSTALL_PACKAGE_INVALID));
    QCOMPARE(cause, QStringLiteral("The package %1 changed since it was checked: its bytes are not the ones that were "
                                   "checked; nothing of it was installed.")
                        .arg(package));
    // Windows Installer never saw it, and the file is left as it was found.
    QCOMPARE(resets.count(), 0);
    QVERIFY(!QFileInfo::exists(folder()));
    QList<installedProductInfo_t> products;
    QVERIFY(!m_handler->GetInstalledProduct(kUpgrade, products));
    QCOMPARE(testsupport::readFile(package), changed);
}

void tst_PackageHandlerStandIn::repairTakesTheCheckedPackage_data()
{
    QTest::addColumn<QString>("atName"); // what the package's name holds at the repair
    QTest::addColumn<uint>("code");      // the repair's result
    QTest::addColumn<QString>("handed"); // the package Windows Installer was handed, "" for none
    QTest::newRow("the package that was checked") << QStringLiteral("checked") << 0u << QStringLiteral("sample.msi");
    QTest::newRow("another build written in place")
        << QStringLiteral("another build") << uint(platform::ERROR_INSTALL_PACKAGE_INVALID) << QString();
    QTest::newRow("nothing: Windows Installer's own copy") << QStringLiteral("nothing") << 0u << QString();
    QTest::newRow("another version of the product: Windows Installer's own copy")
        << QStringLiteral("another version") << 0u << QString();
}

void tst_PackageHandlerStandIn::repairTakesTheCheckedPackage()
{
    QFETCH(QString, atName);
    QFETCH(uint, code);
    QFETCH(QString, handed);
    const QString package = build({}, QStringLiteral("sample.msi"));
    msitest::PackageSpec otherSpec;
    otherSpec.appText = "another build of app 1.0.0\n";
    if (atName == QLatin1String("another version")) {
        otherSpec.version = QStringLiteral("1.1.0");
        otherSpec.appText = "app 1.1.0\n";
    }
    const QString other = build(otherSpec, QStringLiteral("other.msi"));
    QVERIFY(!package.isEmpty() && !other.isEmpty());
    const QByteArray checked = testsupport::readFile(package);
    const QByteArray digest = digestOfFile(package);
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    m_handler->ExpectPackage(kProductV1, QStringLiteral("1.0.0"), {nullptr, digest});
    install(package);
    QTRY_COMPARE(finished.count(), 1);

    // A file of the product goes; so does Windows Installer's own copy of
    // the package, where the repair is to take the configuration's.
    const QString cachedCopy = m_root->filePath(QStringLiteral("drive/Windows/Installer/%1.msi").arg(kProductV1));
    QCOMPARE(testsupport::readFile(cachedCopy), checked);
    QVERIFY(QFile::remove(folder() + QStringLiteral("app.txt")));
    const bool ownCopyServes = atName == QLatin1String("nothing") || atName == QLatin1String("another version");
    if (!ownCopyServes)
        QVERIFY(QFile::remove(cachedCopy));
    QString version = QStringLiteral("1.0.0");
    if (atName == QLatin1String("another build")) {
        writeInPlace(package, testsupport::readFile(other));
    } else if (atName == QLatin1String("nothing")) {
        QVERIFY(QFile::remove(package));
    } else if (atName == QLatin1String("another version")) {
        // The configuration names the version at its name, not the one
        // installed.
        moveOver(other, package);
        version = QStringLiteral("1.1.0");
    }
    const QByteArray before = QFileInfo::exists(package) ? testsupport::readFile(package) : QByteArray();

    MeddlingInstaller watching(platform::windowsInstaller(), MeddlingInstaller::WhileInstalled, [] {});
    platform::setWindowsInstaller(&watching);
    auto restore = qScopeGuard([] { platform::setWindowsInstaller(nullptr); });
    const QByteArray expected = atName == QLatin1String("another version") ? QByteArray() : digest;
    m_handler->ExpectRepairPackage(package, kProductV1, version, {nullptr, expected});
    QVERIFY(m_handler->RepairPackage(kProductV1, QString(), QString(), QString(), QString(), QString()));
    QTRY_COMPARE(finished.count() + failed.count(), 2);
    QCOMPARE(watching.handedName, handed.isEmpty() ? QString() : m_packages->filePath(handed));
    QString cause;
    if (code != 0) {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toUInt(), code);
        QCOMPARE(m_handler->TakePackageRefusal(&cause), code);
        QCOMPARE(cause, QStringLiteral("The package %1 changed since it was checked: its bytes are not the ones "
                                       "that were checked; nothing was repaired from it.")
                            .arg(package));
        // Nothing was repaired, nor cached, from it.
        QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("app.txt")));
        QVERIFY(!QFileInfo::exists(cachedCopy));
        QCOMPARE(testsupport::readFile(package), before);
        return;
    }
    QCOMPARE(finished.count(), 2);
    QCOMPARE(m_handler->TakePackageRefusal(&cause), 0u);
    // Repaired from what was checked, which Windows Installer keeps again.
    QCOMPARE(readText(folder() + QStringLiteral("app.txt")), QStringLiteral("app 1.0.0\n"));
    QCOMPARE(testsupport::readFile(cachedCopy), checked);
    QCOMPARE(testsupport::readFile(package), before);
}

void tst_PackageHandlerStandIn::transformIsTheCheckedCopy_data()
{
    QTest::addColumn<int>("when");         // MeddlingInstaller::When
    QTest::addColumn<QString>("meddling"); // none, replaced, written
    QTest::addColumn<bool>("refused");
    QTest::newRow("as it was unpacked") << int(MeddlingInstaller::AfterTheCheck) << QStringLiteral("none") << false;
    QTest::newRow("written in place after the check")
        << int(MeddlingInstaller::AfterTheCheck) << QStringLiteral("written") << true;
    QTest::newRow("replaced while it is installed")
        << int(MeddlingInstaller::WhileInstalled) << QStringLiteral("replaced") << false;
    QTest::newRow("written in place while it is installed")
        << int(MeddlingInstaller::WhileInstalled) << QStringLiteral("written") << false;
}

void tst_PackageHandlerStandIn::transformIsTheCheckedCopy()
{
    QFETCH(int, when);
    QFETCH(QString, meddling);
    QFETCH(bool, refused);
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    const QString transform = m_packages->filePath(QStringLiteral("1031.mst"));
    const QByteArray unpacked = "the transform as it was unpacked";
    QVERIFY(testsupport::writeFile(transform, unpacked));
    const QByteArray digest = digestOfFile(transform);
    QVERIFY(!digest.isEmpty());
    const QString other = m_packages->filePath(QStringLiteral("other.mst"));
    QVERIFY(testsupport::writeFile(other, "another transform"));

    MeddlingInstaller meddlingInstaller(platform::windowsInstaller(), MeddlingInstaller::When(when), [&] {
        if (meddling == QLatin1String("written"))
            writeInPlace(transform, "other bytes of the transform");
        else if (meddling == QLatin1String("replaced"))
            moveOver(other, transform);
    });
    // What the transform the install is handed holds as it is handed.
    std::optional<QByteArray> handed;
    meddlingInstaller.handed = [&](const QString &commandLine) {
        const QRegularExpressionMatch named =
            QRegularExpression(QStringLiteral(" Transforms=\"([^\"]*)\"")).match(commandLine);
        QFile file(named.captured(1));
        handed = named.hasMatch() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    platform::setWindowsInstaller(&meddlingInstaller);
    auto restore = qScopeGuard([] { platform::setWindowsInstaller(nullptr); });
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    checkedPackage_t checked;
    checked.transform = transform;
    checked.transformDigest = digest;
    m_handler->ExpectPackage(kProductV1, QStringLiteral("1.0.0"), checked);
    QVERIFY(m_handler->InstallPackage(package, QString(), m_packages->path() + QLatin1Char('/'),
                                      m_packages->filePath(QStringLiteral("setup")), QString(), transform, QString()));
    QTRY_COMPARE(finished.count() + failed.count(), 1);
    QVERIFY(meddlingInstaller.meddled);
    QString cause;
    if (refused) {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toUInt(), uint(platform::ERROR_INSTALL_TRANSFORM_FAILURE));
        QCOMPARE(m_handler->TakePackageRefusal(&cause), uint(platform::ERROR_INSTALL_TRANSFORM_FAILURE));
        QCOMPARE(cause, QStringLiteral("The transform %1 changed since it was checked: its bytes are not the ones that "
                                       "were checked; nothing of the package %2 was installed.")
                            .arg(transform, package));
        QVERIFY(!handed);
        QVERIFY(!QFileInfo::exists(folder()));
        return;
    }
    // Handed the bytes that were unpacked, whatever stands at the name.
    QVERIFY(handed);
    QCOMPARE(*handed, unpacked);
    QCOMPARE(m_handler->TakePackageRefusal(&cause), 0u);
}

void tst_PackageHandlerStandIn::cabinetsAreTheCheckedCopies_data()
{
    QTest::addColumn<bool>("repair");       // a repair of the product the package installed, or its install
    QTest::addColumn<QString>("recorded");  // what the checks recorded: the package's and the cabinet's digests,
                                            // the package's alone, or neither
    QTest::addColumn<QString>("meddling");  // none, written after the unpack, replaced once handed over
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("what");      // what the refusal says is wrong with the cabinet
    const QString changed =
        QStringLiteral("changed since it was checked: its bytes are not the ones that were checked");
    const QString unchecked = QStringLiteral("was not checked: this run did not unpack it beside the package");
    QTest::newRow("install, as it was unpacked") << false << QStringLiteral("both") << QStringLiteral("none") << 0u
                                                 << QString();
    QTest::newRow("install, written after the unpack")
        << false << QStringLiteral("both") << QStringLiteral("written") << uint(platform::ERROR_INSTALL_PACKAGE_INVALID)
        << changed;
    QTest::newRow("install, replaced once handed over")
        << false << QStringLiteral("both") << QStringLiteral("replaced") << 0u << QString();
    QTest::newRow("install, no digest of it beside the package's")
        << false << QStringLiteral("package") << QStringLiteral("none")
        << uint(platform::ERROR_INSTALL_PACKAGE_INVALID) << unchecked;
    QTest::newRow("install, no digests: as it stands when handed over")
        << false << QStringLiteral("neither") << QStringLiteral("replaced") << 0u << QString();
    QTest::newRow("repair, as it was unpacked") << true << QStringLiteral("both") << QStringLiteral("none") << 0u
                                                << QString();
    QTest::newRow("repair, written after the unpack")
        << true << QStringLiteral("both") << QStringLiteral("written") << uint(platform::ERROR_INSTALL_PACKAGE_INVALID)
        << changed;
    QTest::newRow("repair, no digest of it beside the package's")
        << true << QStringLiteral("package") << QStringLiteral("none") << uint(platform::ERROR_INSTALL_PACKAGE_INVALID)
        << unchecked;
}

void tst_PackageHandlerStandIn::cabinetsAreTheCheckedCopies()
{
    QFETCH(bool, repair);
    QFETCH(QString, recorded);
    QFETCH(QString, meddling);
    QFETCH(uint, code);
    QFETCH(QString, what);
    msitest::PackageSpec spec;
    spec.externalCabinet = QStringLiteral("sample1.cab");
    const QString package = build(spec, QStringLiteral("sample.msi"));
    // Another build of the product: its cabinet is what comes to the name.
    QString error;
    const QString otherCabinet = msitest::buildAnotherBuildsCabinet(m_packages->filePath(QStringLiteral("other")),
                                                                    spec, QStringLiteral("sample.msi"), &error);
    QVERIFY2(!otherCabinet.isEmpty(), qPrintable(error));
    QVERIFY(!package.isEmpty());
    const QString cabinet = m_packages->filePath(QStringLiteral("sample1.cab"));
    const QByteArray otherBytes = testsupport::readFile(otherCabinet);
    QVERIFY(!otherBytes.isEmpty() && testsupport::readFile(cabinet) != otherBytes);
    // What the unpack recorded.
    checkedPackage_t checked;
    if (recorded != QLatin1String("neither"))
        checked.digest = digestOfFile(package);
    if (recorded == QLatin1String("both"))
        checked.cabinets.insert(QStringLiteral("sample1.cab"), digestOfFile(cabinet));

    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    const QString app = folder() + QStringLiteral("app.txt");
    const QString cachedCopy = m_root->filePath(QStringLiteral("drive/Windows/Installer/%1.msi").arg(kProductV1));
    if (repair) {
        // Installed by its name, unchecked; then a file of it goes, and so
        // does Windows Installer's own copy: the repair takes the package.
        install(package);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(readText(app), QStringLiteral("app 1.0.0\n"));
        QVERIFY(QFile::remove(app) && QFile::remove(cachedCopy));
    }
    const auto meddle = [&] {
        if (meddling == QLatin1String("written"))
            writeInPlace(cabinet, otherBytes);
        else if (meddling == QLatin1String("replaced"))
            moveOver(otherCabinet, cabinet);
    };
    MeddlingInstaller meddlingInstaller(platform::windowsInstaller(), MeddlingInstaller::WhileInstalled, meddle);
    if (meddling == QLatin1String("written"))
        meddle();
    platform::setWindowsInstaller(&meddlingInstaller);
    auto restore = qScopeGuard([] { platform::setWindowsInstaller(nullptr); });
    QSignalSpy resets(m_receiver.get(), &Receiver::progressReset);
    if (repair) {
        m_handler->ExpectRepairPackage(package, kProductV1, QStringLiteral("1.0.0"), checked);
        QVERIFY(m_handler->RepairPackage(kProductV1, QString(), QString(), QString(), QString(), QString()));
    } else {
        m_handler->ExpectPackage(kProductV1, QStringLiteral("1.0.0"), checked);
        install(package);
    }
    const int calls = repair ? 2 : 1;
    QTRY_COMPARE(finished.count() + failed.count(), calls);
    QString cause;
    if (code != 0) {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toUInt(), code);
        QCOMPARE(m_handler->TakePackageRefusal(&cause), code);
        QCOMPARE(cause, QStringLiteral("The cabinet %1 of the package %2 %3; %4.")
                            .arg(cabinet, package, what,
                                 repair ? QStringLiteral("nothing was repaired from it")
                                        : QStringLiteral("nothing of it was installed")));
        // Windows Installer never saw the package: nothing laid out, and
        // no copy of it kept.
        QCOMPARE(resets.count(), 0);
        QVERIFY(!QFileInfo::exists(app));
        QVERIFY(!QFileInfo::exists(cachedCopy));
        QList<installedProductInfo_t> products;
        QCOMPARE(m_handler->GetInstalledProduct(kUpgrade, products), repair);
        QTRY_COMPARE(sealedCopiesOpen(), 0);
        return;
    }
    QCOMPARE(finished.count(), calls);
    QCOMPARE(m_handler->TakePackageRefusal(&cause), 0u);
    // The cabinet's bytes as they were checked (or handed over), whatever
    // came at its name after.
    QCOMPARE(readText(app), QStringLiteral("app 1.0.0\n"));
    if (meddling == QLatin1String("replaced"))
        QVERIFY(meddlingInstaller.meddled);
    // The copies go with the package.
    QTRY_COMPARE(sealedCopiesOpen(), 0);
}

QTEST_GUILESS_MAIN(tst_PackageHandlerStandIn)
#include "tst_packagehandlerstandin.moc"
