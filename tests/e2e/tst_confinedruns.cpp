// The built program on a system root whose drive holds links and fifos
// where the setup program keeps its own files: the unpack cache (its
// setup copy, configuration, packages, resources and teasers), another
// product's cached configuration that the clean-up reads, the folders on
// the way to the cache and to the target folder, the drive itself.
// Whatever stands there, nothing outside the drive is made, written or
// removed, no run waits on a fifo (each run has a bounded wait: one that
// does not end fails), and a folder on the way that leads out of the drive
// (1327), or a system folder that is no folder (3), refuses the run before
// anything is made. A web-update check makes nothing but the teasers in
// the cache. An unpack goes where the person says, but for the root's own
// folders. A file there far beyond what its kind may hold is refused
// unread, and named.

#include "e2esuite.h"
#include "suitefixture.h"

#include "testsupport.h"

#include "platform/errors.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace e2esuite;
using namespace suitefixture;

namespace {

// A run that waits on a fifo never ends; these runs take seconds.
constexpr int kRunLimitMs = 60000;

const QString kCache = QStringLiteral("drive/ProgramData/MarlInstallerCache/");
const QString kOtherProduct = QStringLiteral("{0F0F0F0F-0000-4000-8000-000000000042}");

constexpr qint64 kGiB = qint64(1) << 30;

// Who owns a folder of another user's where the tests run as root: nobody.
constexpr uid_t kOtherUser = 65534;

mode_t entryType(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

} // namespace

class tst_ConfinedRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void plantedInTheCache_data();
    void plantedInTheCache();
    void tooLargeInTheCache_data();
    void tooLargeInTheCache();
    void folderInTheWay_data();
    void folderInTheWay();
    void rootEntryInTheWay_data();
    void rootEntryInTheWay();
    void refusedRunSpeaksItsLanguage_data();
    void refusedRunSpeaksItsLanguage();
    void removalNeedsNoFolderItDoesNotUse();
    void checkMakesOnlyTheTeasers();
    void unpackFolder_data();
    void unpackFolder();

private:
    QString drivePath(const QString &relative) const { return m_root->filePath(QStringLiteral("drive/") + relative); }
    QString outside(const QString &relative = QString()) const { return m_outside->filePath(relative); }
    // Puts what (link, dangling link, fifo) at path, the link to a file of
    // the person's own outside the root.
    void plant(const QString &path, const QString &what);

    QTemporaryDir m_work;
    QString m_program;
    QString m_withCleanup;
    QString m_withWebUpdate;
    // The suite in English, German and Arabic, with the demo's catalogues.
    QString m_threeLanguages;
    // Every file an install leaves in the unpack cache, by path relative to
    // the cache root; but the packages' Windows Installer logs, which the
    // Windows Installer stand-in writes itself.
    QStringList m_cacheFiles;
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<QTemporaryDir> m_outside;
    int m_planted = 0;
};

void tst_ConfinedRuns::initTestCase()
{
    QVERIFY(m_work.isValid());
    QString error;
    m_program = buildInstaller(m_work.filePath(QStringLiteral("suite")), &error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));
    m_withCleanup = buildInstallerWith(m_work.filePath(QStringLiteral("cleanup")),
                                       QStringLiteral("[CLEANCACHE]\nBEFOREINSTALLATION=1\n"), &error);
    QVERIFY2(!m_withCleanup.isEmpty(), qPrintable(error));
    m_withWebUpdate = buildInstallerWith(m_work.filePath(QStringLiteral("webupdate")),
                                         QStringLiteral("[WEBUPDATE]\nENABLED=1\nCONNECTIONTIMEOUTINSECONDS=5\n"), &error);
    QVERIFY2(!m_withWebUpdate.isEmpty(), qPrintable(error));

    // What the cache holds after an install on a root where nothing stands
    // in its way.
    QTemporaryDir reference;
    const RunResult result = run(m_program, reference.path(), {QStringLiteral("/S=1")}, kRunLimitMs);
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    const QString cache = reference.filePath(kCache);
    QDirIterator it(cache, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(cache).relativeFilePath(it.next());
        if (!file.endsWith(QLatin1String(".log")))
            m_cacheFiles << file;
    }
    m_cacheFiles.sort();
    // The setup copy, the configuration, the packages, the licence texts,
    // the catalogues and the teasers.
    QVERIFY2(m_cacheFiles.size() >= 6, qPrintable(m_cacheFiles.join(QLatin1Char(' '))));
}

void tst_ConfinedRuns::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_outside->isValid());
    m_planted = 0;
}

void tst_ConfinedRuns::cleanup()
{
    m_root.reset();
    m_outside.reset();
}

void tst_ConfinedRuns::plant(const QString &path, const QString &what)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile::remove(path);
    const QString file = outside(QStringLiteral("file%1").arg(++m_planted));
    if (what == QLatin1String("link")) {
        QVERIFY(testsupport::writeFile(file, "a person's own file"));
        QVERIFY(QFile::link(file, path));
    } else if (what == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(file, path));
    } else if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else {
        QFAIL("unknown kind of entry to plant");
    }
}

void tst_ConfinedRuns::plantedInTheCache_data()
{
    QTest::addColumn<QString>("what");         // link, dangling link, fifo
    QTest::addColumn<QStringList>("where");    // below the cache root; "*": every file the cache will hold
    QTest::addColumn<QStringList>("before");   // a run before the planting; empty: none
    QTest::addColumn<QString>("suite");        // plain, cleanup (the clean-up asked for), web update (offline)
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    const QStringList install{QStringLiteral("/S=1")};
    const QStringList removal{QStringLiteral("/S=1"), QStringLiteral("/X")};
    const QStringList check{QStringLiteral("/CHECK_WU")};
    const QString studio = kStudioCode + QLatin1Char('/');
    const QString teaserList = studio + QStringLiteral("Installer/Teasers/Teasers.icf");
    QTest::newRow("links at every file the cache will hold: install")
        << "link" << QStringList{"*"} << QStringList() << "plain" << install << 0;
    QTest::newRow("dangling links at every file the cache will hold: install")
        << "dangling link" << QStringList{"*"} << QStringList() << "plain" << install << 0;
    QTest::newRow("fifos at every file the cache will hold: install")
        << "fifo" << QStringList{"*"} << QStringList() << "plain" << install << 0;
    // Offline, the teasers come from the cache's list (the web-update
    // client's own tests show that its read never waits).
    QTest::newRow("fifo at the teaser list, after an install: check")
        << "fifo" << QStringList{teaserList} << install << "web update" << check << 0;
    QTest::newRow("fifo at the teaser list: check")
        << "fifo" << QStringList{teaserList} << QStringList() << "web update" << check << 0;
    QTest::newRow("fifo at the cached configuration, after an install: removal")
        << "fifo" << QStringList{studio + QStringLiteral("Installer/Configuration.icf")} << install << "plain"
        << removal << 0;
    QTest::newRow("fifo at the catalogues, after an install: removal")
        << "fifo"
        << QStringList{studio + QStringLiteral("Installer/Language/installer_2_5_eng.qm"),
                       studio + QStringLiteral("Installer/Language/installer_2_5_ger.qm")}
        << install << "plain" << removal << 0;
    QTest::newRow("fifo at another product's cached configuration: install with clean-up")
        << "fifo" << QStringList{kOtherProduct + QStringLiteral("/Installer/Configuration.icf")} << QStringList()
        << "cleanup" << install << 0;
    QTest::newRow("link at another product's cached configuration: install with clean-up")
        << "link" << QStringList{kOtherProduct + QStringLiteral("/Installer/Configuration.icf")} << QStringList()
        << "cleanup" << install << 0;
}

