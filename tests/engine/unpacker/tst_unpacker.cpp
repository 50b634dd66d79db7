/*
 * Tests the unpacker through ProgramFileUnpacker. Each test writes a program file in a temporary
 * folder, makes an unpacker on it and calls Init, then sets an unpack folder and drives one unpack
 * call. The program file is either an image followed by an archive and a trailer, or the image
 * alone. The test then checks the status code, the files in the cache folder, the signals, the
 * sync records or the captured trace text. init and cleanup give every test function a fresh
 * temporary folder and system root, and close the packer afterwards. Tests that change
 * process-wide hooks (disk write limit, write charge, file size limit, trace flag) set them back
 * after the call under test.
 */
#include "config/installationsettings.h"
#include "config/unicodelinebuffer.h"
#include "engine/payloadarchive.h"
#include "engine/unpacker.h"
#include "payloadfixture.h"
#include "programfileunpacker.h"
#include "testsupport.h"

#include "config/trace.h"
#include "platform/gate/confined.h"
#include "platform/session/session.h"
#include "platform/system/diskspace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <optional>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using payloadfixture::Entry;
using testsupport::readFile;

namespace {

// Builds configuration text as UTF-16LE with CRLF line ends: a [GENERAL] section whose Origin key
// names the copy it came from. For example, config("disk") gives the UTF-16LE bytes of
// "[GENERAL]\r\nOrigin=disk\r\n". A test can then tell, by comparing bytes, whether the archive's
// copy, the one on disk or the fallback's copy reached the buffer or the cache.
QByteArray config(const QString &origin)
{
    return testsupport::utf16le(QStringLiteral("[GENERAL]\r\nOrigin=") + origin + QStringLiteral("\r\n"));
}

// The most a configuration file may hold.
constexpr qint64 kConfigurationBound = 4 * 1024 * 1024;

// The bytes written to a disk that fails (see failedEntryReported).
std::atomic<qint64> g_failingDiskWritten{0};

// Lists every file below folder, hidden ones included, at any depth, as paths relative to folder.
// Folders themselves are not listed, so folders left empty by an unpack do not show up in the
// comparisons.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The sort makes comparisons independent of the order the file system yields entries. The sort
    // is case sensitive, so "Installer/..." comes before "installer", the order the expected lists
    // in the tests use.
    files.sort();
    return files;
}

} // namespace

// Qt Test class: each private slot is a test function, and a slot ending in _data supplies the
// rows for the slot of the same name. init and cleanup run before and after each test function.
class tst_Unpacker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modes_data();
    void modes();
    void configuration_data();
    void configuration();
    void configurationSpecialNames_data();
    void configurationSpecialNames();
    void configurationWithinItsBound_data();
    void configurationWithinItsBound();
    void durableInTheCache_data();
    void durableInTheCache();
    void downloadsAreNotUnpackedOver_data();
    void downloadsAreNotUnpackedOver();
    void fallbackFolderThroughTheModel();
    void failedCopyIsAFailure();
    void unpackAll();
    void unpackAllSevenZip_data();
    void unpackAllSevenZip();
    void withoutPayload();
    void traversalNamesRefused();
    void linkEntryRefused();
    void storedModesKept();
    void failedEntryReported_data();
    void failedEntryReported();
    void unpackResources();
    void unpackResourcesNeedsFolder();
    void unpackMatchingFiles();
    void unpackPackageFiles_data();
    void unpackPackageFiles();
    void requestsInPayloadOrder_data();
    void requestsInPayloadOrder();
    void onePassWritesEveryRequest();
    void copyInstallerExecutable_data();
    void copyInstallerExecutable();
    void programThatIsNotTheOneRunning_data();
    void programThatIsNotTheOneRunning();
    void createPathTree_data();
    void createPathTree();
    void updateAndAppendConfiguration();

private:
    // Writes the program (image, marker, archive) in its own folder.
    QString makeProgram(const QList<Entry> &entries, bool withPayload = true);
    // Ends in a separator so callers append names directly, as in programFolder() + "installer".
    QString programFolder() const { return m_dir->filePath(QStringLiteral("program/")); }
    // The cache folder is not created by the tests; the unpacker makes it when the unpack folder
    // is set.
    QString cacheFolder() const { return m_dir->filePath(QStringLiteral("cache/")); }

    // Owned per test and reset in cleanup, which removes the temporary folder and everything
    // written below it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Released in cleanup before the temporary folder.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

// The check stops a test early if the temporary folder could not be made, before any path below it
// is used.
void tst_Unpacker::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    QVERIFY(m_dir->isValid());
}

// The packer is closed first, then the system root and the temporary folder are released in the
// reverse of the order init made them.
void tst_Unpacker::cleanup()
{
    PackerClose();
    m_root.reset();
    m_dir.reset();
}

// Writes the program at programFolder()/installer. With a payload, the file holds the program
// image, then an archive of entries, then the bytes "trailer". Without one, it holds the image
// alone, so Init finds no payload. The writes are not checked here; later comparisons fail if they
// did not happen.
QString tst_Unpacker::makeProgram(const QList<Entry> &entries, bool withPayload)
{
    const QString path = programFolder() + QStringLiteral("installer");
    if (withPayload) {
        payloadfixture::writeProgram(path, payloadfixture::programImage(), payloadfixture::writerArchive(entries),
                                     QByteArray("trailer"));
    } else {
        testsupport::writeFile(path, payloadfixture::programImage());
    }
    return path;
}

// Whether a copy is needed follows from the payload and the folder. Only the row with no payload
// and a folder other than the program's own needs one. Without a payload, Init answers
// UNPACK_NO_PAYLOAD_INIT whatever the folder.
void tst_Unpacker::modes_data()
{
    QTest::addColumn<bool>("payload");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("initResult");
    QTest::addColumn<bool>("needsCopy");

    QTest::newRow("packed") << true << false << int(CUnpacker::UNPACK_OK) << false;
    QTest::newRow("packed, in place") << true << true << int(CUnpacker::UNPACK_OK) << false;
    QTest::newRow("in place") << false << true << int(CUnpacker::UNPACK_NO_PAYLOAD_INIT) << false;
    QTest::newRow("copy") << false << false << int(CUnpacker::UNPACK_NO_PAYLOAD_INIT) << true;
}

void tst_Unpacker::modes()
{
    QFETCH(bool, payload);
    QFETCH(bool, inPlace);
    QFETCH(int, initResult);
    QFETCH(bool, needsCopy);

    ProgramFileUnpacker unpacker(makeProgram({payloadfixture::file(QStringLiteral("a.txt"), "a")}, payload));
    // Init is called twice to show that repeating it changes neither the answer nor the state read
    // below.
    QCOMPARE(unpacker.Init(this), initResult);
    // A second Init answers the same.
    QCOMPARE(unpacker.Init(this), initResult);
    const QString folder = inPlace ? programFolder() : cacheFolder();
    unpacker.SetUnpackFolder(folder);
    QCOMPARE(unpacker.IsPacked(), payload);
    QCOMPARE(unpacker.IsUnpackFolderSource(), inPlace);
    QCOMPARE(unpacker.NeedsCopy(), needsCopy);
    QCOMPARE(unpacker.GetUnpackFolder(), folder);
    // The folder need not exist before SetUnpackFolder. For the cache rows, this check shows the
    // unpacker created it.
    QVERIFY(QFileInfo(folder).isDir());

    // The folder is kept with a trailing separator.
    ProgramFileUnpacker other(unpacker.GetUnpackFolder());
    other.SetUnpackFolder(m_dir->filePath(QStringLiteral("plain")));
    QCOMPARE(other.GetUnpackFolder(), m_dir->filePath(QStringLiteral("plain/")));
}

