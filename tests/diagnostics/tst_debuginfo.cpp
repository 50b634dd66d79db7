// The diagnostics logger: registration and its settings file, level masks,
// the line format, the log file and its failures.

#include "diagnostics/debuginfo.h"

#include "platform/session/session.h"
#include "platform/system/diskspace.h"
#include "platform/system/system.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString confPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/debug_conf.txt");
}

QString logPath()
{
    QString temp = platform::system()->GetTempPath();
    if (temp.endsWith(QLatin1Char('/')))
        temp.chop(1);
    return temp + QStringLiteral("/debug_log.txt");
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeConf(const QByteArray &text)
{
    QFile file(confPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The logged lines among the debug output, without their quotes.
QStringList loggedLines(const platform::DebugOutputCapture &capture)
{
    QStringList lines;
    const QStringList all = capture.lines();
    for (const QString &line : all) {
        if (line.startsWith(QStringLiteral("\"[")))
            lines.append(line.mid(1, line.size() - 2));
    }
    return lines;
}

void logInfo(int id, int level = CDebugInfo::LevelInfo)
{
    CDebugInfo::Log(id, level, 12, QStringLiteral("file.cpp"), QStringLiteral("message"), QStringLiteral("Cls::fn"));
}

} // namespace

class tst_DebugInfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void silentWithoutPlugins();
    void lineFormatAndLevels_data();
    void lineFormatAndLevels();
    void firstRegistrationCreatesSettings();
    void registeringTwiceGivesTheFirstId();
    void masksFromTheSettingsFile();
    void fileLogSwitch_data();
    void fileLogSwitch();
    void switchWrittenBackAndLogFileStartsAnew();
    void unwritableTempFolder();
    void logFileIsNeverWrittenThroughALink_data();
    void logFileIsNeverWrittenThroughALink();
    void failedWriteStopsFileLogging_data();
    void failedWriteStopsFileLogging();
    void registeringWhileLogging();

private:
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_DebugInfo::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    QFile::remove(confPath());
    CDebugInfo::ResetForTesting();
}

void tst_DebugInfo::cleanup()
{
    CDebugInfo::ResetForTesting();
    QFile::remove(confPath());
    m_root.reset();
}

void tst_DebugInfo::silentWithoutPlugins()
{
    platform::DebugOutputCapture capture;
    logInfo(0);
    CDebugInfo::LogBegin(0, 1, QStringLiteral("f"), QStringLiteral("g"));
    CDebugInfo::LogEnd(-1, 1, QStringLiteral("f"), QStringLiteral("g"));
    QVERIFY(capture.texts().isEmpty());
    QVERIFY(!QFileInfo::exists(confPath()));
    QVERIFY(!QFileInfo::exists(logPath()));
    QCOMPARE(CDebugInfo::GetPluginName(0), QStringLiteral("UnknownPlugin"));
}

void tst_DebugInfo::lineFormatAndLevels_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("word"); // empty: nothing printed

    QTest::newRow("info") << 7 << 1 << 0 << QStringLiteral("Info,  ");
    QTest::newRow("error") << 7 << 2 << 0 << QStringLiteral("ERROR, ");
    QTest::newRow("warning alone") << 7 << 4 << 0 << QStringLiteral("Warning, ");
    QTest::newRow("overlapping bits") << 1 << 3 << 0 << QStringLiteral("Unknown, ");
    QTest::newRow("masked out") << 2 << 1 << 0 << QString();
    QTest::newRow("silenced") << 0 << 7 << 0 << QString();
    QTest::newRow("id -1") << 7 << 1 << -1 << QString();
    QTest::newRow("id past the end") << 7 << 1 << 1 << QString();
}

void tst_DebugInfo::lineFormatAndLevels()
{
    QFETCH(int, mask);
    QFETCH(int, level);
    QFETCH(int, id);
    QFETCH(QString, word);

    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Shop")), 0);
    CDebugInfo::SetPluginLevel(0, mask);
    platform::DebugOutputCapture capture;
    logInfo(id, level);
    const QStringList lines = loggedLines(capture);
    if (word.isEmpty()) {
        QVERIFY(lines.isEmpty());
        return;
    }
    QCOMPARE(lines.size(), 1);
    const QRegularExpression pattern(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\] Shop, ")
                                     + QRegularExpression::escape(word)
                                     + QStringLiteral("Line 12,\\tfile\\.cpp, Cls::fn\\(\\): message$"));
    QVERIFY2(pattern.match(lines.first()).hasMatch(), qPrintable(lines.first()));
}

