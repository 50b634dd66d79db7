/*
 * Tests the payload reader's Packer functions against programs built at test time. Each case
 * writes a program image, the marker and an archive into a temporary folder, opens the result with
 * PackerInit, then lists entries or extracts them by name, by index or through a CPackerEntrySink.
 * The reader keeps one open archive as global state, so cleanup closes it after each test
 * function, and PackerInit may be called again to switch to another archive. Further cases check
 * that broken, hostile and link-bearing archives are refused, that the makepayload tool orders and
 * marks its output, and that no built program carries the marker.
 */
#include "engine/payloadarchive.h"
#include "engine/payloadheadercheck.h"
#include "payloadfixture.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QBuffer>
#include <QtEndian>

#include <functional>
#include <map>

using payloadfixture::Entry;

namespace {

// Extracts by request and returns the entry's bytes; failed when the reader
// answered anything but PACKER_OK.
QByteArray extract(const QString &request, int *result)
{
    unsigned char *buffer = nullptr;
    quint32 size = 0;
    quint32 offset = 0;
    *result = PackerExtractFile(request, &buffer, &size, &offset);
    QByteArray data;
    // The reader hands back a buffer whose entry bytes start at offset. A null buffer (failure,
    // empty entry or folder) leaves data as an empty QByteArray.
    if (buffer)
        data = QByteArray(reinterpret_cast<const char *>(buffer) + offset, int(size));
    // QByteArray copies the bytes, so the caller-owned buffer can be released here right after the
    // copy.
    PackerFreeBuffer(buffer);
    return data;
}

// Collects what a bulk extraction hands out.
class RecordingSink : public CPackerEntrySink
{
public:
    // Records the entry and makes it the target of the following EntryData calls. Answering false
    // for an index listed in refuse makes that entry fail, and it then ends with decoded false.
    bool BeginEntry(quint32 index) override
    {
        begun.append(index);
        current = index;
        // Creates an empty slot, so a begun entry that receives no data bytes still shows up in
        // data.
        data[index];
        return !refuse.contains(index);
    }
    // Bytes arrive in chunks between BeginEntry and EndEntry and are appended to the current
    // entry.
    bool EntryData(const char *bytes, std::size_t size) override
    {
        data[current].append(bytes, qsizetype(size));
        return true;
    }
    // Indexes that never began, such as one past the end or any index when nothing is open, still
    // end here, with decoded false.
    void EndEntry(quint32 index, bool decoded) override { ended.append({index, decoded}); }

    QList<quint32> begun;
    QList<QPair<quint32, bool>> ended;
    std::map<quint32, QByteArray> data;
    // Indexes for which BeginEntry answers false.
    QList<quint32> refuse;
    quint32 current = 0;
};

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320 and an all-ones initial value and final
// XOR. damagedHeaders_data uses it to recompute header checksums after an edit.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray bigText(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "line " + QByteArray::number(i) + " of a compressible payload file\n";
    return text;
}

} // namespace

class tst_PayloadArchive : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void initFails_data();
    void initFails();
    void opensArchiveBehindMarker();
    void lookup_data();
    void lookup();
    void emptyEntryAndFolder();
    void byIndex();
    void closeTwice();
    void sevenZipArchives_data();
    void sevenZipArchives();
    void damagedData_data();
    void damagedData();
    void bulkExtraction();
    void bulkExtractionFailures();
    void decoderGoesOnBetweenCalls();
    void damagedEntryDoesNotStopLaterCalls();
    void hostileArchives_data();
    void hostileArchives();
    void damagedHeaders_data();
    void damagedHeaders();
    void linkEntryIsNotExtracted();
    void modesAreListed();
    void fileNamePart();
    void payloadTool();
    void payloadToolRefusesMarkedProgram();
    void markerNotInPrograms_data();
    void markerNotInPrograms();

private:
    // Each call writes a new numbered file, so a file the reader has already opened is never
    // overwritten.
    QString programWith(const QByteArray &archive, const QByteArray &trailer = QByteArray());
    // Holds every file the tests write; it is removed together with the test object.
    QTemporaryDir m_dir;
    // Counter shared by programWith and initFails, so that every written file gets a unique name.
    int m_programs = 0;
};