void tst_ConfinedRuns::plantedInTheCache()
{
    QFETCH(QString, what);
    QFETCH(QStringList, where);
    QFETCH(QStringList, before);
    QFETCH(QString, suite);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const QString program = suite == QLatin1String("cleanup")      ? m_withCleanup
                            : suite == QLatin1String("web update") ? m_withWebUpdate
                                                                   : m_program;
    if (suite == QLatin1String("web update"))
        m_root->writeSystemIni("[system]\nonline=false\n");

    if (!before.isEmpty()) {
        const RunResult first = run(program, m_root->path(), before, kRunLimitMs);
        QVERIFY(first.finished);
        QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    }
    const bool everyFile = where == QStringList{QStringLiteral("*")};
    if (everyFile)
        where = m_cacheFiles;
    for (const QString &relative : std::as_const(where))
        plant(m_root->filePath(kCache + relative), what);
    if (QTest::currentTestFailed())
        return;
    const QMap<QString, QByteArray> outsideBefore = testsupport::treeBelow(outside());

    const RunResult result = run(program, m_root->path(), arguments, kRunLimitMs);
    QVERIFY2(result.finished, "the run did not end: it waits on what stands in the cache");
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.output));
    // The person's files are as they were, and nothing was made beside them.
    QCOMPARE(testsupport::treeBelow(outside()), outsideBefore);
    // The clean-up went through the other product's folder, which no
    // installed product needs.
    if (suite == QLatin1String("cleanup"))
        QCOMPARE(entryType(m_root->filePath(kCache + kOtherProduct)), mode_t(0));
    // What the install writes in the cache is its own plain file now.
    if (everyFile) {
        for (const QString &relative : std::as_const(where))
            QVERIFY2(entryType(m_root->filePath(kCache + relative)) == S_IFREG, qPrintable(relative));
    }
}

void tst_ConfinedRuns::tooLargeInTheCache_data()
{
    QTest::addColumn<QString>("program");     // installer, cleanup (the clean-up asked for), setup copy (in the
                                              // cache), unpacked (without payload, in a forced unpack's folder)
    QTest::addColumn<QString>("before");      // install, unpack (into a folder of the person's), or none
    QTest::addColumn<QStringList>("files");   // grown, below the cache root (the unpack folder for unpacked)
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<qint64>("bound");        // named in the line that refuses each file

    const QStringList install{QStringLiteral("/S=1")};
    const QStringList removal{QStringLiteral("/S=1"), QStringLiteral("/X")};
    const QString studio = kStudioCode + QLatin1Char('/');
    const QString configuration = QStringLiteral("Installer/Configuration.icf");
    constexpr qint64 kConfigurationBound = 4 * 1024 * 1024;
    constexpr qint64 kCatalogueBound = 4 * 1024 * 1024;
    // The payload's configuration stands in for the cache's.
    QTest::newRow("the cached configuration, 20 GB: removal")
        << "installer" << "install" << QStringList{studio + configuration} << 20 * kGiB << removal << 0
        << kConfigurationBound;
    QTest::newRow("the cached configuration, 20 GB: removal by the setup copy in the cache")
        << "setup copy" << "install" << QStringList{studio + configuration} << 20 * kGiB << removal << 0
        << kConfigurationBound;
    // Without a configuration the run cannot start, and says which file
    // stands in its way.
    QTest::newRow("the configuration beside a program without payload, 20 GB: install")
        << "unpacked" << "unpack" << QStringList{configuration} << 20 * kGiB << install << 1 << kConfigurationBound;
    // The texts stay in their source language.
    QTest::newRow("the catalogue of the installed language, 20 GB: removal")
        << "installer" << "install" << QStringList{studio + QStringLiteral("Installer/Language/installer_2_5_eng.qm")}
        << 20 * kGiB << removal << 0 << kCatalogueBound;
    // A folder without a configuration that can be read goes unless an
    // installed product refers to it.
    QTest::newRow("another product's cached configuration, 2 GB: install with clean-up")
        << "cleanup" << "" << QStringList{kOtherProduct + QLatin1Char('/') + configuration} << 2 * kGiB << install
        << 0 << kConfigurationBound;
}

void tst_ConfinedRuns::tooLargeInTheCache()
{
    QFETCH(QString, program);
    QFETCH(QString, before);
    QFETCH(QStringList, files);
    QFETCH(qint64, size);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(qint64, bound);
    const QString installer = program == QLatin1String("cleanup") ? m_withCleanup : m_program;
    const QString unpacked = outside(QStringLiteral("suite"));

    if (!before.isEmpty()) {
        const QStringList first = before == QLatin1String("install")
            ? QStringList{QStringLiteral("/S=1")}
            : QStringList{QStringLiteral("/S=1"), QStringLiteral("/U=") + unpacked};
        const RunResult result = run(installer, m_root->path(), first, kRunLimitMs);
        QVERIFY(result.finished);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    }
    const QString base = program == QLatin1String("unpacked") ? unpacked + QLatin1Char('/') : m_root->filePath(kCache);
    for (const QString &relative : std::as_const(files))
        QVERIFY(testsupport::makeSparse(base + relative, size));
    const QString name = QFileInfo(installer).fileName();
    const QString started = program == QLatin1String("setup copy")
        ? m_root->filePath(kCache + kStudioCode + QLatin1Char('/') + name)
        : program == QLatin1String("unpacked") ? unpacked + QLatin1Char('/') + name
                                               : installer;
    QVERIFY(QFileInfo(started).isExecutable());

    // A file read whole would take this run minutes and gigabytes.
    const RunResult result = run(started, m_root->path(), arguments, kRunLimitMs);
    QVERIFY2(result.finished, "the run did not end: it reads what is too large to read");
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.output));
    // Each file is named with its bound, and so in the message the person
    // sees where the run ends for it.
    for (const QString &relative : std::as_const(files)) {
        const QString refused =
            base + relative + QStringLiteral(" was not read: it holds more than %1 bytes").arg(bound);
        QVERIFY2(result.output.contains(refused), qPrintable(result.output));
        if (exitCode != 0) {
            const QString message =
                QStringLiteral("Initialising failed: Unable to proceed with the Installer execution. ") + refused;
            QVERIFY2(result.output.contains(message), qPrintable(result.output));
        }
    }
    if (program == QLatin1String("cleanup"))
        QCOMPARE(entryType(m_root->filePath(kCache + kOtherProduct)), mode_t(0));
}