void tst_DebugInfo::firstRegistrationCreatesSettings()
{
    platform::DebugOutputCapture capture;
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Shop")), 0);
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QString()), -1);
    const QStringList lines = fileLines(confPath());
    QCOMPARE(lines.size(), 2 + 2 + 24);
    QCOMPARE(lines.at(0), QStringLiteral("Shop=0x07"));
    QCOMPARE(lines.at(1), QStringLiteral("FILELOG=FALSE"));
    QCOMPARE(lines.at(2), QString());
    QCOMPARE(lines.at(3), QString());
    QCOMPARE(lines.at(4), QString(2, QLatin1Char('/')) + QString(70, QLatin1Char('*')) + QString(2, QLatin1Char('/')));
    QCOMPARE(lines.last(), QStringLiteral("0x07 = All levels are printed"));
    QVERIFY(CDebugInfo::IsLevelEnabled(0, CDebugInfo::LevelWarning));
    QCOMPARE(capture.lines(),
             QStringList({QStringLiteral("CDebugInfo::RegisterPluginToLogger(): BEGIN, Plugin name is \"Shop\""),
                          QStringLiteral("CDebugInfo::RegisterPluginToLogger(): END, Plugin Id is 0"),
                          QStringLiteral("CDebugInfo::RegisterPluginToLogger(): BEGIN, Plugin name is \"\"")}));
}

void tst_DebugInfo::registeringTwiceGivesTheFirstId()
{
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Shop")), 0);
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Other")), 1);
    writeConf("Shop=0x00\nFILELOG=TRUE\n");
    platform::DebugOutputCapture capture;
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("SHOP")), 0);
    // No settings read again, no END line.
    QVERIFY(CDebugInfo::IsLevelEnabled(0, CDebugInfo::LevelInfo));
    QCOMPARE(capture.lines().size(), 1);
    QCOMPARE(CDebugInfo::GetPluginName(1), QStringLiteral("Other"));
}

void tst_DebugInfo::masksFromTheSettingsFile()
{
    writeConf("A=0x01;B=zz; C=2;D=2\nFILELOG=FALSE\nrow three\n");
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("a")), 0);
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("B")), 1);
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("D")), 2);
    // Found entries never rewrite the file.
    QCOMPARE(fileLines(confPath()).at(2), QStringLiteral("row three"));
    QVERIFY(CDebugInfo::IsLevelEnabled(0, CDebugInfo::LevelInfo));
    QVERIFY(!CDebugInfo::IsLevelEnabled(0, CDebugInfo::LevelError));
    QVERIFY(CDebugInfo::IsLevelEnabled(1, CDebugInfo::LevelWarning));
    QVERIFY(CDebugInfo::IsLevelEnabled(2, CDebugInfo::LevelError));
    QVERIFY(!CDebugInfo::IsLevelEnabled(2, CDebugInfo::LevelInfo));
    // " C" with its blank does not match: C is appended once more.
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("C")), 3);
    QVERIFY(CDebugInfo::IsLevelEnabled(3, CDebugInfo::LevelInfo));
    const QStringList lines = fileLines(confPath());
    QCOMPARE(lines.at(0), QStringLiteral("A=0x01;B=zz; C=2;D=2;C=0x07"));
    QCOMPARE(lines.at(1), QStringLiteral("FILELOG=FALSE"));
    QCOMPARE(lines.at(2), QString());
}

void tst_DebugInfo::fileLogSwitch_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("fileLog");

    QTest::newRow("true in lower case") << QByteArray("Shop=7\nFILELOG=true\n") << true;
    QTest::newRow("any key before the =") << QByteArray("Shop=7\nWHATEVER= TRUE \n") << true;
    QTest::newRow("false") << QByteArray("Shop=7\nFILELOG=FALSE\n") << false;
    QTest::newRow("no =") << QByteArray("Shop=7\nFILELOG\n") << false;
    QTest::newRow("one line") << QByteArray("Shop=7\n") << false;
}