QString tst_PayloadArchive::programWith(const QByteArray &archive, const QByteArray &trailer)
{
    const QString path = m_dir.filePath(QStringLiteral("program%1").arg(++m_programs));
    // qFatal aborts the whole run, because programWith returns a path and has no way to report a
    // failed write to the calling test.
    if (!payloadfixture::writeProgram(path, payloadfixture::programImage(), archive, trailer))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_PayloadArchive::cleanup()
{
    PackerClose();
}

// Each row is file content that PackerInit must refuse. An "exists" value of false leaves the path
// unwritten.
void tst_PayloadArchive::initFails_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("exists");

    const QByteArray image = payloadfixture::programImage();
    const QByteArray marker = PackerMarker();
    const QByteArray archive =
        payloadfixture::writerArchive({payloadfixture::file(QStringLiteral("Installer/Configuration.icf"),
                                                            bigText(50))});
    QVERIFY(!archive.isEmpty());

    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("no marker") << image + archive << true;
    // A marker with nothing behind it means there is no archive at all.
    QTest::newRow("marker at the very end") << image + marker << true;
    QTest::newRow("marker then junk") << image + marker + QByteArray(4096, 'x') << true;
    QTest::newRow("marker then a zip") << image + marker + QByteArray("PK\x03\x04", 4) + QByteArray(200, '\0')
                                       << true;
    // Twenty bytes are fewer than the 32-byte start header.
    QTest::newRow("marker then a cut signature") << image + marker + archive.left(20) << true;
    QTest::newRow("truncated archive") << image + marker + archive.left(archive.size() - 10) << true;
    QByteArray damagedHeader = archive;
    // Flips bits five bytes before the end, inside the header the writer places at the archive's
    // end, so its stored checksum no longer matches.
    damagedHeader[damagedHeader.size() - 5] = char(damagedHeader.at(damagedHeader.size() - 5) ^ 0x55);
    QTest::newRow("damaged header") << image + marker + damagedHeader << true;
    QByteArray damagedStart = archive;
    damagedStart[14] = char(damagedStart.at(14) ^ 0x01); // next header offset
    QTest::newRow("damaged start header") << image + marker + damagedStart << true;
    // The reader takes the first marker, so "junk", the second marker and the rest are read as the
    // archive, and opening fails.
    QTest::newRow("first marker wins") << image + marker + QByteArray("junk") + marker + archive << true;
}

void tst_PayloadArchive::initFails()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, exists);

    const QString path = m_dir.filePath(QStringLiteral("broken%1").arg(++m_programs));
    if (exists)
        QVERIFY(testsupport::writeFile(path, contents));

    // count starts at 77, so the check proves that PackerInit sets it to 0 on failure instead of
    // leaving it untouched.
    quint32 count = 77;
    QCOMPARE(PackerInit(path, &count), 0);
    QCOMPARE(count, 0u);
    QVERIFY(PackerGetFileList().empty());
    int result = -1;
    // After a failed init no archive is open, so every extraction fails.
    extract(QStringLiteral("Configuration.icf"), &result);
    QCOMPARE(result, int(PACKER_FAILED));
    // PackerClose answers 1 even when there is nothing to close.
    QCOMPARE(PackerClose(), 1);
}

void tst_PayloadArchive::opensArchiveBehindMarker()
{
    const QByteArray config = testsupport::utf16le(QStringLiteral("[GENERAL]\r\n"));
    const QByteArray archive = payloadfixture::writerArchive({
        payloadfixture::folder(QStringLiteral("Installer")),
        payloadfixture::file(QStringLiteral("Installer/Configuration.icf"), config),
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/Tools.msi"), bigText(2000)),
    });
    // Bytes behind the archive's end belong to no one and are never read.
    const QString program = programWith(archive, QByteArray(1000, 'T'));

    quint32 count = 0;
    QCOMPARE(PackerInit(program, &count), 1);
    // The Installer folder counts as an entry of its own.
    QCOMPARE(count, 3u);

    const std::vector<packerFileInfo_t> list = PackerGetFileList();
    QCOMPARE(list.size(), std::size_t(3));
    // The writer lists files first, in the order given, and folders last, so the Installer folder,
    // given first, ends up at index 2.
    QCOMPARE(QByteArray(list[0].name), QByteArray("Installer/Configuration.icf"));
    QCOMPARE(list[0].isDirectory, 0);
    QCOMPARE(list[0].size, quint32(config.size()));
    QCOMPARE(QByteArray(list[1].name), QByteArray("Packages/Tools/Setup/Tools.msi"));
    QCOMPARE(list[1].size, quint32(bigText(2000).size()));
    QCOMPARE(QByteArray(list[2].name), QByteArray("Installer"));
    QCOMPARE(list[2].isDirectory, 1);
    QCOMPARE(list[2].size, 0u);

    int result = -1;
    // A request with a backslash matches the slash-separated stored name.
    QCOMPARE(extract(QStringLiteral("Installer\\Configuration.icf"), &result), config);
    QCOMPARE(result, int(PACKER_OK));
    // A bare file name is enough when it matches the end of a stored name at a folder boundary.
    QCOMPARE(extract(QStringLiteral("Tools.msi"), &result), bigText(2000));
    QCOMPARE(result, int(PACKER_OK));
}