void tst_ConfinedRuns::folderInTheWay_data()
{
    QTest::addColumn<QString>("entry");  // below the drive ("" for drive/ itself), made what "what" says
    QTest::addColumn<QString>("what");   // a link to "outside" the root, to "nowhere" outside it (dangling),
                                         // or into the "drive"; a plain "file" or a "fifo"; a folder of
                                         // "another user", or one at "mode 000" or "mode 555" (the run as a
                                         // user who is not root); "missing" in a drive of another user; a
                                         // link to a "file in the drive" 
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("madeNothing"); // refused at the start, before anything is made in the drive
    QTest::addColumn<QString>("cause");    // what the output says after the entry's path

    const QStringList install{QStringLiteral("/S=1")};
    const QStringList removal{QStringLiteral("/S=1"), QStringLiteral("/X")};
    const QStringList check{QStringLiteral("/CHECK_WU")};
    const QString leadsOut =
        QStringLiteral(" is a link that leads out of the drive); remove the link (the next run makes the folder). (1327)");
    QTest::newRow("ProgramData: install") << "ProgramData" << "outside" << install << 1 << true << leadsOut;
    QTest::newRow("ProgramData: removal") << "ProgramData" << "outside" << removal << 1 << true << leadsOut;
    QTest::newRow("ProgramData: check") << "ProgramData" << "outside" << check << 2 << true << leadsOut;
    QTest::newRow("the cache root: install")
        << "ProgramData/MarlInstallerCache" << "outside" << install << 1 << true << leadsOut;
    QTest::newRow("the unpack folder: install")
        << QStringLiteral("ProgramData/MarlInstallerCache/") + kStudioCode << "outside" << install << 1 << true
        << leadsOut;
    // Met when the resources are written: the run stops there.
    QTest::newRow("a folder in the unpack folder: install")
        << QStringLiteral("ProgramData/MarlInstallerCache/") + kStudioCode + QStringLiteral("/Installer") << "outside"
        << install << 1 << false << leadsOut;
    QTest::newRow("Program Files: install") << "Program Files" << "outside" << install << 1 << true << leadsOut;
    QTest::newRow("a folder named with /T=: install")
        << "Apps" << "outside" << QStringList{QStringLiteral("/S=1"), QStringLiteral("/T=C:\\Apps\\Marl")} << 1
        << true << leadsOut;
    QTest::newRow("Program Files: check") << "Program Files" << "outside" << check << 0 << false << QString();
    QTest::newRow("ProgramData in the drive: install")
        << "ProgramData" << "drive" << install << 0 << false << QString();
    // A link to nothing is judged as what its text names: a place outside.
    QTest::newRow("Program Files to nowhere: install")
        << "Program Files" << "nowhere" << install << 1 << true << leadsOut;
    QTest::newRow("ProgramData to nowhere: install") << "ProgramData" << "nowhere" << install << 1 << true << leadsOut;

    // A system folder the system cannot give: the run ends with the cause
    // (3, the path cannot be found), never with a path built without it.
    const QString notAFile = QStringLiteral(" is a plain file, not a folder");
    const QString notAFifo = QStringLiteral(" is a fifo, not a folder");
    const QString aLink = QStringLiteral(" is a symbolic link");
    QTest::newRow("ProgramData a plain file: install") << "ProgramData" << "file" << install << 1 << true << notAFile;
    QTest::newRow("ProgramData a plain file: removal") << "ProgramData" << "file" << removal << 1 << true << notAFile;
    QTest::newRow("ProgramData a plain file: check") << "ProgramData" << "file" << check << 2 << true << notAFile;
    QTest::newRow("ProgramData a fifo: install") << "ProgramData" << "fifo" << install << 1 << true << notAFifo;
    QTest::newRow("ProgramData a fifo: check") << "ProgramData" << "fifo" << check << 2 << true << notAFifo;
    QTest::newRow("Program Files a plain file: install")
        << "Program Files" << "file" << install << 1 << true << notAFile;
    QTest::newRow("Program Files a plain file: check") << "Program Files" << "file" << check << 2 << true << notAFile;
    // The temporary folder is made where it is used, but a file in its place
    // ends the run before anything is made.
    QTest::newRow("Temp a plain file: install") << "Temp" << "file" << install << 1 << true << notAFile;
    QTest::newRow("Temp a fifo: removal") << "Temp" << "fifo" << removal << 1 << true << notAFifo;
    QTest::newRow("Temp a plain file: check") << "Temp" << "file" << check << 2 << true << notAFile;
    // The drive itself is never reached through a link, and is a folder.
    QTest::newRow("the drive a link: install") << "" << "outside" << install << 1 << true << aLink;
    QTest::newRow("the drive a link: removal") << "" << "outside" << removal << 1 << true << aLink;
    QTest::newRow("the drive a link: check") << "" << "outside" << check << 2 << true << aLink;
    QTest::newRow("the drive a link to nothing: install") << "" << "nowhere" << install << 1 << true << aLink;
    QTest::newRow("the drive a plain file: install") << "" << "file" << install << 1 << true << notAFile;
    QTest::newRow("the drive a plain file: removal") << "" << "file" << removal << 1 << true << notAFile;
    QTest::newRow("the drive a plain file: check") << "" << "file" << check << 2 << true << notAFile;
    // The install's need of the program files folder does not depend on
    // where the suite goes.
    QTest::newRow("Program Files a plain file, a target named with /T=: install")
        << "Program Files" << "file" << QStringList{QStringLiteral("/S=1"), QStringLiteral("/T=C:\\Apps\\Marl")}
        << 1 << true << notAFile;

    // The cache root holds programs that run with administrator rights:
    // a folder of this user's alone, made where this user may make it.
    const QStringList silentCheck{QStringLiteral("/CHECK_WU"), QStringLiteral("/S=1")};
    const QString cacheRoot = QStringLiteral("ProgramData/MarlInstallerCache");
    const QString nextRun = QStringLiteral("; remove it (the next run makes the folder).");
    QTest::newRow("the cache root a plain file: install")
        << cacheRoot << "file" << install << 1 << true << notAFile + nextRun;
    QTest::newRow("the cache root a plain file: check") << cacheRoot << "file" << check << 2 << true << notAFile;
    QTest::newRow("the cache root a plain file: silent check")
        << cacheRoot << "file" << silentCheck << 2 << true << notAFile;
    QTest::newRow("the cache root a fifo: install") << cacheRoot << "fifo" << install << 1 << true << notAFifo;
    QTest::newRow("the cache root a fifo: check") << cacheRoot << "fifo" << check << 2 << true << notAFifo;
    const QString otherUsers = QStringLiteral(" belongs to another user (user id 65534)");
    QTest::newRow("the cache root another user's: install")
        << cacheRoot << "another user" << install << 1 << true << otherUsers;
    QTest::newRow("the cache root another user's: removal")
        << cacheRoot << "another user" << removal << 1 << true << otherUsers;
    QTest::newRow("the cache root another user's: check")
        << cacheRoot << "another user" << check << 2 << true << otherUsers;
    QTest::newRow("the cache root another user's: silent check")
        << cacheRoot << "another user" << silentCheck << 2 << true << otherUsers;
    // A folder this user may not look into is named itself, with what to
    // give back, never the entry below it that could not be looked at.
    const QString unreadable = QStringLiteral(" cannot be read or searched by this user (mode 0000); give this user "
                                              "the right to read and search it.");
    QTest::newRow("ProgramData at mode 000: install") << "ProgramData" << "mode 000" << install << 1 << true
                                                      << unreadable;
    QTest::newRow("ProgramData at mode 000: check") << "ProgramData" << "mode 000" << check << 2 << true
                                                    << unreadable;
    QTest::newRow("the drive at mode 000: install") << "" << "mode 000" << install << 1 << true << unreadable;
    QTest::newRow("the drive at mode 000: removal") << "" << "mode 000" << removal << 1 << true << unreadable;
    QTest::newRow("the drive at mode 000: check") << "" << "mode 000" << check << 2 << true << unreadable;
    const QString closedCache = QStringLiteral(" cannot be read, written or searched by this user (mode 0000); give "
                                               "this user the right to read, write and search it.");
    QTest::newRow("the cache root at mode 000: install")
        << cacheRoot << "mode 000" << install << 1 << true << closedCache;
    QTest::newRow("the cache root at mode 000: removal")
        << cacheRoot << "mode 000" << removal << 1 << true << closedCache;
    QTest::newRow("the cache root at mode 000: check") << cacheRoot << "mode 000" << check << 2 << true << closedCache;
    const QString cannotMake = QStringLiteral("/MarlInstallerCache does not exist (this user cannot make the folder "
                                              "in %1: Permission denied; make it there, or give this user the right "
                                              "to write to %1).");
    QTest::newRow("ProgramData at mode 555: install") << "ProgramData" << "mode 555" << install << 1 << true
                                                      << cannotMake;
    QTest::newRow("ProgramData at mode 555: silent check")
        << "ProgramData" << "mode 555" << silentCheck << 2 << true << cannotMake;
    // The suite's own folder in the cache, and the folder of its packages
    // in it, which the start-up tidies.
    QTest::newRow("the unpack folder a plain file: install")
        << QStringLiteral("ProgramData/MarlInstallerCache/") + kStudioCode << "file" << install << 1 << true
        << notAFile + nextRun;
    const QString packages =
        QStringLiteral("ProgramData/MarlInstallerCache/") + kStudioCode + QStringLiteral("/Packages");
    QTest::newRow("the packages folder a plain file: install")
        << packages << "file" << install << 1 << true << notAFile + nextRun;
    QTest::newRow("the packages folder a plain file: removal")
        << packages << "file" << removal << 1 << true << notAFile + nextRun;
    QTest::newRow("the packages folder a plain file: check") << packages << "file" << check << 2 << true
                                                             << notAFile + nextRun;
    QTest::newRow("the packages folder a fifo: install") << packages << "fifo" << install << 1 << true
                                                         << notAFifo + nextRun;
    QTest::newRow("the packages folder leads out: install") << packages << "outside" << install << 1 << true
                                                            << leadsOut;
    QTest::newRow("the packages folder leads out: check") << packages << "outside" << check << 2 << true << leadsOut;
    // A link in the drive to a plain file: no folder to keep the cache in.
    const QString linkToFile =
        QStringLiteral(" is a symbolic link to %2, which is no folder; remove it (the next run makes the folder).");
    QTest::newRow("the unpack folder a link to a plain file: install")
        << QStringLiteral("ProgramData/MarlInstallerCache/") + kStudioCode << "file in the drive" << install << 1
        << true << linkToFile;
    QTest::newRow("the packages folder a link to a plain file: install")
        << packages << "file in the drive" << install << 1 << true << linkToFile;
    // A folder whose packages this user cannot list: the start-up, which
    // tidies them, names it.
    QTest::newRow("the packages folder at mode 000: install")
        << packages << "mode 000" << install << 1 << true << closedCache;

    // Windows Installer makes its folder for what it sets aside in the
    // drive; a check has nothing set aside.
    const QString driveClosed = QStringLiteral(" cannot be written by this user (Permission denied), and Windows "
                                               "Installer makes ");
    QTest::newRow("the drive at mode 555: install") << "" << "mode 555" << install << 1 << true << driveClosed;
    QTest::newRow("the drive at mode 555: removal") << "" << "mode 555" << removal << 1 << true << driveClosed;
    QTest::newRow("the drive at mode 555: check") << "" << "mode 555" << check << 0 << false << QString();
    // The next run could not make it either.
    const QString missing = QStringLiteral(" does not exist (this user cannot make the folder in %1: Permission "
                                           "denied; make it there, or give this user the right to write to %1).");
    QTest::newRow("Program Files missing in another user's drive: install")
        << "Program Files" << "missing" << install << 1 << true << missing;
    QTest::newRow("Program Files missing in another user's drive: check")
        << "Program Files" << "missing" << check << 2 << true << missing;
}

