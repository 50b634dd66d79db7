/*
 * Tests CResourceHandler against a ProgramFileUnpacker built on a program image in a temporary
 * folder. init gives each test a fresh temporary folder and system root, and the tests write
 * source files under program/ and check what reaches cache/ or other places. Tests of
 * StartResourceCopy gather the resourceFilesCopied signal into a list, while tests of CopyFolder
 * call it directly and read back the files, digests and folders the unpacker noted. Other tests
 * cover links and fifos planted in a target, destruction while a copy runs, repair and restore of
 * the user's TMP and TEMP values, the path builders and UTF-16 text tables.
 */
#include "engine/resourcehandler.h"
#include "engine/unpacker.h"
#include "payloadfixture.h"
#include "programfileunpacker.h"
#include "platform/registry/registry.h"
#include "testsupport.h"
#include "threadsrefused.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

using testsupport::readFile;

namespace {

// The folders resourceCopy expects StartResourceCopy to copy; the same test checks that
// Installer/Graphic, which is not listed, is never copied.
const QStringList kResourceFolders{
    QStringLiteral("Installer/Language/"),
    QStringLiteral("Installer/Eula/"),
    QStringLiteral("Installer/CommonCustomActions/"),
    QStringLiteral("Installer/Teasers/"),
};

// What tempFolderRepair expects in both TMP and TEMP once CheckTempFolder has repaired an unusable
// temporary folder; TMP must also be stored as REG_EXPAND_SZ.
const QString kRepaired = QStringLiteral("%USERPROFILE%\\Local Settings\\Temp");

} // namespace

class tst_ResourceHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startResults_data();
    void startResults();
    void resourceCopy_data();
    void resourceCopy();
    void copyFolderReplacesFiles();
    void packageCopyKeepsTheDigestsOfItsBytes();
    void copyFolderFailures();
    void copyOntoItselfKeepsFiles();
    void copyNeverFollowsLinks();
    void copyIntoTheDriveStaysThere_data();
    void copyIntoTheDriveStaysThere();
    void destroyedWhileCopying();
    void packageFolderCopy();
    void tempFolderRepair_data();
    void tempFolderRepair();
    void pathBuilders();
    void textTables();

private:
    // source() and target() end in a slash so tests can append relative names directly;
    // target().chopped(1) gives the spelling without it.
    QString source() const { return m_dir->filePath(QStringLiteral("program/")); }
    QString target() const { return m_dir->filePath(QStringLiteral("cache/")); }
    // The program image every ProgramFileUnpacker in these tests is built on; init writes it
    // before each test.
    QString program() const { return source() + QStringLiteral("installer"); }
    void writeResources(const QStringList &folders);

    // Per-test folder holding program/, cache/ and the outside/ and elsewhere folders that must
    // stay untouched.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Temporary system root; its drive/ folder holds the cache path used for link tests and the
    // Temp folder that tempFolderRepair breaks.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_ResourceHandler::init()
{
    // A new folder for each test and data row, so files written by one row never show up in the
    // next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    QVERIFY(m_dir->isValid());
    // Written before any test body runs, because every unpacker opens program() and startResults
    // overwrites it only for its packed rows.
    QVERIFY(testsupport::writeFile(program(), payloadfixture::programImage()));
}

void tst_ResourceHandler::cleanup()
{
    // Released in the reverse order of creation.
    m_root.reset();
    m_dir.reset();
}

// Writes a.txt, whose content is the folder's own name, and Sub/b.txt into each folder, so a copy
// can be checked for content and one nested level; for "Installer/Eula/" a.txt holds
// "Installer/Eula/". Folder names must end in a slash since they are joined without a separator.
void tst_ResourceHandler::writeResources(const QStringList &folders)
{
    for (const QString &folder : folders) {
        QVERIFY(testsupport::writeFile(source() + folder + QStringLiteral("a.txt"), folder.toUtf8()));
        QVERIFY(testsupport::writeFile(source() + folder + QStringLiteral("Sub/b.txt"), "b"));
    }
}