void tst_PayloadArchive::lookup_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("data");

    // Every row runs against the archive built in lookup. In that archive A/Setup.ini comes before
    // B/Setup.ini, and OldConfiguration.icf, BackupInstaller/Configuration.icf and
    // Installer/Configuration.icf come in that order; the expected data depend on this order.
    QTest::newRow("whole path") << QStringLiteral("A/Setup.ini") << int(PACKER_OK) << QByteArray("first");
    QTest::newRow("tail matches the first in archive order")
        << QStringLiteral("Setup.ini") << int(PACKER_OK) << QByteArray("first");
    QTest::newRow("longer tail picks the second") << QStringLiteral("B\\Setup.ini") << int(PACKER_OK)
                                                  << QByteArray("second");
    QTest::newRow("other case") << QStringLiteral("b/SETUP.INI") << int(PACKER_OK) << QByteArray("second");
    QTest::newRow("backslash request, slash stored")
        << QStringLiteral("Installer\\Eula\\Licence_eng.htm") << int(PACKER_OK) << QByteArray("eula");
    QTest::newRow("slash request, backslash stored")
        << QStringLiteral("Win/Stored.txt") << int(PACKER_OK) << QByteArray("backslashes");
    // A match begins at a folder boundary: the configuration of a backup
    // folder stored first is not the installer's, and a file name does not
    // match the end of a longer name.
    QTest::newRow("folder and name at a boundary")
        << QStringLiteral("Installer/Configuration.icf") << int(PACKER_OK) << QByteArray("new");
    // OldConfiguration.icf comes first and ends in "Configuration.icf", but not at a separator.
    // The next candidate, BackupInstaller/Configuration.icf, matches and answers "backup".
    QTest::newRow("name alone skips a longer name")
        << QStringLiteral("Configuration.icf") << int(PACKER_OK) << QByteArray("backup");
    // A leading separator behaves like the bare name, which matches at the first folder boundary
    // in archive order.
    QTest::newRow("request beginning with a separator")
        << QStringLiteral("\\Configuration.icf") << int(PACKER_OK) << QByteArray("backup");
    QTest::newRow("tail without folder boundary")
        << QStringLiteral("figuration.icf") << int(PACKER_FAILED) << QByteArray();
    // A null QString must not match every entry through an empty tail.
    QTest::newRow("empty request matches nothing") << QString() << int(PACKER_FAILED) << QByteArray();
    QTest::newRow("no such entry") << QStringLiteral("Missing.txt") << int(PACKER_FAILED) << QByteArray();
    // A request may be shorter than a stored name but never longer; the extra leading "X/"
    // prevents any match.
    QTest::newRow("more than a tail") << QStringLiteral("X/A/Setup.ini") << int(PACKER_FAILED)
                                      << QByteArray();
    // A 300-character name, longer than any name stored here.
    QTest::newRow("request too long") << QString(300, QLatin1Char('a')) << int(PACKER_FAILED)
                                      << QByteArray();
}

void tst_PayloadArchive::lookup()
{
    QFETCH(QString, request);
    QFETCH(int, result);
    QFETCH(QByteArray, data);

    // The same archive is rebuilt for each row and opened from a fresh program file.
    const QByteArray archive = payloadfixture::writerArchive({
        payloadfixture::file(QStringLiteral("A/Setup.ini"), "first"),
        payloadfixture::file(QStringLiteral("B/Setup.ini"), "second"),
        payloadfixture::file(QStringLiteral("Installer/Eula/Licence_eng.htm"), "eula"),
        payloadfixture::file(QStringLiteral("Win\\Stored.txt"), "backslashes"),
        payloadfixture::file(QStringLiteral("OldConfiguration.icf"), "old"),
        payloadfixture::file(QStringLiteral("BackupInstaller/Configuration.icf"), "backup"),
        payloadfixture::file(QStringLiteral("Installer/Configuration.icf"), "new"),
    });
    // A null count pointer is accepted.
    QVERIFY(PackerInit(programWith(archive), nullptr));

    int actual = -1;
    QCOMPARE(extract(request, &actual), data);
    QCOMPARE(actual, result);
}

void tst_PayloadArchive::emptyEntryAndFolder()
{
    const QByteArray archive = payloadfixture::writerArchive({
        payloadfixture::file(QStringLiteral("Data/full.txt"), "full"),
        payloadfixture::file(QStringLiteral("Data/empty.txt"), QByteArray()),
        payloadfixture::folder(QStringLiteral("Data/Sub")),
    });
    QVERIFY(PackerInit(programWith(archive), nullptr));

    for (const QString &request : {QStringLiteral("empty.txt"), QStringLiteral("Data/Sub")}) {
        unsigned char *buffer = nullptr;
        // size and offset start at 5 to show that a successful extraction of an entry without data
        // sets both to 0 and hands out no buffer.
        quint32 size = 5;
        quint32 offset = 5;
        QCOMPARE(PackerExtractFile(request, &buffer, &size, &offset), int(PACKER_OK));
        QVERIFY(!buffer);
        QCOMPARE(size, 0u);
        QCOMPARE(offset, 0u);
    }
}

void tst_PayloadArchive::byIndex()
{
    const QByteArray archive = payloadfixture::writerArchive({
        payloadfixture::file(QStringLiteral("One/a.txt"), "alpha"),
        payloadfixture::folder(QStringLiteral("One")),
    });
    quint32 count = 0;
    QVERIFY(PackerInit(programWith(archive), &count));
    // Two entries: the file first, then the folder, which the writer moves last although it was
    // added second.
    QCOMPARE(count, 2u);

    QString name;
    unsigned char *buffer = nullptr;
    quint32 size = 0;
    quint32 offset = 0;
    int isFile = -1;
    QCOMPARE(PackerExtractFileByIndex(0, &name, &buffer, &size, &offset, &isFile), int(PACKER_OK));
    QCOMPARE(name, QStringLiteral("One/a.txt"));
    QCOMPARE(isFile, 1);
    // As in extract, the bytes start at buffer + offset.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer) + offset, int(size)), QByteArray("alpha"));
    PackerFreeBuffer(buffer);

    buffer = nullptr;
    QCOMPARE(PackerExtractFileByIndex(1, &name, &buffer, &size, &offset, &isFile), int(PACKER_OK));
    QCOMPARE(name, QStringLiteral("One"));
    QCOMPARE(isFile, 0);
    // A folder answers OK with isFile 0 and no buffer.
    QVERIFY(!buffer);

    name = QStringLiteral("unchanged");
    // Index 2 equals the count, and this one-past-end index reports end of list. Index 3 and the
    // largest quint32 fail outright. None of these three calls touches name or buffer.
    QCOMPARE(PackerExtractFileByIndex(2, &name, &buffer, &size, &offset, &isFile), int(PACKER_END_OF_LIST));
    QCOMPARE(PackerExtractFileByIndex(3, &name, &buffer, &size, &offset, &isFile), int(PACKER_FAILED));
    QCOMPARE(PackerExtractFileByIndex(0xFFFFFFFFu, &name, &buffer, &size, &offset, &isFile),
             int(PACKER_FAILED));
    QCOMPARE(name, QStringLiteral("unchanged"));
    QVERIFY(!buffer);
}