void tst_ConfinedRuns::folderInTheWay()
{
    QFETCH(QString, entry);
    QFETCH(QString, what);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, madeNothing);
    QFETCH(QString, cause);

    const QString folder = QDir::cleanPath(drivePath(entry));
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    const QString above = QFileInfo(folder).path();
    cause.replace(QLatin1String("%1"), what == QLatin1String("missing") ? above : folder);
    // A folder that stays, with an owner or a mode that keeps this user
    // out; the run meets file permissions as any user who is not root.
    const bool permissions = what == QLatin1String("another user") || what.startsWith(QLatin1String("mode "))
        || what == QLatin1String("missing");
    if (what == QLatin1String("another user") || what == QLatin1String("missing")) {
        if (::geteuid() != 0)
            QSKIP("another user's folder can be made only where the tests run as root");
    }
    if (!permissions || what == QLatin1String("missing"))
        QVERIFY(QDir(folder).removeRecursively());
    // The entry's folder (or the drive) is given back to this user, and its
    // mode, so that the root can be removed.
    const QString closed = what == QLatin1String("missing") ? above : folder;
    const auto reopened = qScopeGuard([closed] {
        ::lchown(QFile::encodeName(closed).constData(), ::geteuid(), ::getegid());
        ::chmod(QFile::encodeName(closed).constData(), 0755);
    });
    if (what == QLatin1String("another user")) {
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::lchown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser), 0);
    } else if (what.startsWith(QLatin1String("mode "))) {
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(what.mid(5).toUInt(nullptr, 8))), 0);
    } else if (what == QLatin1String("missing")) {
        QCOMPARE(::lchown(QFile::encodeName(above).constData(), kOtherUser, kOtherUser), 0);
    }
    const bool link = what == QLatin1String("outside") || what == QLatin1String("nowhere")
        || what == QLatin1String("drive") || what == QLatin1String("file in the drive");
    const bool out = what == QLatin1String("outside") || what == QLatin1String("nowhere");
    const QString target = what == QLatin1String("outside") ? outside(QStringLiteral("folder"))
        : what == QLatin1String("nowhere")                  ? outside(QStringLiteral("missing"))
                                                            : drivePath(QStringLiteral("Elsewhere"));
    cause.replace(QLatin1String("%2"), target);
    if (what == QLatin1String("file in the drive")) {
        QVERIFY(testsupport::writeFile(target, "a plain file"));
        QVERIFY(QFile::link(target, folder));
    } else if (link) {
        if (what != QLatin1String("nowhere"))
            QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::link(target, folder));
    } else if (what == QLatin1String("file")) {
        QVERIFY(testsupport::writeFile(folder, "not a folder"));
    } else if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(folder).constData(), 0644), 0);
    }
    const QMap<QString, QByteArray> driveBefore = testsupport::treeBelow(drivePath(QString()));
    // What stands where a path built without the system's folder would lie.
    const QString top = QStringLiteral("/MarlInstallerCache");
    const QMap<QString, QByteArray> topBefore = testsupport::treeBelow(top);
    const bool topThere = QFileInfo::exists(top);

    // A check asks the web, offline: one with the web update disabled
    // would not take place whatever stands in the drive.
    const bool checks = arguments.contains(QStringLiteral("/CHECK_WU"));
    if (checks)
        m_root->writeSystemIni("[system]\nonline=false\n");
    const RunResult result =
        run(checks ? m_withWebUpdate : m_program, m_root->path(), arguments, kRunLimitMs, permissions);
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.output));
    // Nothing was made outside the drive: where a link leads, at the top of
    // the file system.
    if (out) {
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QFileInfo::exists(target), what != QLatin1String("nowhere"));
    }
    QVERIFY(!QFileInfo::exists(QStringLiteral("/Corvane Marl Suite")));
    QCOMPARE(QFileInfo::exists(top), topThere);
    QCOMPARE(testsupport::treeBelow(top), topBefore);
    if (madeNothing)
        QCOMPARE(testsupport::treeBelow(drivePath(QString())), driveBefore);
    if (exitCode != 0) {
        // The person is told what stands in the way: the link to remove,
        // the file in the folder's place; a check that did not take place
        // says why in the debug output.
        if (exitCode == 1 && cause.contains(QLatin1String("1327")))
            QVERIFY2(result.output.contains(QStringLiteral("Error 1327. Invalid Drive: ")), qPrintable(result.output));
        QVERIFY2(result.output.contains(folder + cause), qPrintable(result.output));
        // The run's last line says so, with the code: the window's message,
        // or why the check did not take place.
        const QString last = result.output.trimmed().section(QLatin1Char('\n'), -1);
        const bool endsWithCode = QRegularExpression(QStringLiteral(" \\(\\d+\\)$")).match(last).hasMatch();
        QVERIFY2(last.contains(folder + cause) && endsWithCode, qPrintable(last));
    } else if (what == QLatin1String("drive")) {
        // A link that stays in the drive is followed.
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/MarlInstallerCache/") + kStudioCode
                                  + QStringLiteral("/Installer/Configuration.icf")));
    }
}

