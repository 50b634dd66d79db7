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
    QTest::addColumn<int>("exitCode");

    // Without a payload there is no configuration: initialisation fails. A
    // fully silent run shows no message; it writes it and ends.
    QTest::newRow("silent") << QStringList{QStringLiteral("/S=1")} << 1;
    QTest::newRow("silent, trace on") << QStringList{QStringLiteral("/S=1"), QStringLiteral("/TEST")} << 1;
}

void tst_ProgramStart::startsAndEndsOnItsOwn()
{
    QFETCH(QStringList, arguments);
    testsupport::TempSystemRoot root;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("INSTALLER_SYSROOT"), root.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(INSTALLER_PROGRAM), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QTEST(process.exitCode(), "exitCode");
    const QString output = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(output.contains(QLatin1String("CInstallerMainWindow: Initialising failed: Unable to proceed with the "
                                           "Installer execution.\n")),
             qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_ProgramStart)
#include "tst_programstart.moc"
