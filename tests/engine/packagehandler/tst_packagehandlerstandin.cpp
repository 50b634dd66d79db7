#include "engine/installationpackagehandler.h"

#include "platform/msi/windowsinstaller.h"

#include "msitestpackage.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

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

private:
    QString build(const msitest::PackageSpec &spec, const QString &fileName);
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
    msitest::PackageSpec spec2;
    spec2.productCode = kProductV2;
    spec2.version = QStringLiteral("2.0.0");
    spec2.appText = "app 2.0.0\n";
    const QString v2 = build(spec2, QStringLiteral("v2.msi"));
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

QTEST_GUILESS_MAIN(tst_PackageHandlerStandIn)
#include "tst_packagehandlerstandin.moc"