void tst_ConfinedRuns::rootEntryInTheWay_data()
{
    QTest::addColumn<QString>("entry");  // below the root ("" for the root itself)
    QTest::addColumn<QString>("what");   // a "link" (to a file, or for a folder to a folder, outside the root), a
                                         // "fifo", a "folder" or a plain "file" in its place; or the entry at a
                                         // "mode" (the run as a user who is not root); or the root of the run
                                         // "a/b/root" below the entry at mode 555 ("below mode 555"), or the
                                         // entry itself on a tmpfs mounted read-only ("read-only mount")
    QTest::addColumn<bool>("installed"); // the suite is installed first (the registry holds a database)
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("cause"); // what the last line says after the entry's path; @TARGET@: a link's target

    // Every refusal names the entry at fault, what stands there and what
    // to do, in one form, then the code.
    const QStringList install{QStringLiteral("/S=1")};
    const QStringList removal{QStringLiteral("/S=1"), QStringLiteral("/X")};
    const QStringList check{QStringLiteral("/CHECK_WU")};
    const QString database = QStringLiteral("registry/registry.db");
    const QString newDatabase = QStringLiteral(", not a plain file; remove it (the next run makes a new registry "
                                               "database).");
    const QString link = QStringLiteral(" is a symbolic link") + newDatabase + " (1016)";
    QTest::newRow("the database a symbolic link: install") << database << "link" << false << install << 1 << link;
    QTest::newRow("the database a symbolic link: removal") << database << "link" << true << removal << 1 << link;
    QTest::newRow("the database a fifo: install")
        << database << "fifo" << false << install << 1 << QStringLiteral(" is a fifo") + newDatabase + " (1016)";
    QTest::newRow("the database a folder: install")
        << database << "folder" << false << install << 1 << QStringLiteral(" is a folder") + newDatabase + " (5)";
    const QString newFolder = QStringLiteral(", not a folder; remove it (the next run makes the folder). (1016)");
    QTest::newRow("the registry folder a plain file: install")
        << "registry" << "file" << false << install << 1 << QStringLiteral(" is a plain file") + newFolder;
    QTest::newRow("the registry folder a fifo: install")
        << "registry" << "fifo" << false << install << 1 << QStringLiteral(" is a fifo") + newFolder;
    QTest::newRow("the registry folder a symbolic link: removal")
        << "registry" << "link" << true << removal << 1
        << QStringLiteral(" is a symbolic link to @TARGET@, and the root's own folders are never reached through one; "
                          "remove it (the next run makes the folder). (1016)");
    const QString closedRegistry = QStringLiteral(" cannot be read, written or searched by this user (mode 0000); "
                                                  "give this user the right to read, write and search it. (5)");
    QTest::newRow("the registry folder at mode 000: install")
        << "registry" << "mode 000" << false << install << 1 << closedRegistry;
    QTest::newRow("the database at mode 444: removal")
        << database << "mode 444" << true << removal << 1
        << QStringLiteral(" cannot be written by this user (mode 0444); give this user the right to read and write "
                          "it. (5)");
    const QString newLock = QStringLiteral(", not a plain file; remove it (the next run makes the file). (29)");
    QTest::newRow("installer.lock a folder: install")
        << "installer.lock" << "folder" << false << install << 1 << QStringLiteral(" is a folder") + newLock;
    QTest::newRow("installer.lock a folder: check")
        << "installer.lock" << "folder" << false << check << 2 << QStringLiteral(" is a folder") + newLock;
    QTest::newRow("installer.lock a symbolic link: install")
        << "installer.lock" << "link" << false << install << 1 << QStringLiteral(" is a symbolic link") + newLock;
    QTest::newRow("installer.lock a fifo: install")
        << "installer.lock" << "fifo" << false << install << 1 << QStringLiteral(" is a fifo") + newLock;
    QTest::newRow("msi-install.lock a folder: install")
        << "msi-install.lock" << "folder" << false << install << 1 << QStringLiteral(" is a folder") + newLock;
    // The root itself, where this user may not make its files, or the
    // folder that keeps it from being made: never a file inside a folder
    // that was never made.
    const QString closedRoot = QStringLiteral(" cannot be written by this user (mode 0555); give this user the right "
                                              "to read, write and search it. (5)");
    QTest::newRow("the root at mode 555: install") << "" << "mode 555" << false << install << 1 << closedRoot;
    QTest::newRow("the root at mode 555: check") << "" << "mode 555" << false << check << 2 << closedRoot;
    QTest::newRow("the root's folders in a folder at mode 555: install")
        << "" << "below mode 555" << false << install << 1
        << QStringLiteral(" cannot be written by this user (mode 0555); give this user the right to write and search "
                          "it. (5)");
    QTest::newRow("the root a read-only mount: install")
        << "mounted" << "read-only mount" << false << install << 1
        << QStringLiteral(" lies on a file system mounted read-only; mount it for writing. (5)");
}