void tst_ResourceHandler::startResults_data()
{
    QTest::addColumn<bool>("packed");
    QTest::addColumn<QString>("targetFolder");
    QTest::addColumn<int>("result");
    // Rows: a packed program yields 9 whether a target is given or not, an unpacked one yields 8
    // without a target and 0 with one, and only 0 starts a copy.
    QTest::newRow("packed") << true << "cache" << 9;
    QTest::newRow("packed, no target") << true << "" << 9;
    QTest::newRow("no target") << false << "" << 8;
    QTest::newRow("started") << false << "cache" << 0;
}

void tst_ResourceHandler::startResults()
{
    QFETCH(bool, packed);
    QFETCH(QString, targetFolder);
    QFETCH(int, result);

    writeResources(kResourceFolders);
    if (packed) {
        // Appends an archive holding one file to the image, so Init finds a payload and returns 0
        // where the plain image returns 2.
        QVERIFY(payloadfixture::writeProgram(program(), payloadfixture::programImage(),
                                             payloadfixture::writerArchive({payloadfixture::file(
                                                 QStringLiteral("a.txt"), "a")})));
    }
    ProgramFileUnpacker unpacker(program());
    QCOMPARE(unpacker.Init(this), packed ? 0 : 2);
    CResourceHandler handler(&unpacker);
    handler.SetRoot(source());
    QList<bool> reports;
    connect(&handler, &CResourceHandler::resourceFilesCopied, this, [&reports](bool ok) { reports.append(ok); });

    // An empty targetFolder column passes a null QString, not an empty path.
    QCOMPARE(handler.StartResourceCopy(0, targetFolder.isEmpty() ? QString() : target(), QString()), result);
    if (result == 0) {
        // QTRY_COMPARE runs the event loop until the single report from the copy has been
        // delivered.
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports.first(), true);
    } else {
        // No thread ran: nothing is copied, nothing is reported.
        QCoreApplication::processEvents();
        // processEvents flushes anything queued, so an empty list means no report was sent rather
        // than one not yet delivered.
        QVERIFY(reports.isEmpty());
        QVERIFY(!QFileInfo::exists(target()));
    }
}

void tst_ResourceHandler::resourceCopy_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("blockedFolder");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("noThread"); // the system refuses the copy's thread
    QTest::newRow("all four folders") << kResourceFolders << QString() << true << false;
    QStringList noTeasers = kResourceFolders;
    // Drops the last entry, Installer/Teasers/, so that folder is absent from the source.
    noTeasers.removeLast();
    // A folder the suite does not have is nothing to copy.
    QTest::newRow("no teasers in the suite") << noTeasers << QString() << true << false;
    // Any folder that cannot be copied counts, not only the last one.
    QTest::newRow("licence texts cannot be written")
        << kResourceFolders << QStringLiteral("Installer/Eula") << false << false;
    // The blocked folder is the last of the four here and a middle one in the row before, so both
    // positions are checked.
    QTest::newRow("teasers cannot be written")
        << kResourceFolders << QStringLiteral("Installer/Teasers") << false << false;
    // No thread to be had: the copy is made on the calling thread, and
    // reported as any.
    QTest::newRow("all four folders, no thread to copy on") << kResourceFolders << QString() << true << true;
    QTest::newRow("teasers cannot be written, no thread to copy on")
        << kResourceFolders << QStringLiteral("Installer/Teasers") << false << true;
}