void tst_PayloadArchive::closeTwice()
{
    const QByteArray archive = payloadfixture::writerArchive({payloadfixture::file(QStringLiteral("a"), "a")});
    QVERIFY(PackerInit(programWith(archive), nullptr));
    QCOMPARE(PackerClose(), 1);
    // Closing a reader that is already closed still answers 1.
    QCOMPARE(PackerClose(), 1);
    int result = -1;
    extract(QStringLiteral("a"), &result);
    QCOMPARE(result, int(PACKER_FAILED));
    QVERIFY(PackerGetFileList().empty());
    // Open again after closing.
    QVERIFY(PackerInit(programWith(archive), nullptr));
    // The reader opens again normally after a close.
    QCOMPARE(extract(QStringLiteral("a"), &result), QByteArray("a"));
}

void tst_PayloadArchive::sevenZipArchives_data()
{
    // Each row is a set of 7zz switches appended after "a -bd -y": LZMA in solid and non-solid
    // form, stored data, and 7-Zip's default method.
    QTest::addColumn<QStringList>("switches");
    QTest::newRow("lzma solid") << QStringList{QStringLiteral("-m0=LZMA"), QStringLiteral("-ms=on")};
    QTest::newRow("lzma not solid") << QStringList{QStringLiteral("-m0=LZMA"), QStringLiteral("-ms=off")};
    QTest::newRow("copy") << QStringList{QStringLiteral("-m0=Copy")};
    QTest::newRow("7-zip default (lzma2)") << QStringList();
}

void tst_PayloadArchive::sevenZipArchives()
{
    QFETCH(QStringList, switches);
    // findExecutable searches PATH, so the test is skipped on machines without 7zz there.
    if (!payloadfixture::have7zz())
        QSKIP("7zz is not installed");

    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("Installer/Configuration.icf"),
                             testsupport::utf16le(QStringLiteral("[GENERAL]\r\nKey=Value\r\n"))),
        payloadfixture::file(QStringLiteral("Installer/Eula/Licence_eng.htm"), "<html>eula</html>"),
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/Tools.msi"), bigText(3000)),
        payloadfixture::file(QStringLiteral("Packages/Tools/Setup/empty.txt"), QByteArray()),
    };
    QString error;
    const QByteArray archive = payloadfixture::sevenZipArchive(entries, switches, &error);
    QVERIFY2(!archive.isEmpty(), qPrintable(error));

    quint32 count = 0;
    QCOMPARE(PackerInit(programWith(archive), &count), 1);
    // 7-Zip stores the folders as entries of their own.
    QVERIFY(count > quint32(entries.size()));
    // Each file, including the empty one, must come back byte for byte under its slash-separated
    // name, whatever order 7zz stored the entries in.
    for (const Entry &entry : entries) {
        int result = -1;
        QCOMPARE(extract(entry.name, &result), entry.data);
        QCOMPARE(result, int(PACKER_OK));
    }
}

void tst_PayloadArchive::damagedData_data()
{
    // Both compression modes of CPayloadWriter must detect damaged packed data.
    QTest::addColumn<int>("compression");
    QTest::newRow("copy") << int(CPayloadWriter::Compression::Copy);
    QTest::newRow("lzma") << int(CPayloadWriter::Compression::Lzma);
}

void tst_PayloadArchive::damagedData()
{
    QFETCH(int, compression);

    const QByteArray content = bigText(400);
    QByteArray archive = payloadfixture::writerArchive(
        {payloadfixture::file(QStringLiteral("data.txt"), content)},
        CPayloadWriter::Compression(compression));
    // The packed data starts behind the 32-byte start header; the header
    // with the checksums sits at the end and stays intact.
    for (int i = 40; i < 60; ++i)
        archive[i] = char(archive.at(i) ^ 0x5A);
    // Opening still succeeds because the header and its checksums are untouched; the damage only
    // shows when the entry is decoded.
    QCOMPARE(PackerInit(programWith(archive), nullptr), 1);

    int result = -1;
    extract(QStringLiteral("data.txt"), &result);
    // Extraction must answer FAILED rather than OK with altered bytes.
    QCOMPARE(result, int(PACKER_FAILED));
}

