/*
 * Runs each benchmark program once with tiny arguments and checks only that it finishes and prints
 * its table, not the figures in it. runsToItsTable_data gives one row per program: its path from a
 * build-time macro, its arguments and the exact labels of the table lines it must print.
 * runsToItsTable starts the program with a temporary HOME and without INSTALLER_SYSROOT, so a
 * default system root would land in that temporary folder. It then checks the exit, each label and
 * that no such root was made.
 */
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Runs the payload and install benchmarks in their smallest form, as a
// person runs them from a shell: each must reach its end and print every
// row of its table with a figure. Their figures are not judged.
class tst_Benchmarks : public QObject
{
    Q_OBJECT

private slots:
    void runsToItsTable_data();
    void runsToItsTable();
};

void tst_Benchmarks::runsToItsTable_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("rows");

    // Forty files, 1 MB and one run keep the payload benchmark short. Only the makepayload
    // configuration row is listed, fixed at entry 0; the 7zz archive's row is left out because its
    // entry number depends on how 7zz orders the files.
    QTest::newRow("payload") << QStringLiteral(BENCH_PAYLOAD_PROGRAM)
                             << QStringList{QStringLiteral("--files"), QStringLiteral("40"),
                                            QStringLiteral("--megabytes"), QStringLiteral("1"),
                                            QStringLiteral("--runs"), QStringLiteral("1")}
                             << QStringList{QStringLiteral("7zz x, 7-Zip's archive"),
                                            QStringLiteral("UnpackAll, the same archive as payload"),
                                            QStringLiteral("  ratio UnpackAll / 7zz x"),
                                            QStringLiteral("UnpackAll, payload made by makepayload"),
                                            QStringLiteral("start-up configuration read, makepayload (entry 0)"),
                                            QStringLiteral("peak resident memory of a process running UnpackAll, KB"),
                                            QStringLiteral("  size of the installer file, KB")};
    // The install benchmark gets ten package files, thirty small files of 1 KiB and one run. Each
    // label must match character for character, leading spaces included.
    QTest::newRow("install") << QStringLiteral(BENCH_INSTALL_PROGRAM)
                             << QStringList{QStringLiteral("--files"), QStringLiteral("10"),
                                            QStringLiteral("--megabytes"), QStringLiteral("1"),
                                            QStringLiteral("--small-files"), QStringLiteral("30"),
                                            QStringLiteral("--small-kib"), QStringLiteral("1"),
                                            QStringLiteral("--runs"), QStringLiteral("1")}
                             << QStringList{QStringLiteral("7zz x of the 7zz archive + msiextract of its packages"),
                                            QStringLiteral("silent install, payload made by 7zz"),
                                            QStringLiteral("silent install, payload made by makepayload"),
                                            QStringLiteral("msiextract of the packages in an unpacked folder"),
                                            QStringLiteral("silent install from the unpacked folder"),
                                            QStringLiteral("  ratio install / msiextract"),
                                            QStringLiteral("small files: 7zz x + msiextract"),
                                            QStringLiteral("small files: silent install, payload made by 7zz"),
                                            QStringLiteral("small files: silent removal (/X /S=1)"),
                                            QStringLiteral("small files: rm -rf of the suite's folder"),
                                            QStringLiteral("main package alone: install, us per file"),
                                            QStringLiteral("main package alone: repair, us per file"),
                                            QStringLiteral("main package alone: repair of every file, us per file"),
                                            QStringLiteral("main package alone: removal, us per file")};
}

void tst_Benchmarks::runsToItsTable()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, rows);

    // Started as from a person's shell: no system root named, so that the
    // default one would be made in the home folder.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("INSTALLER_SYSROOT"));
    // With HOME pointing at the temporary folder, a default root would be made where the final
    // check looks, and the real home folder stays untouched.
    environment.insert(QStringLiteral("HOME"), home.path());
    QProcess bench;
    bench.setProcessEnvironment(environment);
    bench.start(program, arguments);
    // No time limit is set. If the program cannot start at all, waitForFinished returns false and
    // the error string gives the reason.
    QVERIFY2(bench.waitForFinished(-1), qPrintable(bench.errorString()));
    const QString output = QString::fromLocal8Bit(bench.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(bench.readAllStandardError());
    // On a crash or nonzero exit, the message shows stdout and stderr together, so a qFatal from
    // the benchmark can be seen.
    QVERIFY2(bench.exitStatus() == QProcess::NormalExit && bench.exitCode() == 0, qPrintable(output + errors));
    for (const QString &row : rows) {
        // The label is escaped, so "/", "(" and "+" count literally, and the match is anchored to
        // one whole line. For example, "  ratio UnpackAll / 7zz x" followed by spaces and "0.87"
        // matches. A figure of -1, as the peak memory reads when /proc cannot be read, fails
        // because it must start with a digit.
        const QRegularExpression line(QStringLiteral("^%1 +[0-9][0-9.]*$").arg(QRegularExpression::escape(row)),
                                      QRegularExpression::MultilineOption);
        QVERIFY2(line.match(output).hasMatch(), qPrintable(row + QStringLiteral(" missing in:\n") + output));
    }
    // The person's default system root is left alone: not even made.
    const QString defaultRoot = home.filePath(QStringLiteral(".local/share/installer-sysroot"));
    QVERIFY2(!QFileInfo::exists(defaultRoot), qPrintable(defaultRoot));
}

// This builds a main around a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(tst_Benchmarks)
#include "tst_benchmarks.moc"