void tst_ResourceHandler::resourceCopy()
{
    QFETCH(QStringList, present);
    QFETCH(QString, blockedFolder);
    QFETCH(bool, ok);
    QFETCH(bool, noThread);

    // Only the present folders are written; the missing one must neither fail the copy nor appear
    // in the target.
    writeResources(present);
    // A file where the folder should go makes that folder's copy fail.
    if (!blockedFolder.isEmpty())
        testsupport::writeFile(target() + blockedFolder, "in the way");
    // A file in a folder outside kResourceFolders; the last check of this test shows its folder
    // never reaches the target.
    testsupport::writeFile(source() + QStringLiteral("Installer/Graphic/g.png"), "not copied");
    ProgramFileUnpacker unpacker(program());
    CResourceHandler handler(&unpacker);
    handler.SetRoot(source());
    QList<bool> reports;
    connect(&handler, &CResourceHandler::resourceFilesCopied, this, [&reports](bool r) { reports.append(r); });

    {
        // The refusal lasts only for this block, so it covers just the StartResourceCopy call,
        // which must still return 0.
        std::optional<testsupport::ThreadsRefused> threads;
        if (noThread)
            threads.emplace();
        // chopped(1) strips the trailing slash, so the handler has to add its own separator before
        // the folder names.
        QCOMPARE(handler.StartResourceCopy(0, target().chopped(1), QString()), 0);
        if (threads)
            QVERIFY(threads->refused() > 0);
    }
    // Exactly one report is expected whether the copy ran on its own thread or on the calling one.
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports.first(), ok);
    for (const QString &folder : std::as_const(present)) {
        // Folders under the blocked one cannot be written and are skipped; all others must still
        // be complete, which shows one failing folder does not stop the rest.
        if (!blockedFolder.isEmpty() && folder.startsWith(blockedFolder))
            continue;
        QCOMPARE(readFile(target() + folder + QStringLiteral("a.txt")), folder.toUtf8());
        QCOMPARE(readFile(target() + folder + QStringLiteral("Sub/b.txt")), QByteArray("b"));
    }
    QVERIFY(!QFileInfo::exists(target() + QStringLiteral("Installer/Graphic")));
}

void tst_ResourceHandler::copyFolderReplacesFiles()
{
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Data/file.txt"), "new"));
    const QString old = target() + QStringLiteral("Data/file.txt");
    QVERIFY(testsupport::writeFile(old, "old"));
    QVERIFY(QFile::setPermissions(old, QFileDevice::ReadOwner));
    // kept.txt has no counterpart in the source; it must survive, so the copy merges into the
    // target rather than clearing it.
    QVERIFY(testsupport::writeFile(target() + QStringLiteral("Data/kept.txt"), "kept"));

    ProgramFileUnpacker unpacker(program());
    CResourceHandler handler(&unpacker);
    // Both the folder and its "*" pattern name the folder's content. The
    // copies (of package folders, which later runs install from) reach the
    // disk before they take their place, and their folder after.
    const testsupport::SyncRecorder recorder;
    QVERIFY(handler.CopyFolder(&handler, source() + QStringLiteral("Data/*"), target() + QStringLiteral("Data/")));
    // The recorder confirms the replaced file was synced together with its folder.
    QVERIFY(recorder.syncedWithItsFolder(old));
    QCOMPARE(readFile(old), QByteArray("new"));
    QCOMPARE(readFile(target() + QStringLiteral("Data/kept.txt")), QByteArray("kept"));
    // Same source given as a folder with a trailing slash and copied to a target without one; both
    // forms must produce Copy/file.txt.
    QVERIFY(handler.CopyFolder(&handler, source() + QStringLiteral("Data/"), target() + QStringLiteral("Copy")));
    QCOMPARE(readFile(target() + QStringLiteral("Copy/file.txt")), QByteArray("new"));

    // A file the unpacker keeps (a package a download brought) is not
    // copied over either.
    QVERIFY(testsupport::writeFile(target() + QStringLiteral("Copy/file.txt"), "downloaded"));
    // Once the unpacker lists this path as kept, the next copy must leave the downloaded content
    // in place.
    unpacker.SetKeptFiles({target() + QStringLiteral("Copy/file.txt")});
    QVERIFY(handler.CopyFolder(&handler, source() + QStringLiteral("Data/"), target() + QStringLiteral("Copy")));
    QCOMPARE(readFile(target() + QStringLiteral("Copy/file.txt")), QByteArray("downloaded"));
}