// The rows fix the order in which copies are sought. The archive wins unless the unpack folder is
// the program's own; the file beside the program beats the fallback folder; a file found nowhere
// gives UNPACK_NOT_FOUND and leaves the buffer untouched. An empty unpackFolder means
// SetUnpackFolder is never called, and then nothing is copied. An empty origin means no text
// arrives.
void tst_Unpacker::configuration_data()
{
    QTest::addColumn<bool>("payload");
    QTest::addColumn<bool>("inArchive");
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("inFallback");
    QTest::addColumn<QString>("unpackFolder"); // "cache", "program" or none
    QTest::addColumn<bool>("readOnlyTarget");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("origin"); // whose text arrives; empty for none
    QTest::addColumn<bool>("copied");

    QTest::newRow("archive hit") << true << true << true << false << "cache" << false
                                 << int(CUnpacker::UNPACK_OK) << "archive" << false;
    QTest::newRow("archive hit before the folder is set")
        << true << true << false << false << "" << false << int(CUnpacker::UNPACK_OK) << "archive" << false;
    QTest::newRow("in place: the copy on disk wins")
        << true << true << true << false << "program" << false << int(CUnpacker::UNPACK_OK) << "disk" << false;
    QTest::newRow("not in the archive: from disk, copied")
        << true << false << true << false << "cache" << false << int(CUnpacker::UNPACK_OK) << "disk" << true;
    QTest::newRow("no payload: from disk, copied")
        << false << false << true << false << "cache" << false << int(CUnpacker::UNPACK_OK) << "disk" << true;
    QTest::newRow("no payload, no folder yet: read only")
        << false << false << true << false << "" << false << int(CUnpacker::UNPACK_OK) << "disk" << false;
    QTest::newRow("no payload, in place: nothing to copy")
        << false << false << true << false << "program" << false << int(CUnpacker::UNPACK_OK) << "disk" << false;
    QTest::newRow("fallback folder") << false << false << false << true << "cache" << false
                                     << int(CUnpacker::UNPACK_OK) << "fallback" << true;
    QTest::newRow("beside the program beats the fallback")
        << false << false << true << true << "cache" << false << int(CUnpacker::UNPACK_OK) << "disk" << true;
    QTest::newRow("missing") << false << false << false << false << "cache" << false
                             << int(CUnpacker::UNPACK_NOT_FOUND) << "" << false;
    QTest::newRow("missing from archive and disk")
        << true << false << false << false << "cache" << false << int(CUnpacker::UNPACK_NOT_FOUND) << "" << false;
    QTest::newRow("read-only copy of an earlier run replaced")
        << false << false << true << false << "cache" << true << int(CUnpacker::UNPACK_OK) << "disk" << true;
}

void tst_Unpacker::configuration()
{
    QFETCH(bool, payload);
    QFETCH(bool, inArchive);
    QFETCH(bool, besideProgram);
    QFETCH(bool, inFallback);
    QFETCH(QString, unpackFolder);
    QFETCH(bool, readOnlyTarget);
    QFETCH(int, status);
    QFETCH(QString, origin);
    QFETCH(bool, copied);

    const QString name = QStringLiteral("Configuration.icf");
    QList<Entry> entries{payloadfixture::file(QStringLiteral("Installer/Other.txt"), "other")};
    // When present, the configuration entry goes ahead of the other entry in the archive.
    if (inArchive)
        entries.prepend(payloadfixture::file(QStringLiteral("Installer/") + name, config(QStringLiteral("archive"))));
    const QString program = makeProgram(entries, payload);
    if (besideProgram)
        QVERIFY(testsupport::writeFile(programFolder() + QStringLiteral("Installer/") + name,
                                       config(QStringLiteral("disk"))));
    const QString fallback = m_dir->filePath(QStringLiteral("fallback/"));
    if (inFallback)
        QVERIFY(testsupport::writeFile(fallback + QStringLiteral("Installer/") + name,
                                       config(QStringLiteral("fallback"))));
    const QString target = cacheFolder() + QStringLiteral("Installer/") + name;
    // The copy an earlier run left in the cache is made read-only; the row expects the disk's text
    // to replace it anyway.
    if (readOnlyTarget) {
        QVERIFY(testsupport::writeFile(target, config(QStringLiteral("earlier run"))));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    }

    ProgramFileUnpacker unpacker(program);
    unpacker.Init(this);
    QCOMPARE(unpacker.IsPacked(), payload);
    // The fallback folder is handed over before the unpack folder; the "fallback folder" row
    // relies on it being consulted when nothing lies beside the program.
    unpacker.SetFallbackSourceFolder(fallback);
    if (unpackFolder == QLatin1String("cache"))
        unpacker.SetUnpackFolder(cacheFolder());
    else if (unpackFolder == QLatin1String("program"))
        unpacker.SetUnpackFolder(programFolder());

    // The bytes are appended to what the buffer holds.
    CUnicodeLineBuffer buffer(QByteArray("kept"));
    // The request folder uses a backslash here; other tests pass "Installer/" or "Installer", and
    // all find the same entry.
    QCOMPARE(unpacker.UnpackConfigurationFile(name, QStringLiteral("Installer\\"), buffer, false), status);
    // The buffer starts with "kept", so a hit must leave "kept" followed by the configuration's
    // bytes, not replace them.
    if (origin.isEmpty())
        QCOMPARE(buffer.Data(), QByteArray("kept"));
    else
        QCOMPARE(buffer.Data(), QByteArray("kept") + config(origin));

    // When nothing is copied, the cache must not hold the file. The read-only rows are left out of
    // that check, since their earlier copy is put there by the test.
    if (copied)
        QCOMPARE(readFile(target), config(origin));
    else if (!readOnlyTarget)
        QVERIFY(!QFileInfo::exists(target));
}

// The file beside the program is found and read, but writing its copy into the cache fails. The
// status must be UNPACK_COPY_FAILED, not success.
void tst_Unpacker::failedCopyIsAFailure()
{
    // The copy of a configuration file into the cache cannot be written
    // (the disk is full): the copy an earlier run left there is not this
    // installation's, and stays as it was.
    const QString name = QStringLiteral("Configuration.icf");
    const QString program = makeProgram({}, false);
    QVERIFY(testsupport::writeFile(programFolder() + QStringLiteral("Installer/") + name, config(QStringLiteral("disk"))));
    const QString target = cacheFolder() + QStringLiteral("Installer/") + name;
    QVERIFY(testsupport::writeFile(target, config(QStringLiteral("earlier run"))));

    ProgramFileUnpacker unpacker(program);
    unpacker.Init(this);
    unpacker.SetUnpackFolder(cacheFolder());
    // Zero bytes of room; the scope guard below puts -1 back when the function returns, including
    // after a failed QCOMPARE.
    platform::setDiskWriteLimit(0);
    const auto unlimited = qScopeGuard([] { platform::setDiskWriteLimit(-1); });
    CUnicodeLineBuffer buffer;
    QCOMPARE(unpacker.UnpackConfigurationFile(name, QStringLiteral("Installer\\"), buffer, false),
             int(CUnpacker::UNPACK_COPY_FAILED));
    // The earlier run's copy must still hold its old text; a failed copy must not truncate or
    // half-write it.
    QCOMPARE(readFile(target), config(QStringLiteral("earlier run")));
}

// No payload and no unpack folder here, so the only copy of the configuration is the one in the
// fallback folder.
void tst_Unpacker::fallbackFolderThroughTheModel()
{
    // A model made on an unpacker hands it the folder that serves the
    // configuration files missing beside the program.
    ProgramFileUnpacker unpacker(makeProgram({}, false));
    unpacker.Init(this);
    const QString fallback = m_dir->filePath(QStringLiteral("fallback/"));
    QVERIFY(testsupport::writeFile(fallback + QStringLiteral("Installer/Configuration.icf"),
                                   config(QStringLiteral("fallback"))));
    CInstallationSettings cleanup(&unpacker);
    // The model answers true when it has an unpacker to pass the folder to.
    QVERIFY(cleanup.SetUnpackerFallbackFolder(fallback));
    CUnicodeLineBuffer buffer;
    // No unpack folder was set, so the text is read into the buffer without being copied anywhere.
    QCOMPARE(unpacker.UnpackConfigurationFile(QStringLiteral("Configuration.icf"), QStringLiteral("Installer/"),
                                              buffer, false),
             int(CUnpacker::UNPACK_OK));
    QCOMPARE(buffer.Data(), config(QStringLiteral("fallback")));

    // A model made without an unpacker has nobody to tell.
    CInstallationSettings settings;
    // A model made with no unpacker answers false.
    QVERIFY(!settings.SetUnpackerFallbackFolder(fallback));
}