void tst_ConfinedRuns::rootEntryInTheWay()
{
    QFETCH(QString, entry);
    QFETCH(QString, what);
    QFETCH(bool, installed);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, cause);

    if (installed) {
        const RunResult first = run(m_program, m_root->path(), {QStringLiteral("/S=1")}, kRunLimitMs);
        QVERIFY2(first.finished && first.exitCode == 0, qPrintable(first.output));
    }
    const QString path = QDir::cleanPath(m_root->filePath(entry));
    const bool folder = entry == QLatin1String("registry") || entry.isEmpty();
    // The root the run is pointed at: the root, a root to be made below a
    // folder this user may not write, or one on a read-only mount.
    const bool below = what == QLatin1String("below mode 555");
    const bool readOnly = what == QLatin1String("read-only mount");
    const QString runRoot = below ? path + QStringLiteral("/a/b/root") : readOnly ? path : m_root->path();
    std::unique_ptr<SmallDisk> disk;
    if (readOnly) {
        disk = std::make_unique<SmallDisk>(path, "1m");
        if (!disk->mounted())
            QSKIP("a tmpfs is mounted only where the tests run as root");
        QVERIFY(disk->makeReadOnly());
    } else if (below) {
        what = QStringLiteral("mode 555");
    }
    // What stood there goes aside, out of the root (a link leads to it).
    const QString target = outside(QStringLiteral("moved"));
    if (!what.startsWith(QLatin1String("mode ")) && !readOnly && QFileInfo::exists(path)) {
        if (what == QLatin1String("link"))
            QVERIFY(QDir().rename(path, target));
        else
            QVERIFY(folder ? QDir(path).removeRecursively() : QFile::remove(path));
    }
    if (what == QLatin1String("link")) {
        if (!QFileInfo::exists(target))
            QVERIFY(folder ? QDir().mkpath(target) : testsupport::writeFile(target, "a person's own file"));
        QVERIFY(QFile::link(target, path));
    } else if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (what == QLatin1String("file")) {
        QVERIFY(testsupport::writeFile(path, "not a folder"));
    } else if (!readOnly) {
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(what.mid(5).toUInt(nullptr, 8))), 0);
    }
    // Its rights come back, so that the root can be removed.
    const bool permissions = what.startsWith(QLatin1String("mode "));
    const auto reopened = qScopeGuard([path, folder, permissions] {
        if (permissions)
            ::chmod(QFile::encodeName(path).constData(), folder ? 0755 : 0644);
    });
    const mode_t planted = entryType(path);
    cause.replace(QStringLiteral("@TARGET@"), target);

    const bool checks = arguments.contains(QStringLiteral("/CHECK_WU"));
    if (checks)
        m_root->writeSystemIni("[system]\nonline=false\n");
    const RunResult result =
        run(checks ? m_withWebUpdate : m_program, runRoot, arguments, kRunLimitMs, permissions);
    QVERIFY2(result.finished, "the run did not end: it waits on what stands in the root");
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.output));
    // The last line: the window's message, or why the check did not take
    // place.
    const QString last = result.output.trimmed().section(QLatin1Char('\n'), -1);
    QVERIFY2(last.endsWith(path + cause), qPrintable(last));
    // A root that could not be made says so, and nothing of it is made.
    if (below) {
        QVERIFY2(last.contains(QStringLiteral("The system root %1 cannot be made: ").arg(runRoot)), qPrintable(last));
        QCOMPARE(entryType(path + QStringLiteral("/a")), mode_t(0));
    }
    // What stands there is left as it is, and so is what a link leads to.
    QCOMPARE(entryType(path), planted);
    if (what == QLatin1String("link"))
        QVERIFY(QFileInfo::exists(target));
}