void tst_ResourceHandler::packageCopyKeepsTheDigestsOfItsBytes()
{
    const QString setup = QStringLiteral("Packages/Studio/Setup/");
    // File sizes of 300000, 70000 and zero bytes cover a large file, a nested one in Disk1 and an
    // empty file in the same digest check.
    const QMap<QString, QByteArray> files{
        {setup + QStringLiteral("studio.msi"), QByteArray(300000, 'p')},
        {setup + QStringLiteral("1031.mst"), "transform"},
        {setup + QStringLiteral("Disk1/data1.cab"), QByteArray(70000, 'c')},
        {setup + QStringLiteral("empty.cab"), QByteArray()},
    };
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(testsupport::writeFile(source() + it.key(), it.value()));
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Packages/Studio/Language/texts.txt"), "texts"));
    QVERIFY(testsupport::writeFile(source() + setup + QStringLiteral("kept.cab"), "from the folder"));
    QVERIFY(testsupport::writeFile(target() + setup + QStringLiteral("kept.cab"), "downloaded"));

    ProgramFileUnpacker unpacker(program());
    unpacker.SetKeptFiles({target() + setup + QStringLiteral("kept.cab")});
    CResourceHandler handler(&unpacker);
    // The fourth argument true asks for digests; the Language copy below omits it and so must
    // record none.
    QVERIFY(handler.CopyFolder(&handler, source() + setup, target() + setup, true));
    QVERIFY(handler.CopyFolder(&handler, source() + QStringLiteral("Packages/Studio/Language/"),
                               target() + QStringLiteral("Packages/Studio/Language/")));
    // Each file of the Setup folder has the digest of the bytes written,
    // which are the source's.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString copied = target() + it.key();
        QCOMPARE(readFile(copied), it.value());
        // The recorded digest is SHA-256 of the written bytes, which are the source's bytes.
        QCOMPARE(unpacker.UnpackedDigest(copied), QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256));
    }
    QVERIFY(unpacker.UnpackedInto(target() + setup));
    // A kept file is neither written nor noted; the other folders are
    // copied without digests.
    QCOMPARE(readFile(target() + setup + QStringLiteral("kept.cab")), QByteArray("downloaded"));
    QVERIFY(unpacker.UnpackedDigest(target() + setup + QStringLiteral("kept.cab")).isEmpty());
    QCOMPARE(readFile(target() + QStringLiteral("Packages/Studio/Language/texts.txt")), QByteArray("texts"));
    QVERIFY(unpacker.UnpackedDigest(target() + QStringLiteral("Packages/Studio/Language/texts.txt")).isEmpty());
    QVERIFY(!unpacker.UnpackedInto(target() + QStringLiteral("Packages/Studio/Language/")));

    // A folder copied onto itself (the program runs from its own unpack
    // folder) writes nothing, so nothing is noted.
    ProgramFileUnpacker inPlace(program());
    CResourceHandler own(&inPlace);
    // Source and target are the same path; the copy succeeds, but since nothing is written no
    // digest or folder is recorded.
    QVERIFY(own.CopyFolder(&own, source() + setup, source() + setup, true));
    QCOMPARE(readFile(source() + setup + QStringLiteral("studio.msi")), QByteArray(300000, 'p'));
    QVERIFY(inPlace.UnpackedDigest(source() + setup + QStringLiteral("studio.msi")).isEmpty());
    QVERIFY(!inPlace.UnpackedInto(source() + setup));
}

void tst_ResourceHandler::copyOntoItselfKeepsFiles()
{
    // The program runs from its own unpack folder: source and target are
    // the same folder, once by another spelling of its path.
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Installer/Language/installer_eng.qm"), "catalogue"));
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Packages/Studio/Setup/studio.msi"), "package"));
    ProgramFileUnpacker unpacker(program());
    CResourceHandler handler(&unpacker);
    QVERIFY(handler.CopyFolder(&handler, source() + QStringLiteral("Installer/Language/"),
                               source() + QStringLiteral("Installer/Language/")));
    QVERIFY(handler.CopyFolder(&handler, source() + QStringLiteral("Packages/Studio/Setup/*"),
                               source() + QStringLiteral("Packages/../Packages/Studio/Setup")));
    QCOMPARE(readFile(source() + QStringLiteral("Installer/Language/installer_eng.qm")), QByteArray("catalogue"));
    QCOMPARE(readFile(source() + QStringLiteral("Packages/Studio/Setup/studio.msi")), QByteArray("package"));
    // A target inside its own source is refused rather than copied into
    // itself without end.
    QVERIFY(!handler.CopyFolder(&handler, source() + QStringLiteral("Packages/"),
                                source() + QStringLiteral("Packages/Studio/Copy/")));
    // The refused copy left the source untouched.
    QCOMPARE(readFile(source() + QStringLiteral("Packages/Studio/Setup/studio.msi")), QByteArray("package"));
}

