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

    // Without a payload there is no configuration: initialisation fails.
    QTest::newRow("no arguments") << QStringList() << 1;
    QTest::newRow("trace on") << QStringList{QStringLiteral("/TEST")} << 1;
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
}

QTEST_GUILESS_MAIN(tst_ProgramStart)
#include "tst_programstart.moc"
