#include "engine/installationpackagehandler.h"

#include "platform/errors.h"
#include "platform/msi/windowsinstaller.h"

#include "forwardinginstaller.h"
#include "msitestpackage.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <memory>
#include <utility>

#include <cstdio>

// The package handler driving the Windows Installer stand-in with real
// packages made by wixl.

namespace {

const QString kProductV1 = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString kProductV2 = QStringLiteral("{22222222-2222-3333-4444-555555555555}");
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
    void fileSwappedAfterTheCheckIsNotInstalled_data();
    void fileSwappedAfterTheCheckIsNotInstalled();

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
    QTest::addColumn<QString>("productCode");
    QTest::addColumn<QString>("version");
    QTest::newRow("as the package has them") << kProductV1 << QStringLiteral("1.0.0");
    QTest::newRow("code in lower case, version short") << kProductV1.toLower() << QStringLiteral("1.0");
    QTest::newRow("no version configured") << kProductV1 << QString();
}

void tst_PackageHandlerStandIn::expectedPackageIsInstalled()
{
    QFETCH(QString, productCode);
    QFETCH(QString, version);
    const QString package = build({}, QStringLiteral("sample.msi"));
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
    QCOMPARE(platform::windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("InstallSource"), &source), 0L);
    QCOMPARE(platform::windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("PackageName"), &name), 0L);
    QCOMPARE(source, QFileInfo(package).absolutePath() + QLatin1Char('/'));
    QCOMPARE(name, QStringLiteral("sample.msi"));
}

void tst_PackageHandlerStandIn::otherFileIsRefused_data()
{
    QTest::addColumn<QString>("at");         // what stands at the package's name: v2, v1.1, text, none
    QTest::addColumn<QString>("language");   // the catalogue of the run: eng, ger, ara
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("cause");      // @ the package's file

    QTest::newRow("another product")
        << QStringLiteral("v2") << QStringLiteral("eng") << 1620u
        << QStringLiteral("The package @ is %1 2.0.0, not the %2 1.0.0 the configuration names; nothing of it was "
                          "installed.")
               .arg(kProductV2, kProductV1);
    QTest::newRow("another version of the product")
        << QStringLiteral("v1.1") << QStringLiteral("eng") << 1620u
        << QStringLiteral("The package @ is %1 1.1.0, not the %1 1.0.0 the configuration names; nothing of it was "
                          "installed.")
               .arg(kProductV1);
    QTest::newRow("no package at all")
        << QStringLiteral("text") << QStringLiteral("eng") << 1620u
        << QStringLiteral("The package @ is not a Windows Installer package of the configuration's %1 1.0.0 (error "
                          "1619); nothing of it was installed.")
               .arg(kProductV1);
    QTest::newRow("nothing there")
        << QStringLiteral("none") << QStringLiteral("eng") << 1619u
        << QStringLiteral("The package @ cannot be opened (No such file or directory); nothing of it was installed.");
    // In the run's language, but for the system's own error text.
    QTest::newRow("another version of the product, German")
        << QStringLiteral("v1.1") << QStringLiteral("ger") << 1620u
        << QStringLiteral("Das Paket @ ist %1 1.1.0, nicht das in der Konfiguration genannte %1 1.0.0; nichts davon "
                          "wurde installiert.")
               .arg(kProductV1);
    QTest::newRow("no package at all, German")
        << QStringLiteral("text") << QStringLiteral("ger") << 1620u
        << QStringLiteral("Das Paket @ ist kein Windows-Installer-Paket des in der Konfiguration genannten %1 1.0.0 "
                          "(Fehler 1619); nichts davon wurde installiert.")
               .arg(kProductV1);
    QTest::newRow("nothing there, German")
        << QStringLiteral("none") << QStringLiteral("ger") << 1619u
        << QStringLiteral("Das Paket @ kann nicht geöffnet werden (No such file or directory); nichts davon wurde "
                          "installiert.");
    QTest::newRow("another version of the product, Arabic")
        << QStringLiteral("v1.1") << QStringLiteral("ara") << 1620u
        << QStringLiteral("الحزمة @ هي %1 1.1.0، وليست %1 1.0.0 الذي يذكره التكوين؛ لم يتم تثبيت أي شيء منها.")
               .arg(kProductV1);
    QTest::newRow("nothing there, Arabic")
        << QStringLiteral("none") << QStringLiteral("ara") << 1619u
        << QStringLiteral("الحزمة @ لا يمكن فتحها (No such file or directory)؛ لم يتم تثبيت أي شيء منها.");
}

void tst_PackageHandlerStandIn::otherFileIsRefused()
{
    QFETCH(QString, at);
    QFETCH(QString, language);
    QFETCH(uint, code);
    QFETCH(QString, cause);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(TEST_CATALOGUE_DIR "/installer_2_5_%1.qm").arg(language)));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const auto english = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    const QString package = m_packages->filePath(QStringLiteral("sample.msi"));
    msitest::PackageSpec spec;
    if (at == QLatin1String("v2")) {
        spec.productCode = kProductV2;
        spec.version = QStringLiteral("2.0.0");
    } else if (at == QLatin1String("v1.1")) {
        spec.version = QStringLiteral("1.1.0");
    }
    if (at == QLatin1String("text"))
        QVERIFY(testsupport::writeFile(package, "not a package"));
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
    QCOMPARE(refusal, cause.replace(QLatin1Char('@'), package));
    // Taken once.
    QCOMPARE(m_handler->TakePackageRefusal(&refusal), 0u);
    // Windows Installer never saw it.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFileInfo::exists(folder()));
    QList<installedProductInfo_t> products;
    QVERIFY(!m_handler->GetInstalledProduct(kUpgrade, products));

    // What was expected holds for that install alone: the next one, given
    // nothing to expect, hands its package over as it is named.
    if (at == QLatin1String("v2") || at == QLatin1String("v1.1")) {
        install(package);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(m_handler->GetInstalledProduct(kUpgrade, products));
    }
}