// Each row is expected to leave the buffer empty. Installer_0.txt and an empty name give status 0.
// ".." and a name that holds a folder give 1, although entries at those paths exist.
void tst_Unpacker::configurationSpecialNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::newRow("Installer_0.txt is never read") << QStringLiteral("Installer_0.txt") << 0;
    QTest::newRow("empty name") << QString() << 0;
    QTest::newRow("climbing name refused") << QStringLiteral("..") << 1;
    QTest::newRow("name with a folder refused") << QStringLiteral("Sub/Configuration.icf") << 1;
}

void tst_Unpacker::configurationSpecialNames()
{
    QFETCH(QString, name);
    QFETCH(int, status);

    // Every candidate exists in the archive and beside the program.
    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("Installer/Installer_0.txt"), "zero"),
        payloadfixture::file(QStringLiteral("Installer/Sub/Configuration.icf"), "sub"),
    };
    ProgramFileUnpacker unpacker(makeProgram(entries));
    // Installer_0.txt is also written beside the program, so neither source can supply it.
    testsupport::writeFile(programFolder() + QStringLiteral("Installer/Installer_0.txt"), "zero");
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    CUnicodeLineBuffer buffer;
    QCOMPARE(unpacker.UnpackConfigurationFile(name, QStringLiteral("Installer/"), buffer, true), status);
    // Every row must leave the buffer empty, including the rows that return 0.
    QCOMPARE(buffer.Size(), qsizetype(0));
}

// The bound is 4 * 1024 * 1024 = 4194304 bytes. A file of exactly that size is read; 4194305 bytes
// is refused. The 3 GB row (3 << 30 = 3221225472 bytes) uses a sparse file, so it takes little
// real disk space.
void tst_Unpacker::configurationWithinItsBound_data()
{
    QTest::addColumn<QString>("where"); // in the payload, beside the program (copy mode), in place
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");

    QTest::newRow("in the payload, at the bound") << "payload" << kConfigurationBound << true;
    QTest::newRow("in the payload, a byte beyond") << "payload" << kConfigurationBound + 1 << false;
    QTest::newRow("beside the program, at the bound") << "beside" << kConfigurationBound << true;
    QTest::newRow("beside the program, a byte beyond") << "beside" << kConfigurationBound + 1 << false;
    QTest::newRow("beside the program, 3 GB") << "beside" << (qint64(3) << 30) << false;
    // The payload's copy is not taken instead of the one beside the program.
    QTest::newRow("in place, a byte beyond") << "in place" << kConfigurationBound + 1 << false;
}

// Checks the size bound on configuration files. The oversized copy sits in the payload
// ("payload"), beside a program with no payload ("beside"), or beside a program whose unpack
// folder is its own folder ("in place").
void tst_Unpacker::configurationWithinItsBound()
{
    QFETCH(QString, where);
    QFETCH(qint64, size);
    QFETCH(bool, read);

    const QString name = QStringLiteral("Configuration.icf");
    // The "payload" and "in place" rows build a program with a payload; "beside" builds one
    // without.
    const bool payload = where != QLatin1String("beside");
    // The payload's entry is as large as the row says, unless a copy beside
    // the program stands in for it.
    const QByteArray entry = where == QLatin1String("payload") ? QByteArray(size, ' ') : config(QStringLiteral("archive"));
    const QString program = makeProgram({payloadfixture::file(QStringLiteral("Installer/") + name, entry)}, payload);
    const QString beside = programFolder() + QStringLiteral("Installer/") + name;
    if (where != QLatin1String("payload"))
        QVERIFY(testsupport::makeSparse(beside, size));

    ProgramFileUnpacker unpacker(program);
    unpacker.Init(this);
    // "in place" unpacks into the program's folder, where the copy on disk wins over the payload's
    // small copy; the row expects that small copy not to be used in its place.
    unpacker.SetUnpackFolder(where == QLatin1String("in place") ? programFolder() : cacheFolder());
    // The decoder start count taken here must be unchanged after a refusal, showing an oversized
    // entry is refused before any decoding starts.
    const quint64 decoderStarts = PackerDecoderStarts();
    platform::DebugOutputCapture capture;
    CUnicodeLineBuffer buffer(QByteArray("kept"));
    int status = -1;
    // The call runs inside testsupport::finishesWithin with 30000 and the path beside the program.
    // The check fails if that helper reports the call did not finish.
    QVERIFY2(testsupport::finishesWithin(
                 30000,
                 [&] { status = unpacker.UnpackConfigurationFile(name, QStringLiteral("Installer/"), buffer, false); },
                 beside),
             "the configuration is read whole");
    QCOMPARE(status, read ? int(CUnpacker::UNPACK_OK) : int(CUnpacker::UNPACK_NOT_FOUND));
    // "kept" is 4 bytes, so a read at the bound leaves 4 + 4194304 = 4194308 bytes. A refusal
    // leaves the 4 bytes of "kept" alone.
    QCOMPARE(buffer.Size(), read ? qsizetype(4 + size) : qsizetype(4));
    const QString cached = cacheFolder() + QStringLiteral("Installer/") + name;
    if (read) {
        // After a successful read, only the copy-mode row ("beside") leaves the file in the cache.
        // A read from the payload, or in place, fills the buffer alone.
        QCOMPARE(QFileInfo::exists(cached), where == QLatin1String("beside"));
        return;
    }
    // Refused unread and named with its bound; nothing of it is decoded,
    // nor copied into the cache.
    const QString named = where == QLatin1String("payload") ? QStringLiteral("Installer/") + name : beside;
    // For the payload row this reads "Installer/Configuration.icf was not read: it holds more than
    // 4194304 bytes".
    const QString refused = named + QStringLiteral(" was not read: it holds more than %1 bytes").arg(kConfigurationBound);
    QVERIFY2(capture.texts().join(QString()).contains(refused), qPrintable(capture.texts().join(QString())));
    QCOMPARE(PackerDecoderStarts(), decoderStarts);
    QVERIFY(!QFileInfo::exists(cached));
}

// Every operation that writes into the cache for later runs must make its file durable: resources,
// package files, matching files and the configuration copied from beside the program. A plain
// UnpackAll must not.
void tst_Unpacker::durableInTheCache_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("file"); // below the folder written
    QTest::addColumn<bool>("durable");

    QTest::newRow("resources: the configuration")
        << "resources" << "Installer/Configuration.icf" << true;
    // What the cached setup reads to show its pages is durable too.
    QTest::newRow("resources: a catalogue")
        << "resources" << "Installer/Language/installer_2_5_eng.qm" << true;
    QTest::newRow("resources: a licence") << "resources" << "Installer/Eula/Licence_eng.htm" << true;
    QTest::newRow("a package's file") << "package" << "Packages/Tools/Setup/Tools.msi" << true;
    QTest::newRow("the teasers") << "teasers" << "Installer/Teasers/Teasers.icf" << true;
    QTest::newRow("the configuration copied from beside the program")
        << "copy" << "Installer/Configuration.icf" << true;
    QTest::newRow("an unpack alone: a package's file") << "unpack alone" << "Packages/Tools/Setup/Tools.msi" << false;
}