void tst_ResourceHandler::copyFolderFailures()
{
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Data/file.txt"), "new"));
    ProgramFileUnpacker unpacker(program());
    CResourceHandler handler(&unpacker);
    // A null first argument makes CopyFolder fail before anything else.
    QVERIFY(!handler.CopyFolder(nullptr, source() + QStringLiteral("Data/"), target()));
    // A source folder that does not exist is a failure, not an empty copy.
    QVERIFY(!handler.CopyFolder(&handler, source() + QStringLiteral("Missing/"), target()));
    // A folder where a file should go.
    QVERIFY(QDir().mkpath(target() + QStringLiteral("file.txt")));
    QVERIFY(!handler.CopyFolder(&handler, source() + QStringLiteral("Data/"), target()));
    // Without an unpacker the target folder cannot be made.
    CResourceHandler lonely(nullptr);
    // A handler built with no unpacker cannot create New/ and reports failure.
    QVERIFY(!lonely.CopyFolder(&lonely, source() + QStringLiteral("Data/"), target() + QStringLiteral("New/")));
}

void tst_ResourceHandler::copyNeverFollowsLinks()
{
    const QString outside = m_dir->filePath(QStringLiteral("outside/"));
    QVERIFY(testsupport::writeFile(outside + QStringLiteral("secret.txt"), "secret"));
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Data/plain.txt"), "plain"));
    // Both a file link and a folder link in the source point to outside/.
    QVERIFY(QFile::link(outside + QStringLiteral("secret.txt"), source() + QStringLiteral("Data/link.txt")));
    QVERIFY(QFile::link(outside.chopped(1), source() + QStringLiteral("Data/linkdir")));

    ProgramFileUnpacker unpacker(program());
    CResourceHandler handler(&unpacker);
    QVERIFY(handler.CopyFolder(&handler, source() + QStringLiteral("Data/"), target() + QStringLiteral("Data/")));
    QCOMPARE(readFile(target() + QStringLiteral("Data/plain.txt")), QByteArray("plain"));
    // Links are neither copied as links nor followed to their targets, and the copy as a whole
    // still succeeds with plain.txt.
    QVERIFY(!QFileInfo(target() + QStringLiteral("Data/link.txt")).exists());
    QVERIFY(!QFileInfo(target() + QStringLiteral("Data/linkdir")).exists());

    // A target folder that is a link is not written through.
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // The target Linked is itself a link to elsewhere; CopyFolder must fail and, per the next
    // line, write nothing through it.
    QVERIFY(QFile::link(elsewhere, target() + QStringLiteral("Linked")));
    QVERIFY(!handler.CopyFolder(&handler, source() + QStringLiteral("Data/"), target() + QStringLiteral("Linked/")));
    QVERIFY(QDir(elsewhere).isEmpty());
}

void tst_ResourceHandler::copyIntoTheDriveStaysThere_data()
{
    QTest::addColumn<QString>("place");   // below the cache folder in the root's drive
    QTest::addColumn<QString>("planted"); // folder link (out of the drive), file link, fifo
    QTest::addColumn<bool>("copied");

    // A folder link anywhere on the target path makes the copy fail; a file link or fifo standing
    // where a target file goes is replaced and the copy succeeds.
    QTest::newRow("a folder above the target a link out") << "Installer" << "folder link" << false;
    QTest::newRow("the target folder a link out") << "Installer/Language" << "folder link" << false;
    QTest::newRow("a target file a link") << "Installer/Language/a.txt" << "file link" << true;
    QTest::newRow("a target file a fifo") << "Installer/Language/a.txt" << "fifo" << true;
}

