#include "testsupport.h"

#include <QProcess>
#include <QtTest>

// Starts the built program the way a user does, against its own system root.
class tst_ProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void startsAndEndsOnItsOwn_data();
    void startsAndEndsOnItsOwn();
};

void tst_ProgramStart::startsAndEndsOnItsOwn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line"); // of the debug output

    // Without a payload there is no configuration: initialisation fails. A
    // fully silent run shows no message; it writes it and ends, also on a
    // machine without any display.
    const QString initFailed =
        QStringLiteral("CInstallerMainWindow: Initialising failed: Unable to proceed with the Installer execution.\n");
    QTest::newRow("silent") << QStringList{QStringLiteral("/S=1")} << true << 1 << initFailed;
    QTest::newRow("silent, trace on") << QStringList{QStringLiteral("/S=1"), QStringLiteral("/TEST")} << true << 1
                                      << initFailed;
    QTest::newRow("silent, no display") << QStringList{QStringLiteral("/S=1")} << false << 1 << initFailed;
    QTest::newRow("silent by its long key and another switch character, no display")
        << QStringList{QStringLiteral("/S=PF"), QStringLiteral("-SILENT=1")} << false << 1 << initFailed;
    // The web-update check alone shows no window either: without a
    // configuration that enables the web update, no check takes place.
    const QString noCheck =
        QStringLiteral("CInstallationController::InitCommand() the check cannot take place: the web update is disabled");
    QTest::newRow("web-update check") << QStringList{QStringLiteral("/CHECK_WU")} << true << 2 << noCheck;
    QTest::newRow("web-update check, no display") << QStringList{QStringLiteral("/CHECK_WU")} << false << 2 << noCheck;
}

void tst_ProgramStart::startsAndEndsOnItsOwn()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    testsupport::TempSystemRoot root;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("INSTALLER_SYSROOT"), root.path());
    if (display) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(INSTALLER_PROGRAM), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QTEST(process.exitCode(), "exitCode");
    QFETCH(QString, line);
    const QString output = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(output.contains(line), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_ProgramStart)
#include "tst_programstart.moc"