void tst_DebugInfo::fileLogSwitch()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, fileLog);

    writeConf(settings);
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Shop")), 0);
    logInfo(0);
    QCOMPARE(QFileInfo::exists(logPath()), fileLog);
    if (fileLog)
        QVERIFY(fileLines(logPath()).first().endsWith(QStringLiteral("Cls::fn(): message")));
}

void tst_DebugInfo::switchWrittenBackAndLogFileStartsAnew()
{
    QVERIFY(testsupport::writeFile(logPath(), "line of an earlier run\n"));
    writeConf("Shop=7\nFILELOG=TRUE\n");
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Shop")), 0);
    // A name the file lacks: the switch is written back as it stands.
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("New")), 1);
    QCOMPARE(fileLines(confPath()).mid(0, 2),
             QStringList({QStringLiteral("Shop=7;New=0x07"), QStringLiteral("FILELOG=TRUE")}));
    logInfo(0);
    logInfo(1, CDebugInfo::LevelError);
    const QStringList lines = fileLines(logPath());
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).contains(QStringLiteral("Shop, Info,  ")));
    QVERIFY(lines.at(1).contains(QStringLiteral("New, ERROR, ")));
}

void tst_DebugInfo::unwritableTempFolder()
{
    writeConf("Shop=7\nFILELOG=TRUE\n");
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Shop")), 0);
    // The log's place is taken by a folder, so the file cannot be opened.
    QVERIFY(QDir().mkpath(logPath()));
    platform::DebugOutputCapture capture;
    logInfo(0);
    const QStringList lines = capture.lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("\"[")));
    QCOMPARE(lines.at(1), QStringLiteral("CDebugInfo::WriteToLogFile(): Could not write log info to a file because "
                                         "the file opening failed. The log info was: ")
                              + lines.at(0));
}

void tst_DebugInfo::logFileIsNeverWrittenThroughALink_data()
{
    QTest::addColumn<bool>("fromTheStart"); // the link stands before the first line, else after it
    QTest::addColumn<bool>("hard");         // a hard link (a second name of the person's file), else a symbolic one
    QTest::newRow("before the first line") << true << false;
    QTest::newRow("after the first line") << false << false;
    // As at the session log: a file with another name is another file's
    // too.
    QTest::newRow("a hard link before the first line") << true << true;
    QTest::newRow("a hard link after the first line") << false << true;
}

void tst_DebugInfo::logFileIsNeverWrittenThroughALink()
{
    // A link at the log's name to a person's file outside the system root:
    // the file it points to is never cut short or written to.
    QFETCH(bool, fromTheStart);
    QFETCH(bool, hard);
    QTemporaryDir person;
    QVERIFY(person.isValid());
    const QString precious = person.filePath(QStringLiteral("thesis.txt"));
    QVERIFY(testsupport::writeFile(precious, "precious\n"));
    auto link = [&] {
        if (!hard)
            return QFile::link(precious, logPath());
        return ::link(QFile::encodeName(precious).constData(), QFile::encodeName(logPath()).constData()) == 0;
    };
    writeConf("Shop=7\nFILELOG=TRUE\n");
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Shop")), 0);
    // A hard link needs both names on one file system; a symbolic link is
    // made anywhere.
    const char *noHardLink = "no hard link to the person's file can be made here (another file system)";
    if (fromTheStart) {
        const bool made = link();
        if (!made && hard)
            QSKIP(noHardLink);
        QVERIFY(made);
    } else {
        logInfo(0);
        QCOMPARE(fileLines(logPath()).size(), 1);
        QVERIFY(QFile::remove(logPath()));
        const bool made = link();
        if (!made && hard)
            QSKIP(noHardLink);
        QVERIFY(made);
    }
    platform::DebugOutputCapture capture;
    logInfo(0);
    QCOMPARE(testsupport::readFile(precious), QByteArray("precious\n"));
    if (fromTheStart) {
        // The link went (the person's file keeps its own name), and the
        // log is a file of its own.
        QVERIFY(!QFileInfo(logPath()).isSymLink());
        QCOMPARE(fileLines(logPath()).size(), 1);
        struct stat log {};
        struct stat own {};
        QCOMPARE(::stat(QFile::encodeName(logPath()).constData(), &log), 0);
        QCOMPARE(::stat(QFile::encodeName(precious).constData(), &own), 0);
        QVERIFY(log.st_ino != own.st_ino);
    } else {
        // A link that came meanwhile stays, and the line is not written.
        QCOMPARE(QFileInfo(logPath()).isSymLink(), !hard);
        const QString last = capture.lines().last();
        QVERIFY2(last.startsWith(QStringLiteral("CDebugInfo::WriteToLogFile(): Could not write")), qPrintable(last));
        if (hard)
            QVERIFY2(last.contains(logPath() + QStringLiteral(" has another name (a hard link), so that a line "
                                                             "written to it would change another file; remove it")),
                     qPrintable(last));
    }
}