void tst_Unpacker::durableInTheCache()
{
    QFETCH(QString, operation);
    QFETCH(QString, file);
    QFETCH(bool, durable);

    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("Installer/Configuration.icf"), config(QStringLiteral("archive"))),
        payloadfixture::file(QStringLiteral("Installer/Language/installer_2_5_eng.qm"), "qm"),
        payloadfixture::file(QStringLiteral("Installer/Eula/Licence_eng.htm"), "<html/>"),
        payloadfixture::file(QStringLiteral("Installer/Teasers/Teasers.icf"), "t"),
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/Tools.msi"), "msi"),
    };
    const bool copy = operation == QLatin1String("copy");
    // The copy row builds a program with no payload and puts the configuration beside it, so the
    // cached file can only come from that copy.
    const QString program = makeProgram(entries, !copy);
    if (copy)
        QVERIFY(testsupport::writeFile(programFolder() + file, config(QStringLiteral("disk"))));
    ProgramFileUnpacker unpacker(program);
    unpacker.Init(this);
    unpacker.SetUnpackFolder(cacheFolder());

    // The recorder is made before the operation and lives to the end of the function, so it sees
    // every sync the operation makes.
    const testsupport::SyncRecorder recorder;
    CUnicodeLineBuffer buffer;
    if (operation == QLatin1String("resources"))
        QCOMPARE(unpacker.UnpackResources({file}), 0);
    else if (operation == QLatin1String("package"))
        QCOMPARE(unpacker.UnpackPackageFiles(QStringLiteral("Tools.msi")), 0);
    else if (operation == QLatin1String("teasers"))
        QCOMPARE(unpacker.UnpackMatchingFiles(QStringLiteral("Teasers")), 0);
    else if (copy)
        QCOMPARE(unpacker.UnpackConfigurationFile(QStringLiteral("Configuration.icf"), QStringLiteral("Installer/"),
                                                  buffer, false),
                 0);
    else
        QCOMPARE(unpacker.UnpackAll(), 0);

    // A durable file is synced, then its folder after it is put in place.
    const QString written = cacheFolder() + file;
    QVERIFY(QFileInfo(written).isFile());
    // All three checks must agree with durable. The file must be synced itself; synced while it
    // has no name yet (before it is put in place); and synced together with its folder afterwards.
    QCOMPARE(recorder.synced(written), durable);
    QCOMPARE(recorder.syncedWithoutName(written), durable);
    QCOMPARE(recorder.syncedWithItsFolder(written), durable);
}

void tst_Unpacker::downloadsAreNotUnpackedOver_data()
{
    QTest::addColumn<bool>("onePass");
    QTest::newRow("the package's folder") << false;
    QTest::newRow("in one pass") << true;
}

// Checks that a package a download placed in the cache, and passed in through SetKeptFiles,
// survives both UnpackPackageFolder and UnpackInOnePass untouched.
void tst_Unpacker::downloadsAreNotUnpackedOver()
{
    // A package a download brought stands in the cache: the payload's copy
    // is left out, nothing is moved aside for it, and the package's other
    // files are written.
    QFETCH(bool, onePass);
    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/Tools.msi"), "payload's package"),
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/1031.mst"), "transform"),
    };
    ProgramFileUnpacker unpacker(makeProgram(entries));
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    const QString downloaded = cacheFolder() + QStringLiteral("Packages/Tools/Setup/Tools.msi");
    QVERIFY(testsupport::writeFile(downloaded, "downloaded package"));
    // The kept file is given by its full path in the cache, as the unpack would write it.
    unpacker.SetKeptFiles({downloaded});
    if (onePass)
        QCOMPARE(unpacker.UnpackInOnePass({{CUnpacker::FileRequest::PackageFolder, QStringLiteral("Tools")}}), 0);
    else
        QCOMPARE(unpacker.UnpackPackageFolder(QStringLiteral("Tools")), 0);
    QCOMPARE(readFile(downloaded), QByteArray("downloaded package"));
    QCOMPARE(readFile(cacheFolder() + QStringLiteral("Packages/Tools/Setup/1031.mst")), QByteArray("transform"));
    // Exactly the two files remain, so the unpack neither wrote a renamed copy of the payload's
    // package nor moved the download aside under another name.
    QCOMPARE(QDir(cacheFolder() + QStringLiteral("Packages/Tools/Setup")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("1031.mst"), QStringLiteral("Tools.msi")}));
}

// Runs UnpackAll over a payload holding a folder entry, a 70000-byte file and an empty file, and
// checks both signals, every file written, and the program copy.
void tst_Unpacker::unpackAll()
{
    const QList<Entry> entries{
        payloadfixture::folder(QStringLiteral("Installer")),
        payloadfixture::file(QStringLiteral("Installer/Configuration.icf"), config(QStringLiteral("archive"))),
        payloadfixture::file(QStringLiteral("Installer/Eula/Licence_eng.htm"), "<html/>"),
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/Tools.msi"), QByteArray(70000, 'm')),
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/empty.txt"), QByteArray()),
    };
    ProgramFileUnpacker unpacker(makeProgram(entries));
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    QSignalSpy start(&unpacker, &CUnpacker::unpackAllStart);
    QSignalSpy finished(&unpacker, &CUnpacker::unpackAllFinished);

    QCOMPARE(unpacker.UnpackAll(), 0);
    QCOMPARE(start.count(), 1);
    // The count reported at the start counts entries: one folder plus four files gives 5.
    QCOMPARE(start.at(0).at(0).toUInt(), 5u); // folders count too
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);

    // Folder entries carry no data to compare, so only files are read back.
    for (const Entry &entry : entries) {
        if (!entry.directory)
            QCOMPARE(readFile(cacheFolder() + entry.name), entry.data);
    }
    // Reading a missing file would also give empty bytes, so the empty file's existence is checked
    // on its own.
    QVERIFY(QFileInfo::exists(cacheFolder() + QStringLiteral("Packages/Tools/Setup/empty.txt")));
    // The program is written without its payload: exactly the bytes before
    // the marker, runnable again.
    const QString copy = cacheFolder() + QStringLiteral("installer");
    QCOMPARE(readFile(copy), payloadfixture::programImage());
    // The copy carries the permissions of the program it was taken from.
    QCOMPARE(QFileInfo(copy).permissions(), QFileInfo(programFolder() + QStringLiteral("installer")).permissions());
    // Four files from the payload plus the program copy "installer" give 5.
    QCOMPARE(filesBelow(cacheFolder()).size(), 5);

    // The folder of a configuration request may come without its separator.
    CUnicodeLineBuffer buffer;
    // "Installer" without a trailing separator finds the same entry as "Installer/".
    QCOMPARE(unpacker.UnpackConfigurationFile(QStringLiteral("Configuration.icf"), QStringLiteral("Installer"),
                                              buffer, false),
             0);
    QCOMPARE(buffer.Data(), config(QStringLiteral("archive")));
}

void tst_Unpacker::unpackAllSevenZip_data()
{
    // Each row is a set of switches for 7zz: LZMA solid, LZMA not solid, and stored with the Copy
    // method.
    QTest::addColumn<QStringList>("switches");
    QTest::newRow("lzma solid") << QStringList{QStringLiteral("-m0=LZMA"), QStringLiteral("-ms=on")};
    QTest::newRow("lzma not solid") << QStringList{QStringLiteral("-m0=LZMA"), QStringLiteral("-ms=off")};
    QTest::newRow("copy") << QStringList{QStringLiteral("-m0=Copy")};
}

void tst_Unpacker::unpackAllSevenZip()
{
    QFETCH(QStringList, switches);
    // The test is skipped, not failed, where the 7zz tool is absent.
    if (!payloadfixture::have7zz())
        QSKIP("7zz is not installed");
    QList<Entry> entries;
    // Twenty files spread over three package folders by i % 3, each of 1000 + 97 * i bytes of one
    // letter. For example, i = 19 gives Packages/P1/Setup/f19.bin, 2843 bytes of 't'.
    for (int i = 0; i < 20; ++i) {
        entries.append(payloadfixture::file(QStringLiteral("Packages/P%1/Setup/f%2.bin").arg(i % 3).arg(i),
                                            QByteArray(1000 + i * 97, char('a' + i))));
    }
    // The configuration comes after all twenty files in the archive.
    entries.append(payloadfixture::file(QStringLiteral("Installer/Configuration.icf"), config(QStringLiteral("7z"))));
    QString error;
    const QByteArray archive = payloadfixture::sevenZipArchive(entries, switches, &error);
    QVERIFY2(!archive.isEmpty(), qPrintable(error));
    const QString program = programFolder() + QStringLiteral("installer");
    QVERIFY(payloadfixture::writeProgram(program, payloadfixture::programImage(), archive));

    ProgramFileUnpacker unpacker(program);
    QCOMPARE(unpacker.Init(this), 0);
    CUnicodeLineBuffer buffer;
    // The configuration is read before any unpack folder is set, then the whole archive is
    // unpacked and every entry compared byte for byte.
    QCOMPARE(unpacker.UnpackConfigurationFile(QStringLiteral("Configuration.icf"), QStringLiteral("Installer/"),
                                              buffer, false),
             0);
    QCOMPARE(buffer.Data(), config(QStringLiteral("7z")));
    unpacker.SetUnpackFolder(cacheFolder());
    QCOMPARE(unpacker.UnpackAll(), 0);
    for (const Entry &entry : std::as_const(entries))
        QCOMPARE(readFile(cacheFolder() + entry.name), entry.data);
}