void tst_ResourceHandler::copyIntoTheDriveStaysThere()
{
    QFETCH(QString, place);
    QFETCH(QString, planted);
    QFETCH(bool, copied);

    writeResources({QStringLiteral("Installer/Language/")});
    // The cache folder lies in the temporary root's drive, while outside/ lies beyond it.
    const QString cache = m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/cache/"));
    const QString outside = m_dir->filePath(QStringLiteral("outside/"));
    QVERIFY(testsupport::writeFile(outside + QStringLiteral("own.txt"), "a person's own file"));
    QVERIFY(QDir().mkpath(outside + QStringLiteral("folder")));
    const QString path = cache + place;
    // Makes every parent of the planted path first, so only the last component is the link or
    // fifo.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (planted == QLatin1String("folder link"))
        QVERIFY(QFile::link(outside + QStringLiteral("folder"), path));
    else if (planted == QLatin1String("file link"))
        QVERIFY(QFile::link(outside + QStringLiteral("own.txt"), path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);

    ProgramFileUnpacker unpacker(program());
    CResourceHandler handler(&unpacker);
    QCOMPARE(handler.CopyFolder(&handler, source() + QStringLiteral("Installer/Language/"),
                                cache + QStringLiteral("Installer/Language/")),
             copied);
    // Nothing outside the drive was written or made.
    QCOMPARE(readFile(outside + QStringLiteral("own.txt")), QByteArray("a person's own file"));
    // Checked in every row, copied or not: the link targets outside the drive keep their content
    // and stay empty.
    QVERIFY(QDir(outside + QStringLiteral("folder")).isEmpty());
    if (copied) {
        QCOMPARE(readFile(cache + QStringLiteral("Installer/Language/a.txt")), QByteArray("Installer/Language/"));
        // isFile alone follows links, so !isSymLink is needed to show the file link was replaced,
        // not written through.
        QVERIFY(QFileInfo(cache + QStringLiteral("Installer/Language/a.txt")).isFile()
                && !QFileInfo(cache + QStringLiteral("Installer/Language/a.txt")).isSymLink());
        QCOMPARE(readFile(cache + QStringLiteral("Installer/Language/Sub/b.txt")), QByteArray("b"));
    }
}

void tst_ResourceHandler::destroyedWhileCopying()
{
    // Two hundred files give the copy thread enough work that it is normally still running when
    // the handler goes out of scope.
    for (int i = 0; i < 200; ++i)
        QVERIFY(testsupport::writeFile(source() + QStringLiteral("Installer/Language/f%1.txt").arg(i), "x"));
    ProgramFileUnpacker unpacker(program());
    QList<bool> reports;
    {
        CResourceHandler handler(&unpacker);
        handler.SetRoot(source());
        connect(&handler, &CResourceHandler::resourceFilesCopied, this, [&reports](bool r) { reports.append(r); });
        QCOMPARE(handler.StartResourceCopy(0, target(), QString()), 0);
        // The destructor stops the thread and waits for it.
    }
    QCoreApplication::processEvents();
    // After destruction no report has been delivered, even once pending events are processed.
    QVERIFY(reports.isEmpty());
}

void tst_ResourceHandler::packageFolderCopy()
{
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Packages/Tools/Language/1033.txt"), "lang"));
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Packages/Tools/Graphic/g.png"), "pic"));
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Packages/Tools/Setup/Tools.msi"), "msi"));
    ProgramFileUnpacker unpacker(program());
    CResourceHandler handler(&unpacker);
    handler.SetRoot(source());
    // A package name climbing out with ".." is rejected with 8 and nothing is started; the plain
    // name returns 0.
    QCOMPARE(handler.StartResourceCopy(0, target(), QStringLiteral("../Tools")), 8);
    QCOMPARE(handler.StartResourceCopy(0, target(), QStringLiteral("Tools")), 0);
    // The package's Graphic and Language folders are copied, while Setup is left out.
    QTRY_COMPARE(readFile(target() + QStringLiteral("Packages/Tools/Graphic/g.png")), QByteArray("pic"));
    QTRY_COMPARE(readFile(target() + QStringLiteral("Packages/Tools/Language/1033.txt")), QByteArray("lang"));
    QVERIFY(!QFileInfo::exists(target() + QStringLiteral("Packages/Tools/Setup")));
}

void tst_ResourceHandler::tempFolderRepair_data()
{
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("savedTmp"); // the user's TMP before; empty for none
    QTest::addColumn<bool>("userChangesTmp");

    QTest::newRow("usable folder: nothing changes") << true << "C:\\Temp" << false;
    QTest::newRow("broken, no TMP before") << false << "" << false;
    QTest::newRow("broken, TMP saved and restored") << false << "%TEMP%\\mine" << false;
    QTest::newRow("broken, user changed TMP again") << false << "%TEMP%\\mine" << true;
}

void tst_ResourceHandler::tempFolderRepair()
{
    QFETCH(bool, usable);
    QFETCH(QString, savedTmp);
    QFETCH(bool, userChangesTmp);

    platform::Registry *registry = platform::registry();
    // The Environment key of HKEY_CURRENT_USER in the platform registry; it is closed at the end
    // of the test.
    platform::RegKey key = 0;
    QCOMPARE(registry->RegCreateKeyEx(platform::HKEY_CURRENT_USER, QStringLiteral("Environment"),
                                      platform::KEY_ALL_ACCESS, &key),
             0L);
    if (!savedTmp.isEmpty())
        registry->RegSetValueEx(key, QStringLiteral("TMP"), platform::REG_SZ, platform::regStringData(savedTmp));
    auto value = [&](const QString &name, quint32 *type = nullptr) {
        QByteArray data;
        if (registry->RegQueryValueEx(key, name, type, &data) != 0)
            return QStringLiteral("<none>");
        return platform::regStringFromData(data);
    };
    if (!usable) {
        // A file where the temporary folder should be.
        const QString temp = m_root->filePath(QStringLiteral("drive/Temp"));
        QDir(temp).removeRecursively();
        // Replacing the temporary folder with a file is what makes CheckTempFolder see it as
        // unusable.
        QVERIFY(testsupport::writeFile(temp, "in the way"));
    }

    ProgramFileUnpacker unpacker(program());
    CResourceHandler handler(&unpacker);
    handler.CheckTempFolder();
    const QString before = savedTmp.isEmpty() ? QStringLiteral("<none>") : savedTmp;
    // With a usable folder nothing is written: TMP stays as seeded, TEMP stays absent, and a
    // restore changes nothing.
    if (usable) {
        QCOMPARE(value(QStringLiteral("TMP")), before);
        QCOMPARE(value(QStringLiteral("TEMP")), QStringLiteral("<none>"));
        handler.RestoreTempFolder();
        QCOMPARE(value(QStringLiteral("TMP")), before);
        return;
    }
    quint32 type = 0;
    // After repair TMP holds kRepaired as REG_EXPAND_SZ and TEMP is set to the same value.
    QCOMPARE(value(QStringLiteral("TMP"), &type), kRepaired);
    QCOMPARE(type, quint32(platform::REG_EXPAND_SZ));
    QCOMPARE(value(QStringLiteral("TEMP")), kRepaired);

    if (userChangesTmp)
        registry->RegSetValueEx(key, QStringLiteral("TMP"), platform::REG_SZ, platform::regStringData(QStringLiteral("D:\\own")));
    handler.RestoreTempFolder();
    if (userChangesTmp) {
        QCOMPARE(value(QStringLiteral("TMP")), QStringLiteral("D:\\own"));
    } else {
        QCOMPARE(value(QStringLiteral("TMP"), &type), before);
        if (!savedTmp.isEmpty())
            QCOMPARE(type, quint32(platform::REG_SZ));
    }
    // TEMP keeps the repaired value; a second restore does nothing.
    QCOMPARE(value(QStringLiteral("TEMP")), kRepaired);
    // Sets TMP back to the repaired value; the following restore must leave it, so a saved value
    // is restored only once.
    registry->RegSetValueEx(key, QStringLiteral("TMP"), platform::REG_EXPAND_SZ, platform::regStringData(kRepaired));
    handler.RestoreTempFolder();
    QCOMPARE(value(QStringLiteral("TMP")), kRepaired);
    registry->RegCloseKey(key);
}

void tst_ResourceHandler::pathBuilders()
{
    QString path = QStringLiteral("/cache");
    // A separator is added to "/cache", giving "/cache/Packages/Tools/".
    CResourceHandler::AppendPackageFolder(path, QStringLiteral("Tools"));
    QCOMPARE(path, QStringLiteral("/cache/Packages/Tools/"));
    // An empty second argument appends just Setup/ to the package folder.
    CResourceHandler::AppendSetupFolder(path, QString());
    QCOMPARE(path, QStringLiteral("/cache/Packages/Tools/Setup/"));
    path = QStringLiteral("/cache/");
    // With a trailing slash already present, no second separator appears.
    CResourceHandler::AppendLanguageFolder(path, QStringLiteral("Packages/Tools/"));
    QCOMPARE(path, QStringLiteral("/cache/Packages/Tools/Language/"));

    ProgramFileUnpacker unpacker(program());
    CResourceHandler handler(&unpacker);
    QString folder;
    // The root has no trailing slash, yet both folders come back with one between root and
    // Installer.
    handler.SetRoot(QStringLiteral("/source"));
    QVERIFY(handler.GetGraphicFolder(folder));
    QCOMPARE(folder, QStringLiteral("/source/Installer/Graphic/"));
    QVERIFY(handler.GetLanguageFolder(folder));
    QCOMPARE(folder, QStringLiteral("/source/Installer/Language/"));
}

void tst_ResourceHandler::textTables()
{
    // Lines are an id followed by quoted text; the comment line and both malformed lines yield no
    // entries, so id 12 has no text.
    const QString texts = QStringLiteral("// installer texts\r\n20146 \"English (UK)\"\r\n"
                                         "20151 \"Deutsch\"\r\nno id here\r\n12 unquoted\r\n");
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Installer/Language/texts.txt"),
                                   testsupport::utf16le(texts)));
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Installer/Language/none.txt"),
                                   testsupport::utf16le(QStringLiteral("// nothing\r\n"))));
    QVERIFY(testsupport::writeFile(source() + QStringLiteral("Packages/Tools/Language/pkg1031.txt"),
                                   testsupport::utf16le(QStringLiteral("1 \"Werkzeuge\"\r\n"))));
    ProgramFileUnpacker unpacker(program());
    CResourceHandler handler(&unpacker);

    QString text;
    // Before any table is loaded GetText returns 6.
    QCOMPARE(handler.GetText(20146, text), 6);
    QCOMPARE(handler.LoadTexts(QStringLiteral("missing.txt"), false), 2);
    // A file that exists but holds no entries gives 5, unlike the missing file's 2.
    QCOMPARE(handler.LoadTexts(QStringLiteral("none.txt"), false), 5);
    QCOMPARE(handler.LoadTexts(QStringLiteral("texts.txt"), false), 0);
    QCOMPARE(handler.GetText(20146, text), 0);
    QCOMPARE(text, QStringLiteral("English (UK)"));
    // The unquoted line left id 12 without text, so the lookup returns 4.
    QCOMPARE(handler.GetText(12, text), 4);
    QCOMPARE(handler.GetLanguageName(1031), QStringLiteral("Deutsch"));
    // Without a text the language name falls back to the decimal number.
    QCOMPARE(handler.GetLanguageName(1036), QStringLiteral("1036")); // no text for it
    QCOMPARE(handler.GetLanguageName(9999), QStringLiteral("9999"));

    QCOMPARE(handler.GetPackageText(7, 1, text), 6);
    // The file is found as Packages/Tools/Language/ plus the prefix and language number,
    // pkg1031.txt, and its texts are stored under package 7.
    QCOMPARE(handler.LoadPackageTexts(7, 1031, QStringLiteral("Tools"), QStringLiteral("pkg")), 0);
    QCOMPARE(handler.GetPackageText(7, 1, text), 0);
    QCOMPARE(text, QStringLiteral("Werkzeuge"));
    QCOMPARE(handler.GetPackageText(7, 2, text), 4);
    // A package folder of ".." is refused with 2.
    QCOMPARE(handler.LoadPackageTexts(8, 1031, QStringLiteral(".."), QStringLiteral("pkg")), 2);

    CResourceHandler lonely(nullptr);
    // Without an unpacker both loading texts and checking the skin file return 2.
    QCOMPARE(lonely.LoadTexts(QStringLiteral("texts.txt"), false), 2);
    QCOMPARE(lonely.CheckSkinFile(), 2);
}

// Provides the QCoreApplication whose event loop QTRY_COMPARE and processEvents run to deliver the
// handler's signals.
QTEST_GUILESS_MAIN(tst_ResourceHandler)
#include "tst_resourcehandler.moc"