namespace {

// The stand-in, but once a package's ProductVersion has been read (the
// last look of the handler's check), another file takes the package's
// name: moved over it, or with the checked one moved aside.
class SwappingInstaller : public testsupport::ForwardingInstaller
{
public:
    SwappingInstaller(platform::WindowsInstaller *real, QString name, QString other, QString aside)
        : ForwardingInstaller(real), m_name(std::move(name)), m_other(std::move(other)), m_aside(std::move(aside))
    {
    }
    long MsiInstallProduct(const QString &package, const QString &commandLine) override
    {
        installed = package;
        return ForwardingInstaller::MsiInstallProduct(package, commandLine);
    }
    long MsiGetProductProperty(const QString &package, const QString &property, QString *value) override
    {
        const long result = ForwardingInstaller::MsiGetProductProperty(package, property, value);
        if (property == QLatin1String("ProductVersion") && !swapped.exchange(true)) {
            if (!m_aside.isEmpty() && !QFile::rename(m_name, m_aside))
                qWarning("cannot move %s aside", qPrintable(m_name));
            if (::rename(QFile::encodeName(m_other).constData(), QFile::encodeName(m_name).constData()) != 0)
                qWarning("cannot move %s over %s", qPrintable(m_other), qPrintable(m_name));
        }
        return result;
    }

    std::atomic<bool> swapped{false};
    QString installed; // the package as Windows Installer was handed it

private:
    QString m_name;
    QString m_other;
    QString m_aside;
};

} // namespace

void tst_PackageHandlerStandIn::fileSwappedAfterTheCheckIsNotInstalled_data()
{
    QTest::addColumn<bool>("movedAside");
    QTest::newRow("the checked file replaced") << false;
    QTest::newRow("the checked file moved aside") << true;
}

void tst_PackageHandlerStandIn::fileSwappedAfterTheCheckIsNotInstalled()
{
    QFETCH(bool, movedAside);
    const QString package = build({}, QStringLiteral("sample.msi"));
    const QString other = buildVersion2(QStringLiteral("other.msi"));
    QVERIFY(!package.isEmpty() && !other.isEmpty());
    const QString aside = movedAside ? m_packages->filePath(QStringLiteral("aside.msi")) : QString();

    // The handler's worker is idle: the service is swapped before the
    // request reaches it.
    SwappingInstaller swapping(platform::windowsInstaller(), package, other, aside);
    platform::setWindowsInstaller(&swapping);
    auto restore = qScopeGuard([] { platform::setWindowsInstaller(nullptr); });
    QSignalSpy finished(m_receiver.get(), &Receiver::finish);
    QSignalSpy failed(m_receiver.get(), &Receiver::operationFailed);
    m_handler->ExpectPackage(kProductV1, QStringLiteral("1.0.0"));
    install(package);
    QTRY_COMPARE(finished.count() + failed.count(), 1);
    QVERIFY(swapping.swapped);
    // Windows Installer was handed the checked file itself, not its name.
    QVERIFY2(swapping.installed != package, qPrintable(swapping.installed));

    // Windows Installer's record of a failure, before another call clears it.
    QString record;
    const long recorded = platform::windowsInstaller()->MsiGetLastErrorRecord(&record);
    // The file put there is never installed.
    QString version;
    QCOMPARE(platform::windowsInstaller()->MsiGetProductInfo(kProductV2, QStringLiteral("VersionString"), &version),
             long(platform::ERROR_UNKNOWN_PRODUCT));
    if (movedAside) {
        // The checked package is installed, from where it lies now.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(readText(folder() + QStringLiteral("app.txt")), QStringLiteral("app 1.0.0\n"));
        QString name;
        QCOMPARE(platform::windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("PackageName"), &name), 0L);
        QCOMPARE(name, QStringLiteral("aside.msi"));
    } else {
        // The checked package has no name any more: nothing is installed,
        // and Windows Installer's record says why.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toUInt(), uint(platform::ERROR_INSTALL_PACKAGE_OPEN_FAILED));
        QCOMPARE(recorded, long(platform::ERROR_INSTALL_PACKAGE_OPEN_FAILED));
        QCOMPARE(record, QStringLiteral("The package cannot be installed: %1 was replaced or removed after it was "
                                        "handed over.")
                             .arg(package));
        QVERIFY(!QFileInfo::exists(folder()));
        QCOMPARE(platform::windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
                 long(platform::ERROR_UNKNOWN_PRODUCT));
    }
}

QTEST_GUILESS_MAIN(tst_PackageHandlerStandIn)
#include "tst_packagehandlerstandin.moc"