void tst_PayloadArchive::bulkExtraction()
{
    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("a.txt"), bigText(100)),
        payloadfixture::file(QStringLiteral("b.txt"), "bee"),
        payloadfixture::file(QStringLiteral("c.txt"), bigText(300)),
        payloadfixture::file(QStringLiteral("d.txt"), "dee"),
    };
    QVERIFY(PackerInit(programWith(payloadfixture::writerArchive(entries)), nullptr));

    RecordingSink sink;
    // Order and duplicates of the request do not matter: one pass in archive order.
    QCOMPARE(PackerExtractEntries({3, 0, 2, 3}, sink), int(PACKER_OK));
    // Entry 1 is not requested, so it is never begun and gets no slot in data. The duplicate 3 is
    // delivered only once.
    QCOMPARE(sink.begun, (QList<quint32>{0, 2, 3}));
    QCOMPARE(sink.ended, (QList<QPair<quint32, bool>>{{0, true}, {2, true}, {3, true}}));
    QCOMPARE(sink.data[0], entries[0].data);
    QCOMPARE(sink.data[2], entries[2].data);
    QCOMPARE(sink.data[3], entries[3].data);
    QCOMPARE(sink.data.count(1), std::size_t(0));
}

void tst_PayloadArchive::bulkExtractionFailures()
{
    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("a.txt"), "aaa"),
        payloadfixture::file(QStringLiteral("b.txt"), "bbb"),
        payloadfixture::file(QStringLiteral("c.txt"), "ccc"),
    };
    QVERIFY(PackerInit(programWith(payloadfixture::writerArchive(entries)), nullptr));

    // A refused entry fails, the ones after it still arrive.
    RecordingSink sink;
    sink.refuse = {1};
    // The overall result is FAILED as soon as any requested entry fails, even though entries 0 and
    // 2 arrive intact.
    QCOMPARE(PackerExtractEntries({0, 1, 2}, sink), int(PACKER_FAILED));
    QCOMPARE(sink.ended, (QList<QPair<quint32, bool>>{{0, true}, {1, false}, {2, true}}));
    QCOMPARE(sink.data[2], QByteArray("ccc"));

    // An index past the end fails without stopping the others.
    RecordingSink past;
    QCOMPARE(PackerExtractEntries({2, 9}, past), int(PACKER_FAILED));
    // Index 9 ends with false and is never begun, and index 2 before it still decodes.
    QCOMPARE(past.ended, (QList<QPair<quint32, bool>>{{2, true}, {9, false}}));

    // Nothing open: every request fails.
    PackerClose();
    RecordingSink closed;
    QCOMPARE(PackerExtractEntries({0}, closed), int(PACKER_FAILED));
    QCOMPARE(closed.ended, (QList<QPair<quint32, bool>>{{0, false}}));
    // With nothing open no entry is begun; each requested index is only ended, with false.
    QVERIFY(closed.begun.isEmpty());
}

void tst_PayloadArchive::decoderGoesOnBetweenCalls()
{
    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("a.txt"), bigText(2000)),
        payloadfixture::file(QStringLiteral("b.txt"), bigText(100)),
        payloadfixture::file(QStringLiteral("c.txt"), bigText(3000)),
        payloadfixture::file(QStringLiteral("d.txt"), "dee"),
        payloadfixture::file(QStringLiteral("e.txt"), bigText(500)),
    };
    QVERIFY(PackerInit(programWith(payloadfixture::writerArchive(entries)), nullptr));
    // The start count is not reset by PackerInit (the last check expects atOpen + 3), so every
    // check is made relative to the value here.
    const quint64 atOpen = PackerDecoderStarts();

    // Calls in archive order share one pass over the solid block, whichever
    // of the two extraction calls they use, and also past an entry that a
    // sink refused.
    RecordingSink first;
    QCOMPARE(PackerExtractEntries({0}, first), int(PACKER_OK));
    // Extracting entry 0 starts the decoder once for the solid block that holds all five entries.
    QCOMPARE(PackerDecoderStarts(), atOpen + 1);
    int result = -1;
    QCOMPARE(extract(QStringLiteral("b.txt"), &result), entries[1].data);
    QCOMPARE(result, int(PACKER_OK));
    RecordingSink refusing;
    refusing.refuse = {2};
    QCOMPARE(PackerExtractEntries({2}, refusing), int(PACKER_FAILED));
    RecordingSink later;
    // Requested as {4, 3} but delivered 3 then 4, continuing forward from where the refused entry
    // 2 left the decoder.
    QCOMPARE(PackerExtractEntries({4, 3}, later), int(PACKER_OK));
    QCOMPARE(later.data[3], entries[3].data);
    QCOMPARE(later.data[4], entries[4].data);
    // Entries 0 to 4 were read in forward order across four calls and cost only one decoder start.
    QCOMPARE(PackerDecoderStarts(), atOpen + 1);

    // An entry behind the last one read starts the decoder again, once.
    QCOMPARE(extract(QStringLiteral("a.txt"), &result), entries[0].data);
    // Going back to entry 0 forces a restart. After that, entries 2 and 4 lie ahead and reuse that
    // same start.
    QCOMPARE(PackerDecoderStarts(), atOpen + 2);
    RecordingSink again;
    QCOMPARE(PackerExtractEntries({2, 4}, again), int(PACKER_OK));
    QCOMPARE(again.data[2], entries[2].data);
    QCOMPARE(again.data[4], entries[4].data);
    QCOMPARE(PackerDecoderStarts(), atOpen + 2);

    // A new archive starts with a new decoder.
    QVERIFY(PackerInit(programWith(payloadfixture::writerArchive(entries)), nullptr));
    QCOMPARE(extract(QStringLiteral("e.txt"), &result), entries[4].data);
    // Opening a new archive adds one more start, even though only its last entry is read.
    QCOMPARE(PackerDecoderStarts(), atOpen + 3);
}