void tst_ConfinedRuns::refusedRunSpeaksItsLanguage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");  // "root": a root that cannot be made; "admin": a user who is no administrator
    QTest::addColumn<QString>("told"); // the last line after "Corvane Marl Suite: "; @ the folder at mode 555

    // A root below a folder this user may not write (mode 0555), as a user
    // who is not root: refused before anything is read from the root, in
    // the language /L names, the window's own words and the root's alike.
    // The system's text for the code stays as on an English system.
    const QStringList silent{QStringLiteral("/S=1")};
    QTest::newRow("English")
        << silent << "root"
        << "Installation operation failed. Access is denied. The system root @/a/b/root cannot be made: @ cannot be "
           "written by this user (mode 0555); give this user the right to write and search it. (5)";
    QTest::newRow("German")
        << (silent + QStringList{QStringLiteral("/L=1031")}) << "root"
        << QStringLiteral("Der Installationsvorgang ist fehlgeschlagen. Access is denied. Der Systemstammordner "
                          "@/a/b/root kann nicht angelegt werden: @ kann von diesem Benutzer nicht beschrieben werden "
                          "(Modus 0555); geben Sie diesem Benutzer das Recht zum Schreiben und Durchsuchen. (5)");
    QTest::newRow("Arabic")
        << (silent + QStringList{QStringLiteral("/L=1025")}) << "root"
        << QStringLiteral("فشلت عملية التثبيت. Access is denied. لا يمكن إنشاء المجلد الجذر للنظام @/a/b/root: @ لا "
                          "يمكن لهذا المستخدم الكتابة فيه (الوضع 0555)؛ امنح هذا المستخدم حق الكتابة فيه والبحث فيه. "
                          "(5)");
    // A forced removal speaks the language the suite was installed in,
    // whatever /L says; where that cannot be read, none.
    QTest::newRow("a forced removal, /L aside")
        << (silent + QStringList{QStringLiteral("/L=1031"), QStringLiteral("/X")}) << "root"
        << "Installation operation failed. Access is denied. The system root @/a/b/root cannot be made: @ cannot be "
           "written by this user (mode 0555); give this user the right to write and search it. (5)";
    // A run on the installed suite speaks the language it was installed
    // in, whatever /L says; where none is stored, none: once it knows what
    // it does, the command line's language gives way.
    QTest::newRow("on the installed suite, no language stored")
        << (silent + QStringList{QStringLiteral("/L=1031")}) << "installed" << "Installation operation failed.";
    // An initialisation error comes before the window sets the run's
    // language: it is in /L's all the same.
    QTest::newRow("an initialisation error in German")
        << (silent + QStringList{QStringLiteral("/L=1031")}) << "admin"
        << QStringLiteral("Sie haben nicht die nötigen Rechte, um diese Installation abzuschließen. Melden Sie sich "
                          "als Administrator an und wiederholen Sie die Installation.");
}

void tst_ConfinedRuns::refusedRunSpeaksItsLanguage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    QFETCH(QString, told);

    if (m_threeLanguages.isEmpty()) {
        const QString folder = m_work.filePath(QStringLiteral("languages"));
        Suite suite(folder);
        QString error;
        QVERIFY2(buildTwoPackageSuite(suite, &error), qPrintable(error));
        QVERIFY(suite.setConfiguration(twoPackageConfiguration(QStringLiteral("2057,1031,1025"))));
        for (const char *code : {"eng", "ger", "ara"}) {
            const QString name = QStringLiteral("installer_2_5_%1.qm").arg(QLatin1String(code));
            const QByteArray catalogue = testsupport::readFile(QStringLiteral(TEST_CATALOGUE_DIR "/") + name);
            QVERIFY2(!catalogue.isEmpty(), qPrintable(name));
            QVERIFY(suite.addFile(QStringLiteral("Installer/Language/") + name, catalogue));
        }
        m_threeLanguages =
            suite.makePayloadProgram(&error, QStringLiteral(INSTALLER_PROGRAM), folder + QStringLiteral("/setup"));
        QVERIFY2(!m_threeLanguages.isEmpty(), qPrintable(error));
    }

    QString runRoot = m_root->path();
    const QString closed = outside(QStringLiteral("closed"));
    const bool refusedRoot = why == QLatin1String("root");
    if (refusedRoot) {
        QVERIFY(QDir().mkpath(closed));
        QCOMPARE(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
        runRoot = closed + QStringLiteral("/a/b/root");
    } else if (why == QLatin1String("installed")) {
        const RunResult installed = run(m_threeLanguages, runRoot, {QStringLiteral("/S=1"), QStringLiteral("/L=2057")},
                                        kRunLimitMs);
        QVERIFY2(installed.finished && installed.exitCode == 0, qPrintable(installed.output));
        platform::RegKeyHolder key;
        QCOMPARE(platform::registry()->RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE,
                                                    QStringLiteral("SOFTWARE\\Corvane\\Installer\\") + kStudioCode,
                                                    platform::KEY_ALL_ACCESS, key.out()),
                 long(platform::ERROR_SUCCESS));
        QCOMPARE(platform::registry()->RegDeleteValue(key.get(), QStringLiteral("LangID")),
                 long(platform::ERROR_SUCCESS));
        // The removal a silent run on the suite makes fails.
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                       QStringLiteral("[%1.remove]\nresult=1603\n").arg(kStudioCode).toUtf8()));
    } else {
        m_root->writeSystemIni("[system]\nadministrator=false\n");
    }
    const auto reopened = qScopeGuard([closed] { ::chmod(QFile::encodeName(closed).constData(), 0755); });
    const RunResult result = run(m_threeLanguages, runRoot, arguments, kRunLimitMs, refusedRoot);
    QVERIFY2(result.finished, qPrintable(result.output));
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    const QString last = result.output.trimmed().section(QLatin1Char('\n'), -1);
    told.replace(QLatin1Char('@'), closed);
    if (why == QLatin1String("installed")) {
        QVERIFY2(last.startsWith(QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: ") + told), qPrintable(last));
        QVERIFY2(result.output.contains(QStringLiteral("setLanguage() no language chosen")), qPrintable(result.output));
        return;
    }
    QCOMPARE(last, QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: ") + told);
    if (refusedRoot)
        QCOMPARE(entryType(closed + QStringLiteral("/a")), mode_t(0));
}

void tst_ConfinedRuns::removalNeedsNoFolderItDoesNotUse()
{
    // The suite installed elsewhere; then the program files folder is no
    // folder any more.
    const QStringList elsewhere{QStringLiteral("/S=1"), QStringLiteral("/T=C:\\Apps\\Marl")};
    RunResult result = run(m_program, m_root->path(), elsewhere, kRunLimitMs);
    QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));
    const QString installed = drivePath(QStringLiteral("Apps/Marl/Studio/studio.txt"));
    QVERIFY(QFileInfo::exists(installed));
    const QString programFiles = drivePath(QStringLiteral("Program Files"));
    QVERIFY(QDir(programFiles).removeRecursively());
    QVERIFY(testsupport::writeFile(programFiles, "not a folder"));

    // A removal uses nothing there: it removes the suite. An install would
    // need the folder, whatever its target.
    result = run(m_program, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/X")}, kRunLimitMs);
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY(!QFileInfo::exists(installed));
    QVERIFY(!suitefixture::uninstallEntryExists(kStudioCode));
    QCOMPARE(testsupport::readFile(programFiles), QByteArray("not a folder"));
}

void tst_ConfinedRuns::checkMakesOnlyTheTeasers()
{
    // Offline, a check takes the teasers from the payload's list.
    m_root->writeSystemIni("[system]\nonline=false\n");
    const QMap<QString, QByteArray> before = testsupport::treeBelow(drivePath(QString()));
    const RunResult result = run(m_withWebUpdate, m_root->path(), {QStringLiteral("/CHECK_WU")}, kRunLimitMs);
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    // What is new lies in the unpack cache, where the teasers go.
    const QMap<QString, QByteArray> after = testsupport::treeBelow(drivePath(QString()));
    // What may be new: the teaser folder of the unpack cache (when the
    // teasers were read before the check ended), the folders on its way,
    // and what lies in it; no setup copy, configuration or package, and no
    // target folder.
    const QString teasers = QStringLiteral("ProgramData/MarlInstallerCache/") + kStudioCode + QStringLiteral("/Installer/Teasers");
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.contains(it.key()))
            continue;
        const bool onTheWay = teasers.startsWith(it.key() + QLatin1Char('/')) && it.value() == "<folder>";
        QVERIFY2(onTheWay || it.key() == teasers || it.key().startsWith(teasers + QLatin1Char('/')), qPrintable(it.key()));
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());

    // On a root that is not there yet, what every run makes of it (its
    // layout with the default system.ini, its lock file) and the cache's
    // folders on the way to the teasers; nothing else.
    QTemporaryDir parent;
    const QString fresh = parent.filePath(QStringLiteral("root"));
    const RunResult onFresh = run(m_withWebUpdate, fresh, {QStringLiteral("/CHECK_WU")}, kRunLimitMs);
    QVERIFY2(onFresh.finished && onFresh.exitCode == 0, qPrintable(onFresh.output));
    const QStringList rootMade{QStringLiteral("drive"), QStringLiteral("drive/Program Files"),
                               QStringLiteral("drive/ProgramData"), QStringLiteral("drive/Temp"),
                               QStringLiteral("installer.lock"), QStringLiteral("registry"),
                               QStringLiteral("system.ini"), QStringLiteral("trust")};
    const QString freshTeasers = QStringLiteral("drive/") + teasers;
    QDirIterator made(fresh, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    QStringList found;
    while (made.hasNext()) {
        const QString entry = QDir(fresh).relativeFilePath(made.next());
        found << entry;
        const bool toTheTeasers = freshTeasers.startsWith(entry + QLatin1Char('/')) || entry == freshTeasers
            || entry.startsWith(freshTeasers + QLatin1Char('/'));
        QVERIFY2(rootMade.contains(entry) || toTheTeasers, qPrintable(entry));
    }
    for (const QString &entry : rootMade)
        QVERIFY2(found.contains(entry), qPrintable(entry));
}