// Without a payload, Init answers 2. UnpackAll and UnpackResources answer 7 and emit only their
// finished signal, with false. UnpackMatchingFiles and UnpackPackageFiles answer 0. Nothing at all
// is written to the cache, not even the program copy.
void tst_Unpacker::withoutPayload()
{
    ProgramFileUnpacker unpacker(makeProgram({}, false));
    QCOMPARE(unpacker.Init(this), 2);
    unpacker.SetUnpackFolder(cacheFolder());
    QSignalSpy start(&unpacker, &CUnpacker::unpackAllStart);
    QSignalSpy allFinished(&unpacker, &CUnpacker::unpackAllFinished);
    QSignalSpy resourcesStarted(&unpacker, &CUnpacker::unpackResourcesStarted);
    QSignalSpy resourcesFinished(&unpacker, &CUnpacker::unpackResourcesFinished);

    QCOMPARE(unpacker.UnpackAll(), 7);
    QCOMPARE(start.count(), 0);
    QCOMPARE(allFinished.count(), 1);
    QCOMPARE(allFinished.at(0).at(0).toBool(), false);
    QCOMPARE(unpacker.UnpackResources({QStringLiteral("Installer/Configuration.icf")}), 7);
    QCOMPARE(resourcesStarted.count(), 0);
    QCOMPARE(resourcesFinished.count(), 1);
    QCOMPARE(resourcesFinished.at(0).at(0).toBool(), false);
    QCOMPARE(unpacker.UnpackMatchingFiles(QStringLiteral("Installer")), 0);
    QCOMPARE(unpacker.UnpackPackageFiles(QStringLiteral("Tools.msi")), 0);
    QVERIFY(filesBelow(cacheFolder()).isEmpty());
}

// Entries whose names climb out of the cache, or name an absolute or drive-letter path, are
// refused. The good entries are placed first and last to show that a refusal in the middle does
// not stop the unpack.
void tst_Unpacker::traversalNamesRefused()
{
    // An absolute path below the temporary folder, so the test can check that nothing was created
    // there.
    const QString outside = m_dir->filePath(QStringLiteral("outside"));
    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("../evil.txt"), "evil"),
        payloadfixture::file(QStringLiteral("Good/first.txt"), "first"),
        payloadfixture::file(QStringLiteral("Sub\\..\\..\\evil2.txt"), "evil"),
        payloadfixture::file(outside + QStringLiteral("/absolute.txt"), "evil"),
        payloadfixture::file(QStringLiteral("C:\\Windows\\evil3.txt"), "evil"),
        payloadfixture::file(QStringLiteral("Good/last.txt"), "last"),
    };
    ProgramFileUnpacker unpacker(makeProgram(entries));
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    QSignalSpy finished(&unpacker, &CUnpacker::unpackAllFinished);

    // The refusals make UnpackAll answer 9 and report the unpack as failed, though the good
    // entries are still written.
    QCOMPARE(unpacker.UnpackAll(), 9);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // The rest of the unpack goes on.
    QCOMPARE(readFile(cacheFolder() + QStringLiteral("Good/first.txt")), QByteArray("first"));
    QCOMPARE(readFile(cacheFolder() + QStringLiteral("Good/last.txt")), QByteArray("last"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("evil.txt"))));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("evil2.txt"))));
    QVERIFY(!QFileInfo::exists(outside));
    // Only the two good files and the program copy are in the cache; the drive-letter name is not
    // written even as a plain file name.
    QCOMPARE(filesBelow(cacheFolder()),
             (QStringList{QStringLiteral("Good/first.txt"), QStringLiteral("Good/last.txt"),
                          QStringLiteral("installer")}));
}

void tst_Unpacker::linkEntryRefused()
{
    // Made by 7zz -snl: Installer/Setup.msi is a symbolic link to
    // /etc/passwd, Installer/real.txt a plain file.
    QFile input(QStringLiteral(PAYLOAD_REGRESSIONS_DIR "/link-entry.7z"));
    QVERIFY(input.open(QIODevice::ReadOnly));
    const QString program = programFolder() + QStringLiteral("installer");
    QVERIFY(payloadfixture::writeProgram(program, payloadfixture::programImage(), input.readAll()));
    ProgramFileUnpacker unpacker(program);
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    QSignalSpy finished(&unpacker, &CUnpacker::unpackAllFinished);

    platform::DebugOutputCapture capture;
    // Tracing is on only around the unpack, so the refusal's line is captured, then turned off
    // again.
    SetTraceOn(true);
    const int status = unpacker.UnpackAll();
    SetTraceOn(false);
    // Refused like an entry that climbs out of the folder: not written, not
    // even as an empty file, and the unpack does not count as a success.
    QCOMPARE(status, 9);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!QFileInfo::exists(cacheFolder() + QStringLiteral("Installer/Setup.msi")));
    // exists() follows a link to its target, so a dangling link would read as absent; isSymLink
    // also catches that case.
    QVERIFY(!QFileInfo(cacheFolder() + QStringLiteral("Installer/Setup.msi")).isSymLink());
    QCOMPARE(readFile(cacheFolder() + QStringLiteral("Installer/real.txt")), QByteArray("data\n"));
    QVERIFY(capture.lines().contains(
        QStringLiteral("CUnpacker: entry refused, it is not a plain file: Installer/Setup.msi")));
}

// Builds an archive with CPayloadWriter in memory, giving each file a stored Unix mode, and checks
// the modes the unpack leaves.
void tst_Unpacker::storedModesKept()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CPayloadWriter writer;
    QVERIFY(writer.Open(&out));
    QVERIFY(writer.AddFile(QStringLiteral("Installer/CommonCustomActions/action.sh"), "#!/bin/sh\n", 0755));
    QVERIFY(writer.AddFile(QStringLiteral("Installer/readonly.txt"), "r", 0444));
    QVERIFY(writer.AddFile(QStringLiteral("Installer/shared.txt"), "w", 0666));
    QVERIFY(writer.Close());
    const QString program = programFolder() + QStringLiteral("installer");
    QVERIFY(payloadfixture::writeProgram(program, payloadfixture::programImage(), out.data()));
    ProgramFileUnpacker unpacker(program);
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    QCOMPARE(unpacker.UnpackAll(), 0);

    // Reads the permission bits, including setuid, setgid and sticky, via stat; -1 when stat
    // fails, so a missing file cannot match a mode.
    auto mode = [this](const QString &name) {
        struct stat st {};
        return ::stat(QFile::encodeName(cacheFolder() + name).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // Read and execute bits as stored; the owner may always rewrite its
    // copy, nobody else may write it.
    QCOMPARE(mode(QStringLiteral("Installer/CommonCustomActions/action.sh")), 0755);
    // The stored 0444 gains owner write and becomes 0644. The stored 0666 loses group and other
    // write and becomes 0644 as well. 0755 is kept as is.
    QCOMPARE(mode(QStringLiteral("Installer/readonly.txt")), 0644);
    QCOMPARE(mode(QStringLiteral("Installer/shared.txt")), 0644);
    // A second unpack over the first one still writes.
    QCOMPARE(unpacker.UnpackAll(), 0);
}

// The expected LastWriteError for each fault. The full disk gives 112, which sets it apart from
// the 29 that the other write failures give. A damaged entry involves no failed write and gives 0.
void tst_Unpacker::failedEntryReported_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<long>("error"); // the Windows error of the failed write, 0 for none
    QTest::newRow("entry cannot be written") << QStringLiteral("folder in the way") << 29L;
    QTest::newRow("entry cannot be decoded") << QStringLiteral("damaged") << 0L;
    QTest::newRow("entry cannot be written to its end") << QStringLiteral("file too large") << 29L;
    // The system's reason for a failed write is kept: a full disk is told
    // apart from a disk that fails.
    QTest::newRow("the disk is full") << QStringLiteral("disk full") << 112L;
    QTest::newRow("the disk fails") << QStringLiteral("input/output error") << 29L;
}