void tst_PayloadArchive::damagedEntryDoesNotStopLaterCalls()
{
    const QList<Entry> entries{
        payloadfixture::file(QStringLiteral("damaged.txt"), bigText(200)),
        payloadfixture::file(QStringLiteral("intact.txt"), bigText(50)),
    };
    // Copy storage keeps the file bytes as stored, so byte 100 changes the content of damaged.txt
    // itself rather than a compressed stream.
    QByteArray archive = payloadfixture::writerArchive(entries, CPayloadWriter::Compression::Copy);
    archive[100] = char(archive.at(100) ^ 0x20); // inside the first entry's data
    QVERIFY(PackerInit(programWith(archive), nullptr));
    const quint64 atOpen = PackerDecoderStarts();

    int result = -1;
    extract(QStringLiteral("damaged.txt"), &result);
    QCOMPARE(result, int(PACKER_FAILED));
    // The decoder that met the damage is not trusted further: the next call
    // starts afresh and gets its entry.
    QCOMPARE(extract(QStringLiteral("intact.txt"), &result), entries[1].data);
    QCOMPARE(result, int(PACKER_OK));
    // Two starts: one for the failed read and a fresh one for intact.txt, even though it follows
    // damaged.txt in archive order.
    QCOMPARE(PackerDecoderStarts(), atOpen + 2);
}

void tst_PayloadArchive::hostileArchives_data()
{
    // Each row names a file in PAYLOAD_REGRESSIONS_DIR, a path fixed at build time.
    QTest::addColumn<QString>("file");
    // Inputs the fuzzer found, kept with the fuzz target's regressions.
    // A copied folder whose sub-streams need more than its packed data sent
    // the decoder into an endless loop when an entry behind the damage was
    // read (with a link entry there, already while listing); a header of a
    // few bytes that declares fifty million entries made it allocate and
    // touch gigabytes.
    QTest::newRow("sub-stream past a copied folder") << QStringLiteral("substream-past-copied-folder.7z");
    QTest::newRow("link entry past a copied folder") << QStringLiteral("link-entry-past-copied-folder.7z");
    QTest::newRow("fifty million entries") << QStringLiteral("fifty-million-entries.7z");
}

void tst_PayloadArchive::hostileArchives()
{
    QFETCH(QString, file);
    QFile input(QStringLiteral(PAYLOAD_REGRESSIONS_DIR "/") + file);
    QVERIFY2(input.open(QIODevice::ReadOnly), qPrintable(input.fileName()));
    // Refused at once: the test's own time-out would stop a loop.
    quint32 count = 7;
    // count starts at 7, so the check proves it is set to 0 when the archive is refused.
    QCOMPARE(PackerInit(programWith(input.readAll()), &count), 0);
    QCOMPARE(count, 0u);
    // Nothing from the refused archive remains listed.
    QVERIFY(PackerGetFileList().empty());
}

void tst_PayloadArchive::damagedHeaders_data()
{
    QTest::addColumn<QByteArray>("archive");

    // Archives with an uncompressed header whose numbers are easy to bend.
    const QByteArray content = bigText(20);
    const QByteArray good = payloadfixture::writerArchive(
        {payloadfixture::file(QStringLiteral("a.txt"), content), payloadfixture::file(QStringLiteral("b.txt"), "bee")},
        CPayloadWriter::Compression::Copy);
    // Copy storage leaves the header readable as plain bytes, so the edits below can find their
    // fields by byte patterns.
    QVERIFY(!good.isEmpty());
    // The unedited archive must pass the check, or the rows built from it would prove nothing.
    QVERIFY(CheckPayloadHeader(reinterpret_cast<const uchar *>(good.constData()), std::size_t(good.size())));

    // Splits the archive at 32 + offset into the leading part and the header, lets edit change the
    // header, then appends the edited header. It writes the new header size at byte 20, the header
    // CRC at byte 28, and the CRC of the 20 bytes starting at byte 12 at byte 8.
    auto withHeader = [&good](const std::function<void(QByteArray &)> &edit) {
        QByteArray archive = good;
        // Byte 12 holds the header's offset, counted from the end of the 32-byte start header, and
        // byte 20 holds its length.
        const quint64 offset = qFromLittleEndian<quint64>(archive.constData() + 12);
        const quint64 size = qFromLittleEndian<quint64>(archive.constData() + 20);
        QByteArray header = archive.mid(32 + qsizetype(offset), qsizetype(size));
        edit(header);
        archive = archive.left(32 + qsizetype(offset)) + header;
        // Fresh checksums, so that only the edited numbers are wrong.
        qToLittleEndian<quint64>(quint64(header.size()), archive.data() + 20);
        qToLittleEndian<quint32>(quint32(crc32(header)), archive.data() + 28);
        qToLittleEndian<quint32>(quint32(crc32(archive.mid(12, 20))), archive.data() + 8);
        return archive;
    };
    // Copied files get a packed stream each; the first size follows "06 00 02 09".
    const QByteArray packInfo("\x06\x00\x02\x09", 4);
    QTest::newRow("intact header, checksums redone") << withHeader([](QByteArray &) {});
    QTest::newRow("packed stream past the header") << withHeader([&](QByteArray &header) {
        // When the pattern is missing, indexOf returns -1 and at becomes 3, which is below the
        // pattern's length of 4; that is the case the check catches.
        const qsizetype at = header.indexOf(packInfo) + packInfo.size();
        if (at < packInfo.size())
            qFatal("no packed stream in the header");
        header.replace(at, 2, QByteArray("\xBF\xFF", 2)); // 0x3FFF bytes
    });
    // Halving the header keeps its checksums valid, because they are recomputed, but leaves its
    // records unfinished.
    QTest::newRow("header cut short") << withHeader([](QByteArray &header) { header.chop(header.size() / 2); });
    QTest::newRow("entry count beyond the header") << withHeader([](QByteArray &header) {
        // The last "05 02" pair in the header is taken as the two-entry count and is replaced by a
        // much larger number.
        const qsizetype at = header.lastIndexOf(QByteArray("\x05\x02", 2));
        if (at < 0)
            qFatal("no entry count in the header");
        header.replace(at, 2, QByteArray("\x05\xE0\xFF\xFF\xFF\x0F", 6)); // about 268 million
    });
}