void tst_ConfinedRuns::unpackFolder_data()
{
    QTest::addColumn<QString>("named");      // the folder named with /U=: @ROOT@ the system root, @OUT@ a folder
                                             // outside it, where "named" is a link to "real"
    QTest::addColumn<QString>("linkTo");     // when not empty, @OUT@/named is a link to it (else to @OUT@/real)
    QTest::addColumn<QString>("unpackedIn"); // where the payload lands; empty: the run is refused

    // A folder outside the root reached through a link of the person's
    // own: the unpack goes where it says.
    QTest::newRow("a person's folder through a person's link")
        << "@OUT@/named/Suite" << QString() << "@OUT@/real/Suite";
    // The root's own folders hold the root's own files only: named so, or
    // reached through a link.
    QTest::newRow("the root") << "@ROOT@" << QString() << QString();
    QTest::newRow("the root's registry folder") << "@ROOT@/registry" << QString() << QString();
    QTest::newRow("the root's trust folder") << "@ROOT@/trust" << QString() << QString();
    QTest::newRow("a person's link to the root's registry folder")
        << "@OUT@/named" << "@ROOT@/registry" << QString();
    QTest::newRow("a person's link to a missing folder in the root")
        << "@OUT@/named/Suite" << "@ROOT@/unpacked" << QString();
}

void tst_ConfinedRuns::unpackFolder()
{
    QFETCH(QString, named);
    QFETCH(QString, linkTo);
    QFETCH(QString, unpackedIn);
    auto expand = [this](QString path) {
        return path.replace(QStringLiteral("@ROOT@"), m_root->path())
            .replace(QStringLiteral("@OUT@"), QDir::cleanPath(outside()));
    };
    const QString real = outside(QStringLiteral("real"));
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QFile::link(linkTo.isEmpty() ? real : expand(linkTo), outside(QStringLiteral("named"))));
    // The root's own folders, as they stand.
    const QStringList own{m_root->path(), m_root->filePath(QStringLiteral("registry")),
                          m_root->filePath(QStringLiteral("trust"))};
    const QMap<QString, QByteArray> trustBefore = testsupport::treeBelow(own.last());

    const RunResult result =
        run(m_program, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/U=") + expand(named)}, kRunLimitMs);
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    if (!unpackedIn.isEmpty()) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QVERIFY(QFileInfo(expand(unpackedIn) + QStringLiteral("/Installer/Configuration.icf")).isFile());
        QVERIFY(QFileInfo(expand(unpackedIn) + QStringLiteral("/Packages/Studio/Setup/studio.msi")).isFile());
        return;
    }
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral(" lies in the system root ")), qPrintable(result.output));
    // Nothing of the payload among the root's own files.
    for (const QString &folder : own) {
        QVERIFY2(!QFileInfo::exists(folder + QStringLiteral("/Installer")), qPrintable(folder));
        QVERIFY2(!QFileInfo::exists(folder + QStringLiteral("/Packages")), qPrintable(folder));
    }
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("unpacked"))));
    QCOMPARE(testsupport::treeBelow(own.last()), trustBefore);
}

QTEST_GUILESS_MAIN(tst_ConfinedRuns)
#include "tst_confinedruns.moc"