// The first entry is 3 << 20 = 3145728 bytes of 'b', larger than each 1 MB limit below, so every
// write fault strikes it half-way. The second entry must still be written.
void tst_Unpacker::failedEntryReported()
{
    QFETCH(QString, fault);
    QFETCH(long, error);

    // The failing entry is not the last one: the report covers every entry.
    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("Blocked/file.txt"), QByteArray(3 << 20, 'b')),
        payloadfixture::file(QStringLiteral("Fine/file.txt"), "fine"),
    };
    // Stored with no compression, so flipping one bit of the byte at offset 100 damages the first
    // entry's data.
    QByteArray archive = payloadfixture::writerArchive(entries, CPayloadWriter::Compression::Copy);
    if (fault == QLatin1String("damaged"))
        archive[100] = char(archive.at(100) ^ 0x20); // inside the first entry's data
    const QString program = programFolder() + QStringLiteral("installer");
    QVERIFY(payloadfixture::writeProgram(program, payloadfixture::programImage(), archive));
    // A folder where the first entry's file should go makes its write fail, while the second entry
    // has a clear path.
    if (fault == QLatin1String("folder in the way"))
        QVERIFY(QDir().mkpath(cacheFolder() + QStringLiteral("Blocked/file.txt")));

    ProgramFileUnpacker unpacker(program);
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    QSignalSpy finished(&unpacker, &CUnpacker::unpackAllFinished);
    int status = -1;
    // RLIMIT_FSIZE caps file size at 1 MB for this process. SIGXFSZ is ignored so that a write
    // past the cap fails with an error instead of ending the process. Both are put back right
    // after the call.
    if (fault == QLatin1String("file too large")) {
        // A full disk, as far as this process is concerned: writes past
        // 1 MB fail half-way through the first file.
        struct rlimit previous {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        struct rlimit small = previous;
        small.rlim_cur = 1 << 20;
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        status = unpacker.UnpackAll();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::signal(SIGXFSZ, oldHandler);
    } else if (fault == QLatin1String("disk full")) {
        // Room for 1 MB: the first file fills the disk half-way through.
        platform::setDiskWriteLimit(1 << 20);
        const auto unlimited = qScopeGuard([] { platform::setDiskWriteLimit(-1); });
        status = unpacker.UnpackAll();
    } else if (fault == QLatin1String("input/output error")) {
        // A disk that fails past 1 MB, as the full one above does.
        g_failingDiskWritten = 0;
        platform::confined::setWriteCharge([](qint64 bytes) {
            if (g_failingDiskWritten + bytes > (1 << 20)) {
                errno = EIO;
                return false;
            }
            g_failingDiskWritten += bytes;
            return true;
        });
        // The guard puts platform::chargeDiskWrite back as the charge hook when the function
        // returns.
        const auto restored = qScopeGuard([] { platform::confined::setWriteCharge(platform::chargeDiskWrite); });
        status = unpacker.UnpackAll();
    } else {
        status = unpacker.UnpackAll();
    }
    QCOMPARE(status, 9);
    QCOMPARE(unpacker.LastWriteError(), error);
    // For a failed write the unpacker keeps the full path of the file it was writing; a damaged
    // entry leaves the path empty.
    QCOMPARE(unpacker.LastWriteFailure(),
             error == 0 ? QString() : cacheFolder() + QStringLiteral("Blocked/file.txt"));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(readFile(cacheFolder() + QStringLiteral("Fine/file.txt")), QByteArray("fine"));
    // A damaged or cut-short entry leaves no half-written file behind.
    if (fault != QLatin1String("folder in the way"))
        QVERIFY(!QFileInfo::exists(cacheFolder() + QStringLiteral("Blocked/file.txt")));
}

// UnpackResources writes only the names it is given that match entries. Matching takes either
// separator but is case sensitive, and a name not in the payload is skipped without failing. The
// program is copied too.
void tst_Unpacker::unpackResources()
{
    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("Installer/Configuration.icf"), config(QStringLiteral("archive"))),
        payloadfixture::file(QStringLiteral("Installer/Eula/Licence_eng.htm"), "eula"),
        payloadfixture::file(QStringLiteral("Installer/Language/installer_2_5_eng.qm"), "qm"),
        payloadfixture::file(QStringLiteral("Installer/Language/installer_2_5_deu.qm"), "qm de"),
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/Tools.msi"), "msi"),
    };
    const QString program = makeProgram(entries);
    ProgramFileUnpacker unpacker(program);
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    QSignalSpy started(&unpacker, &CUnpacker::unpackResourcesStarted);
    QSignalSpy finished(&unpacker, &CUnpacker::unpackResourcesFinished);

    const QStringList names{
        QStringLiteral("Installer/Language/installer_2_5_eng.qm"),
        QStringLiteral("Installer\\Eula\\Licence_eng.htm"),     // other separator
        QStringLiteral("installer/language/installer_2_5_deu.qm"), // other case: skipped
        QStringLiteral("Installer/Eula/Licence_fra.htm"),       // not in the payload: skipped
        QStringLiteral("Installer/Configuration.icf"),
    };
    QCOMPARE(unpacker.UnpackResources(names), 0);
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The lower-case name and the missing licence are skipped, Tools.msi was never asked for, and
    // "installer" is the program copy.
    QCOMPARE(filesBelow(cacheFolder()),
             (QStringList{QStringLiteral("Installer/Configuration.icf"), QStringLiteral("Installer/Eula/Licence_eng.htm"),
                          QStringLiteral("Installer/Language/installer_2_5_eng.qm"), QStringLiteral("installer")}));
    // The cache gets the whole program, payload included.
    QCOMPARE(readFile(cacheFolder() + QStringLiteral("installer")), readFile(program));
}

// With no unpack folder set, UnpackResources answers 8 and emits neither signal. Compare
// withoutPayload, where the finished signal still comes, with false.
void tst_Unpacker::unpackResourcesNeedsFolder()
{
    ProgramFileUnpacker unpacker(makeProgram({payloadfixture::file(QStringLiteral("a.txt"), "a")}));
    QCOMPARE(unpacker.Init(this), 0);
    QSignalSpy started(&unpacker, &CUnpacker::unpackResourcesStarted);
    QSignalSpy finished(&unpacker, &CUnpacker::unpackResourcesFinished);
    QCOMPARE(unpacker.UnpackResources({QStringLiteral("a.txt")}), 8);
    QCOMPARE(started.count(), 0);
    QCOMPARE(finished.count(), 0);
}

// Every entry whose path holds "Teasers" with that exact case is written, whether as a folder name
// or inside a file name (MyTeasers.png). "teasers" in lower case is skipped. No program copy is
// made.
void tst_Unpacker::unpackMatchingFiles()
{
    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("Installer/Teasers/Teasers.icf"), "t"),
        payloadfixture::file(QStringLiteral("Installer/Teasers/one.png"), "p"),
        payloadfixture::file(QStringLiteral("Packages/Tools/Graphic/MyTeasers.png"), "q"),
        payloadfixture::file(QStringLiteral("Installer/Eula/Licence_eng.htm"), "e"),
        payloadfixture::file(QStringLiteral("Installer/teasers/lower.png"), "l"),
    };
    ProgramFileUnpacker unpacker(makeProgram(entries));
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    QCOMPARE(unpacker.UnpackMatchingFiles(QStringLiteral("Teasers")), 0);
    QCOMPARE(filesBelow(cacheFolder()),
             (QStringList{QStringLiteral("Installer/Teasers/Teasers.icf"), QStringLiteral("Installer/Teasers/one.png"),
                          QStringLiteral("Packages/Tools/Graphic/MyTeasers.png")}));
}