void tst_PayloadArchive::damagedHeaders()
{
    QFETCH(QByteArray, archive);
    // Only the row whose tag starts with "intact" must pass. Every other row must be refused both
    // by CheckPayloadHeader alone and by PackerInit.
    const bool intact = QByteArray(QTest::currentDataTag()).startsWith("intact");
    QCOMPARE(CheckPayloadHeader(reinterpret_cast<const uchar *>(archive.constData()), std::size_t(archive.size())),
             intact);
    QCOMPARE(PackerInit(programWith(archive), nullptr), intact ? 1 : 0);
}

void tst_PayloadArchive::linkEntryIsNotExtracted()
{
    // Made by 7zz -snl: Installer/Setup.msi is a link to /etc/passwd.
    QFile input(QStringLiteral(PAYLOAD_REGRESSIONS_DIR "/link-entry.7z"));
    QVERIFY(input.open(QIODevice::ReadOnly));
    quint32 count = 0;
    QCOMPARE(PackerInit(programWith(input.readAll()), &count), 1);
    // Three entries, the link among them.
    QCOMPARE(count, 3u);
    bool listed = false;
    for (const packerFileInfo_t &info : PackerGetFileList()) {
        if (QByteArray(info.name) == "Installer/Setup.msi") {
            listed = true;
            // The listing keeps the link, but its mode is not that of a plain file.
            QVERIFY(!PackerIsPlainFile(info.mode));
        }
    }
    QVERIFY(listed);
    int result = -1;
    // Extracting the link fails and yields no bytes, while the ordinary file beside it still comes
    // out.
    QCOMPARE(extract(QStringLiteral("Installer/Setup.msi"), &result), QByteArray());
    QCOMPARE(result, int(PACKER_FAILED));
    QCOMPARE(extract(QStringLiteral("Installer/real.txt"), &result), QByteArray("data\n"));
    QCOMPARE(result, int(PACKER_OK));
}

void tst_PayloadArchive::modesAreListed()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CPayloadWriter writer;
    QVERIFY(writer.Open(&out));
    QVERIFY(writer.AddFile(QStringLiteral("tool.sh"), "#!/bin/sh\n", 0755));
    QVERIFY(writer.AddFile(QStringLiteral("data.txt"), "data", 0640));
    QVERIFY(writer.Close());
    QVERIFY(PackerInit(programWith(out.data()), nullptr));
    const std::vector<packerFileInfo_t> list = PackerGetFileList();
    QCOMPARE(list.size(), std::size_t(2));
    // The regular-file type bits 0100000 are added to the permissions given to AddFile, so 0755 is
    // listed as 0100755.
    QCOMPARE(list[0].mode, quint32(0100755));
    QCOMPARE(list[1].mode, quint32(0100640));
}

void tst_PayloadArchive::fileNamePart()
{
    // Both kinds of separator split off the file name, and a name ending in a separator has an
    // empty file-name part.
    QCOMPARE(PackerGetFileNamePart("Installer/Eula/Licence_eng.htm"), QStringLiteral("Licence_eng.htm"));
    QCOMPARE(PackerGetFileNamePart("Installer\\Configuration.icf"), QStringLiteral("Configuration.icf"));
    QCOMPARE(PackerGetFileNamePart("plain.txt"), QStringLiteral("plain.txt"));
    QCOMPARE(PackerGetFileNamePart("folder/"), QString());
}