void tst_DebugInfo::failedWriteStopsFileLogging_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("error"); // the system's text for the failure

    // The disk fills after the first line (the system stand-in's write
    // limit, as on a full disk).
    QTest::newRow("a full disk") << "full disk" << qt_error_string(ENOSPC);
    // The process may write no more to a file of that size.
    QTest::newRow("the file size limit") << "file size" << qt_error_string(EFBIG);
}

void tst_DebugInfo::failedWriteStopsFileLogging()
{
    QFETCH(QString, how);
    QFETCH(QString, error);
    writeConf("Shop=7\nFILELOG=TRUE\n");
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Shop")), 0);
    logInfo(0);
    const QByteArray before = testsupport::readFile(logPath());
    QCOMPARE(fileLines(logPath()).size(), 1);

    rlimit limit {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit kept = limit;
    auto restore = [&] {
        platform::setDiskWriteLimit(-1);
        ::setrlimit(RLIMIT_FSIZE, &kept);
        std::signal(SIGXFSZ, SIG_DFL);
    };
    const auto restored = qScopeGuard(restore);
    if (how == QLatin1String("full disk")) {
        platform::setDiskWriteLimit(0);
    } else {
        // The write fails with EFBIG rather than ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = rlim_t(before.size());
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    platform::DebugOutputCapture capture;
    logInfo(0);
    logInfo(0, CDebugInfo::LevelError);
    // A second plug-in reads the settings file again: file logging stays
    // off all the same.
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Other")), 1);
    logInfo(1);
    // Space again: still nothing is written to the file.
    restore();
    logInfo(0);

    // One line says that the file could not be written and what the logger
    // does now; the debug output goes on, and nothing more is written to
    // the file.
    const QStringList lines = capture.lines();
    const QStringList told = lines.filter(QStringLiteral("CDebugInfo::WriteToLogFile()"));
    QVERIFY2(told.size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(told.first().startsWith(QStringLiteral("CDebugInfo::WriteToLogFile(): Could not write log info to %1: "
                                                    "%2. Logging to the file stops; the debug output goes on. The "
                                                    "log info was: \"[")
                                         .arg(logPath(), error)),
             qPrintable(told.first()));
    QCOMPARE(loggedLines(capture).size(), 4);
    QCOMPARE(testsupport::readFile(logPath()), before);
}

void tst_DebugInfo::registeringWhileLogging()
{
    QCOMPARE(CDebugInfo::RegisterPluginToLogger(QStringLiteral("Shop")), 0);
    CDebugInfo::SetPluginLevel(0, 0); // nothing printed, only the lookups run
    std::atomic<bool> stop{false};
    std::thread logger([&stop] {
        while (!stop)
            logInfo(0);
    });
    for (int i = 0; i < 200; ++i)
        CDebugInfo::RegisterPluginToLogger(QStringLiteral("P%1").arg(i));
    stop = true;
    logger.join();
    QCOMPARE(CDebugInfo::GetPluginName(200), QStringLiteral("P199"));
}

QTEST_GUILESS_MAIN(tst_DebugInfo)
#include "tst_debuginfo.moc"