// The package name loses only its last dot and what follows: "Tools.msi" and "Tools" both select
// Packages/Tools/, and "Tools.Pro.msi" selects Packages/Tools.Pro/. The folder must match whole,
// so ToolsPro and the Tools entries under Installer are not written. An unknown package writes
// nothing and still answers 0.
void tst_Unpacker::unpackPackageFiles_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("written");
    const QStringList tools{QStringLiteral("Packages/Tools/Graphic/g.png"),
                            QStringLiteral("Packages/Tools/Language/1033.txt"),
                            QStringLiteral("Packages/Tools/Setup/1033.mst"),
                            QStringLiteral("Packages/Tools/Setup/Tools.msi")};
    QTest::newRow("name with extension") << QStringLiteral("Tools.msi") << tools;
    QTest::newRow("name without a dot") << QStringLiteral("Tools") << tools;
    QTest::newRow("last dot only") << QStringLiteral("Tools.Pro.msi")
                                   << QStringList{QStringLiteral("Packages/Tools.Pro/Setup/x.msi")};
    QTest::newRow("no such package") << QStringLiteral("Other.msi") << QStringList();
}

// The entry stored with backslashes is written under forward-slash folders and counts as part of
// Packages/Tools.
void tst_Unpacker::unpackPackageFiles()
{
    QFETCH(QString, package);
    QFETCH(QStringList, written);

    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/Tools.msi"), "msi"),
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/1033.mst"), "mst"),
        payloadfixture::file(QStringLiteral("Packages/Tools/Language/1033.txt"), "txt"),
        payloadfixture::file(QStringLiteral("Packages/ToolsPro/Setup/ToolsPro.msi"), "pro"),
        payloadfixture::file(QStringLiteral("Packages/Tools.Pro/Setup/x.msi"), "x"),
        payloadfixture::file(QStringLiteral("Installer/Tools.txt"), "not a package folder"),
        payloadfixture::file(QStringLiteral("Installer/Tools/readme.txt"), "not a package folder either"),
        payloadfixture::file(QStringLiteral("Packages\\Tools\\Graphic\\g.png"), "stored with backslashes"),
    };
    ProgramFileUnpacker unpacker(makeProgram(entries));
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    QCOMPARE(unpacker.UnpackPackageFiles(package), 0);
    QCOMPARE(filesBelow(cacheFolder()), written);
}

namespace {

// Requests as text: "CommonCustomActions" matches, "Packages/A" is a
// package folder.
QList<CUnpacker::FileRequest> requestsFrom(const QStringList &texts)
{
    QList<CUnpacker::FileRequest> requests;
    for (const QString &text : texts) {
        // "Packages/" is 9 characters, so "Packages/B" becomes a PackageFolder request for "B";
        // any other text is a Matching request.
        if (text.startsWith(QLatin1String("Packages/")))
            requests.append({CUnpacker::FileRequest::PackageFolder, text.mid(9)});
        else
            requests.append({CUnpacker::FileRequest::Matching, text});
    }
    return requests;
}

// The second file of A comes after B's file, so A's files surround B's in payload order. Several
// order rows and the one-pass test rely on this.
const QList<Entry> kOrderEntries{
    payloadfixture::file(QStringLiteral("Installer/Configuration.icf"), "c"),
    payloadfixture::file(QStringLiteral("Installer/CommonCustomActions/a.sh"), "a"),
    payloadfixture::file(QStringLiteral("Packages/A/Setup/a.msi"), "msi a"),
    payloadfixture::file(QStringLiteral("Packages/B/Setup/b.msi"), "msi b"),
    payloadfixture::file(QStringLiteral("Packages/A/Language/1031.mst"), "late part of A"),
    payloadfixture::file(QStringLiteral("Packages/C/Setup/c.msi"), "msi c"),
};

} // namespace

// A list follows payload order when each request's files all come after the previous request's.
// "Setup" matches the Setup files of A, B and C and so reaches into C, which makes "Packages/C"
// after it out of order. Requests that match nothing are ignored. A repeated package is out of
// order.
void tst_Unpacker::requestsInPayloadOrder_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("inOrder");
    QTest::newRow("actions, then packages in order")
        << QStringList{QStringLiteral("CommonCustomActions"), QStringLiteral("Packages/B"), QStringLiteral("Packages/C")}
        << true;
    QTest::newRow("a package behind the one before")
        << QStringList{QStringLiteral("CommonCustomActions"), QStringLiteral("Packages/C"), QStringLiteral("Packages/B")}
        << false;
    QTest::newRow("requests without files do not count")
        << QStringList{QStringLiteral("Packages/B"), QStringLiteral("Packages/Missing"), QStringLiteral("Nothing"),
                       QStringLiteral("Packages/C")}
        << true;
    QTest::newRow("a package whose files enclose another's")
        << QStringList{QStringLiteral("Packages/A"), QStringLiteral("Packages/B")} << false;
    QTest::newRow("matching files that reach into a later package")
        << QStringList{QStringLiteral("Setup"), QStringLiteral("Packages/C")} << false;
    QTest::newRow("the same package twice") << QStringList{QStringLiteral("Packages/C"), QStringLiteral("Packages/C")}
                                            << false;
}

// Only the payload's order is consulted, so no unpack folder is set.
void tst_Unpacker::requestsInPayloadOrder()
{
    QFETCH(QStringList, requests);
    QFETCH(bool, inOrder);
    ProgramFileUnpacker unpacker(makeProgram(kOrderEntries));
    QCOMPARE(unpacker.Init(this), 0);
    QCOMPARE(unpacker.FollowsPayloadOrder(requestsFrom(requests)), inOrder);
}

// Reading the configuration and unpacking C first moves the decoder past the actions. The one
// pass, whose requests are not in payload order, must still write every request's files and start
// the decoder exactly once.
void tst_Unpacker::onePassWritesEveryRequest()
{
    ProgramFileUnpacker unpacker(makeProgram(kOrderEntries));
    QCOMPARE(unpacker.Init(this), 0);
    unpacker.SetUnpackFolder(cacheFolder());
    // Read the configuration last of all: the pass has to go back for the
    // actions, once, and then takes the packages in the payload's order.
    CUnicodeLineBuffer buffer;
    QCOMPARE(unpacker.UnpackConfigurationFile(QStringLiteral("Configuration.icf"), QStringLiteral("Installer/"),
                                              buffer, false),
             0);
    QCOMPARE(unpacker.UnpackPackageFolder(QStringLiteral("C")), 0);
    const quint64 before = PackerDecoderStarts();
    QCOMPARE(unpacker.UnpackInOnePass(requestsFrom({QStringLiteral("Packages/C"), QStringLiteral("Packages/A"),
                                                     QStringLiteral("CommonCustomActions")})),
             0);
    // One decoder start for the whole pass, compared with the count taken just before it.
    QCOMPARE(PackerDecoderStarts(), before + 1);
    // A's late file after B is written while B's is not; the configuration only went into the
    // buffer, so it is not in the cache.
    QCOMPARE(filesBelow(cacheFolder()),
             (QStringList{QStringLiteral("Installer/CommonCustomActions/a.sh"),
                          QStringLiteral("Packages/A/Language/1031.mst"), QStringLiteral("Packages/A/Setup/a.msi"),
                          QStringLiteral("Packages/C/Setup/c.msi")}));
    QCOMPARE(readFile(cacheFolder() + QStringLiteral("Packages/A/Language/1031.mst")), QByteArray("late part of A"));
}