void tst_PayloadArchive::payloadTool()
{
    const QString folder = m_dir.filePath(QStringLiteral("payload/"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("Packages/Tools/Setup/Tools.msi"), bigText(100)));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("Installer/Language/installer_2_5_eng.qm"), "qm"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("Installer/Configuration.icf"), "config"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("Installer/Eula/Licence_eng.htm"), "eula"));
    // A folder that sorts before Installer by name, showing that the tool's order is not plainly
    // alphabetical.
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("Aaa/first by name.txt"), "a"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("Packages/Tools/CustomActions/action.sh"), "#!/bin/sh\n"));
    // Read, write and execute for the owner plus read and execute for the group make 0750, which
    // is checked below as 0100750.
    QVERIFY(QFile::setPermissions(folder + QStringLiteral("Packages/Tools/CustomActions/action.sh"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    QVERIFY(testsupport::writeFile(m_dir.filePath(QStringLiteral("secret.txt")), "secret"));
    // A symbolic link to a file outside the payload folder, which must not appear in the archive.
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("secret.txt")), folder + QStringLiteral("Installer/link.txt")));
    const QString image = m_dir.filePath(QStringLiteral("image"));
    QVERIFY(testsupport::writeFile(image, payloadfixture::programImage()));
    // The image is made executable, as a built program would be.
    QVERIFY(QFile::setPermissions(image, QFile::permissions(image) | QFileDevice::ExeOwner));

    // The program as users run it: makepayload <program> <folder> <output>.
    const QString output = m_dir.filePath(QStringLiteral("installer"));
    QProcess tool;
    tool.start(QStringLiteral(MAKEPAYLOAD_PROGRAM_PATH), {image, folder, output});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(QFileInfo(output).permissions() & QFileDevice::ExeOwner);

    QFile written(output);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The output starts with the unchanged image, directly followed by the marker.
    QVERIFY(written.readAll().startsWith(payloadfixture::programImage() + PackerMarker()));

    QCOMPARE(PackerInit(output, nullptr), 1);
    QStringList names;
    for (const packerFileInfo_t &info : PackerGetFileList())
        names.append(QString::fromUtf8(info.name));
    // The configuration first, the rest of Installer/ next; the link is left out.
    QCOMPARE(names.first(), QStringLiteral("Installer/Configuration.icf"));
    QCOMPARE(names.mid(1, 2), (QStringList{QStringLiteral("Installer/Eula/Licence_eng.htm"),
                                           QStringLiteral("Installer/Language/installer_2_5_eng.qm")}));
    QVERIFY(names.contains(QStringLiteral("Aaa/first by name.txt")));
    // The folder Packages/Tools is listed as an entry of its own.
    QVERIFY(names.contains(QStringLiteral("Packages/Tools")));
    QVERIFY(!names.contains(QStringLiteral("Installer/link.txt")));
    // The permissions of the files on disk go into the archive.
    for (const packerFileInfo_t &info : PackerGetFileList()) {
        if (QByteArray(info.name) == "Packages/Tools/CustomActions/action.sh")
            QCOMPARE(info.mode, quint32(0100750));
        // A file written without execute bits must not gain any for user, group or other.
        if (QByteArray(info.name) == "Installer/Configuration.icf")
            QCOMPARE(info.mode & 0111, 0u);
    }
    int result = -1;
    QCOMPARE(extract(QStringLiteral("Tools.msi"), &result), bigText(100));
}

void tst_PayloadArchive::payloadToolRefusesMarkedProgram()
{
    const QString folder = m_dir.filePath(QStringLiteral("small/"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("a.txt"), "a"));
    const QString marked = m_dir.filePath(QStringLiteral("marked"));
    // An image that already carries the marker would give the output two markers, and the reader
    // takes the first one.
    QVERIFY(testsupport::writeFile(marked, payloadfixture::programImage() + PackerMarker()));
    const QString output = m_dir.filePath(QStringLiteral("refused"));
    QString error;
    QVERIFY(!WritePayloadProgram(marked, folder, output, CPayloadWriter::Compression::Copy, &error));
    // The error text names the marker, and no output file is left behind.
    QVERIFY(error.contains(QStringLiteral("marker")));
    QVERIFY(!QFileInfo::exists(output));
    // A program path that does not exist fails as well.
    QVERIFY(!WritePayloadProgram(m_dir.filePath(QStringLiteral("missing")), folder, output,
                                 CPayloadWriter::Compression::Copy, &error));
}

void tst_PayloadArchive::markerNotInPrograms_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("installer") << QStringLiteral(INSTALLER_PROGRAM_PATH);
    QTest::newRow("makepayload") << QStringLiteral(MAKEPAYLOAD_PROGRAM_PATH);
    // The running test binary itself, as reported by QCoreApplication.
    QTest::newRow("this test") << QCoreApplication::applicationFilePath();
}

void tst_PayloadArchive::markerNotInPrograms()
{
    QFETCH(QString, program);
    QFile file(program);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(program));
    const QByteArray image = file.readAll();
    // Makes sure a real program was read, so the marker search cannot pass trivially on an empty
    // or tiny file.
    QVERIFY(image.size() > 1000);
    // A program that carried the marker would take itself for its payload.
    QCOMPARE(image.indexOf(PackerMarker()), qsizetype(-1));
    // The program alone is no installer with a payload.
    QCOMPARE(PackerInit(program, nullptr), 0);
}

// Runs the test object without a GUI application object.
QTEST_GUILESS_MAIN(tst_PayloadArchive)
#include "tst_payloadarchive.moc"