// expected says what the target must hold afterwards: the image without its payload ("image"), the
// program file as it was ("whole"), or the copy already there ("existing").
void tst_Unpacker::copyInstallerExecutable_data()
{
    QTest::addColumn<bool>("payload");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("replaced"); // another file moved over the program after its payload was read
    QTest::addColumn<QString>("expected"); // "image", "whole", "existing"

    QTest::newRow("strip") << true << true << false << false << false << "image";
    QTest::newRow("strip replaces an existing copy") << true << true << false << true << false << "image";
    QTest::newRow("no strip") << true << false << false << false << false << "whole";
    QTest::newRow("no strip keeps an existing copy") << true << false << false << true << false << "existing";
    QTest::newRow("strip without payload copies whole") << false << true << false << false << false << "whole";
    QTest::newRow("in place: nothing changes") << true << true << true << false << false << "whole";
    // The copy is the program that runs, never what took its name since.
    QTest::newRow("strip, the program replaced") << true << true << false << false << true << "image";
    QTest::newRow("no strip, the program replaced") << true << false << false << false << true << "whole";
    QTest::newRow("without payload, the program replaced") << false << false << false << false << true << "whole";
}

void tst_Unpacker::copyInstallerExecutable()
{
    QFETCH(bool, payload);
    QFETCH(bool, strip);
    QFETCH(bool, inPlace);
    QFETCH(bool, existing);
    QFETCH(bool, replaced);
    QFETCH(QString, expected);

    const QString program = makeProgram({payloadfixture::file(QStringLiteral("a.txt"), "a")}, payload);
    // Owner execute is added so the final check can see that the copy carries it.
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    // The program's bytes are taken before any replacement, so "whole" means the file that was
    // opened, not what took its name later.
    const QByteArray whole = readFile(program);
    const QString folder = inPlace ? programFolder() : cacheFolder();
    const QString target = folder + QStringLiteral("installer");
    if (existing)
        QVERIFY(testsupport::writeFile(target, "existing"));

    ProgramFileUnpacker unpacker(program);
    unpacker.Init(this);
    // The rename happens after Init, so the copy must come from the file Init opened, not from the
    // one now at the program's path.
    if (replaced) {
        // One move over it, as anyone who may write its folder can make.
        const QString other = programFolder() + QStringLiteral("other");
        QVERIFY(testsupport::writeFile(other, "another program"));
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(program).constData()), 0);
    }
    std::optional<testsupport::SyncRecorder> recorder;
    recorder.emplace();
    const bool copied = unpacker.CopyInstallerExecutable(folder, strip);
    QVERIFY(copied);
    // A new copy is synced before it is put in place, and its folder after;
    // a copy already in place is not written again.
    const bool written = !inPlace && expected != QLatin1String("existing");
    QCOMPARE(recorder->syncedWithoutName(target) && recorder->syncedWithItsFolder(target), written);
    QCOMPARE(recorder->synced(target), written);
    recorder.reset();
    const QByteArray result = readFile(target);
    if (expected == QLatin1String("image"))
        QCOMPARE(result, payloadfixture::programImage());
    else if (expected == QLatin1String("whole"))
        QCOMPARE(result, whole);
    else
        QCOMPARE(result, QByteArray("existing"));
    // Wherever the copy was written, it must be executable by its owner.
    if (!existing || expected != QLatin1String("existing"))
        QVERIFY(QFileInfo(target).permissions() & QFileDevice::ExeOwner);
}

void tst_Unpacker::programThatIsNotTheOneRunning_data()
{
    QTest::addColumn<bool>("named"); // the program can tell its file's name
    QTest::newRow("no name for the program's file") << false;
    QTest::newRow("the program replaced before it was opened") << true;
}

// Checks an unpacker handed both a path and the file actually running, when the file at that path
// is not the one running: Init reports no payload and a problem, and no copy can be made.
void tst_Unpacker::programThatIsNotTheOneRunning()
{
    QFETCH(bool, named);
    const QString program = makeProgram({payloadfixture::file(QStringLiteral("a.txt"), "a")});
    // The file that runs keeps a name of its own; another one is moved over
    // the program's name.
    const QString running = m_dir->filePath(QStringLiteral("running"));
    // A hard link keeps the running file reachable under its own name after the program's name is
    // taken.
    QCOMPARE(::link(QFile::encodeName(program).constData(), QFile::encodeName(running).constData()), 0);
    // The file moved over the name has the same bytes as the program, so the refusal cannot rest
    // on a difference in content.
    QVERIFY(testsupport::writeFile(programFolder() + QStringLiteral("other"), readFile(program)));
    QCOMPARE(::rename(QFile::encodeName(programFolder() + QStringLiteral("other")).constData(),
                      QFile::encodeName(program).constData()),
             0);

    // When named is false, the unpacker gets an empty path and only the running file.
    ProgramFileUnpacker unpacker(named ? program : QString(), running);
    // Nothing is read from the file at that name, nothing beside it, and no
    // copy is made: the payload counts as missing, and the reason names it.
    QCOMPARE(unpacker.Init(this), int(CUnpacker::UNPACK_NO_PAYLOAD_INIT));
    QVERIFY(!unpacker.IsPacked());
    QVERIFY(!unpacker.ProgramFileProblem().isEmpty());
    if (named)
        QVERIFY2(unpacker.ProgramFileProblem().contains(program), qPrintable(unpacker.ProgramFileProblem()));
    QVERIFY(!unpacker.CopyInstallerExecutable(cacheFolder(), false));
    QVERIFY(!unpacker.CopyInstallerExecutable(cacheFolder(), true));
    QCOMPARE(filesBelow(cacheFolder()), QStringList());
}

// A trailing separator or a last part with no dot makes the whole path a folder. A last part with
// a dot is a file name, and only its parent is made. Backslashes are taken as separators.
void tst_Unpacker::createPathTree_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("folder with separator") << "a/b/" << "a/b";
    QTest::newRow("name without a dot is a folder") << "a/b" << "a/b";
    QTest::newRow("file name") << "a/b.txt" << "a";
    QTest::newRow("backslashes") << "a\\c\\d.txt" << "a/c";
}

void tst_Unpacker::createPathTree()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    // CreatePathTree needs no program or Init; an empty path is given.
    ProgramFileUnpacker unpacker(QString{});
    QVERIFY(unpacker.CreatePathTree(m_dir->filePath(path)));
    QVERIFY(QFileInfo(m_dir->filePath(folder)).isDir());
    // Every row checks that "a/b.txt" is never made, neither as a file nor as a folder.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("a/b.txt"))));
}

// AppendConfigurationFile answers 4 when no file exists yet. UpdateConfigurationFile writes the
// text as UTF-16LE and leaves the file without owner write. Append still adds to that read-only
// file, and a later Update replaces it.
void tst_Unpacker::updateAndAppendConfiguration()
{
    ProgramFileUnpacker unpacker(makeProgram({}, false));
    unpacker.SetUnpackFolder(cacheFolder());
    const QString path = cacheFolder() + QStringLiteral("Installer/Configuration.icf");

    QCOMPARE(unpacker.AppendConfigurationFile(QStringLiteral("Configuration.icf"), QStringLiteral("Installer/"),
                                              QStringLiteral("x")),
             4); // nothing to append to
    QCOMPARE(unpacker.UpdateConfigurationFile(QStringLiteral("Configuration.icf"), QStringLiteral("Installer/"),
                                              QStringLiteral("[GENERAL]\r\n")),
             0);
    QCOMPARE(readFile(path), testsupport::utf16le(QStringLiteral("[GENERAL]\r\n")));
    QVERIFY(!(QFile::permissions(path) & QFileDevice::WriteOwner));
    QCOMPARE(unpacker.AppendConfigurationFile(QStringLiteral("Configuration.icf"), QStringLiteral("Installer/"),
                                              QStringLiteral("Key=1\r\n")),
             0);
    QCOMPARE(readFile(path), testsupport::utf16le(QStringLiteral("[GENERAL]\r\nKey=1\r\n")));
    // Written again over its read-only self.
    QCOMPARE(unpacker.UpdateConfigurationFile(QStringLiteral("Configuration.icf"), QStringLiteral("Installer/"),
                                              QStringLiteral("[PKG1]\r\n")),
             0);
    QCOMPARE(readFile(path), testsupport::utf16le(QStringLiteral("[PKG1]\r\n")));
}

QTEST_GUILESS_MAIN(tst_Unpacker)
#include "tst_unpacker.moc"
