/*
 * Checks the answers the platform layer gives from a temporary system root. These cover version
 * and machine facts, with their defaults and their overrides from system.ini, the known folders
 * below the root's drive folder, the mapping between local and drive-letter paths, message texts
 * and the capture of debug output. Each test creates its TempSystemRoot before its first query, so
 * the answers come from that root; in drivePaths a second root created later takes over. Several
 * rows put a fifo, a link, a folder or a sparse file where a file or folder is expected, and check
 * that the answer falls back instead of waiting or following the link.
 */
#include "platform/session/session.h"
#include "platform/gate/sysroot.h"
#include "platform/system/system.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace platform;

class tst_System : public QObject
{
    Q_OBJECT

private slots:
    void defaultsOfNewRoot();
    void systemIniOverrides_data();
    void systemIniOverrides();
    void systemIniThatCannotBeUsedIsNeverRead_data();
    void systemIniThatCannotBeUsedIsNeverRead();
    void knownFolders();
    void knownFolderThatIsNoFolder_data();
    void knownFolderThatIsNoFolder();
    void drivePaths_data();
    void drivePaths();
    void messageTexts();
    void debugOutputIsCaptured();
};

// A fresh root writes its own system.ini, and with nothing overridden every query succeeds; these
// values are the baseline that the override and fallback tests below compare against.
void tst_System::defaultsOfNewRoot()
{
    testsupport::TempSystemRoot root;
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("system.ini"))));
    OsVersionInfo info;
    QVERIFY(system()->GetVersionEx(&info));
    QCOMPARE(info.majorVersion, 6u);
    QCOMPARE(info.minorVersion, 1u);
    QCOMPARE(info.buildNumber, 7601u);
    QCOMPARE(info.servicePackMajor, quint16(1));
    QCOMPARE(info.productType, quint8(VER_NT_WORKSTATION));
    QCOMPARE(system()->GetNativeProcessorArchitecture(), quint16(PROCESSOR_ARCHITECTURE_AMD64));
    // Starts false so that the check below proves the call wrote true rather than leaving the
    // variable alone.
    bool wow64 = false;
    QVERIFY(system()->IsWow64Process(&wow64));
    QVERIFY(wow64);
    QCOMPARE(system()->GetSystemDefaultUILanguage(), quint16(2057));
    QVERIFY(system()->IsUserAnAdmin());
    QVERIFY(system()->CreatePortableDeviceManager());
    QVERIFY(system()->HasGetProductInfo());
}

void tst_System::systemIniOverrides_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<quint32>("major");
    QTest::addColumn<quint16>("servicePack");
    QTest::addColumn<bool>("wow64");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<quint16>("uiLanguage");

    // The x86 architecture makes IsWow64Process report false; with no administrator or uiLanguage
    // key, those two keep their defaults (true and 2057).
    QTest::newRow("xp 32-bit") << QByteArray("[version]\nmajor=5\nminor=1\nservicePack=3\n[system]\narchitecture=x86\n")
                               << 5u << quint16(3) << false << true << quint16(2057);
    // Major reads back as 6, so the text after ";" is not part of the value; with no architecture
    // key, wow64 keeps its default true.
    QTest::newRow("vista user, german")
        << QByteArray("[version]\nmajor=6 ; vista\nminor=0\nservicePack=0\n[system]\nadministrator=false\nuiLanguage=1031\n")
        << 6u << quint16(0) << true << false << quint16(1031);
}

// Each row sets only some keys, and every field it leaves out must still give the default, so the
// ini overrides field by field.
void tst_System::systemIniOverrides()
{
    QFETCH(QByteArray, ini);
    testsupport::TempSystemRoot root;
    root.writeSystemIni(ini);
    OsVersionInfo info;
    QVERIFY(system()->GetVersionEx(&info));
    QTEST(info.majorVersion, "major");
    QTEST(info.servicePackMajor, "servicePack");
    // Starts true, the opposite of the default, so a row expecting false proves the call wrote it.
    bool wow64 = true;
    QVERIFY(system()->IsWow64Process(&wow64));
    QTEST(wow64, "wow64");
    QTEST(system()->IsUserAnAdmin(), "admin");
    QTEST(system()->GetSystemDefaultUILanguage(), "uiLanguage");
}

void tst_System::systemIniThatCannotBeUsedIsNeverRead_data()
{
    QTest::addColumn<QString>("kind"); // what stands in system.ini's place

    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("symbolic link") << QStringLiteral("symbolic link");
    QTest::newRow("folder") << QStringLiteral("folder");
    // Larger than an ini file of the root may hold (1 MiB), with keys at
    // its start and a hole after them: never read, however large.
    QTest::newRow("beyond its bound") << QStringLiteral("beyond its bound");
    // The size, 20 << 30 = 21474836480 bytes, is past the 2147483647 an int holds; being sparse,
    // the file takes no real disk space.
    QTest::newRow("beyond what an int holds") << QStringLiteral("beyond what an int holds");
}

void tst_System::systemIniThatCannotBeUsedIsNeverRead()
{
    QFETCH(QString, kind);
    testsupport::TempSystemRoot root;
    const QString ini = root.filePath(QStringLiteral("system.ini"));
    // Where a link points: a file that would say Windows 10.
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere.ini"));
    // If anything were read through the link, the major version would come back as 10 rather than
    // the default 6 checked below.
    QVERIFY(testsupport::writeFile(elsewhere, "[version]\nmajor=10\nminor=0\n"));
    // The root's own system.ini goes first, because mkfifo, QFile::link and mkdir all fail on a
    // name that already exists.
    QVERIFY(QFile::remove(ini));
    if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(ini).constData(), 0644) == 0);
    else if (kind == QLatin1String("symbolic link"))
        QVERIFY(QFile::link(elsewhere, ini));
    else if (kind == QLatin1String("beyond its bound"))
        QVERIFY(testsupport::writeSparseFile(ini, "[version]\nmajor=10\nminor=0\n", 1024 * 1024 + 1));
    else if (kind == QLatin1String("beyond what an int holds"))
        QVERIFY(testsupport::writeSparseFile(ini, "[version]\nmajor=10\nminor=0\n", qint64(20) << 30));
    else
        QVERIFY(QDir().mkdir(ini));

    // The answers do not wait on a fifo, do not come through a link and do
    // not come from a file larger than its bound: they are the defaults (and the run that reads them does not start,
    // see tst_instancelock).
    OsVersionInfo info;
    bool answered = false;
    quint16 language = 0;
    // Both queries run under a 20 second limit, so a read that blocks (a fifo with no writer)
    // fails the test with the message below instead of hanging it.
    QVERIFY2(testsupport::finishesWithin(
                 20000,
                 [&] {
                     answered = system()->GetVersionEx(&info);
                     language = system()->GetSystemDefaultUILanguage();
                 },
                 ini),
             "system.ini was waited on");
    QVERIFY(answered);
    // 6.1 and 2057 are the defaults, not the values the written keys or the link target give.
    QCOMPARE(info.majorVersion, 6u);
    QCOMPARE(info.minorVersion, 1u);
    QCOMPARE(language, quint16(2057));
    // Only the link row leaves a symlink, and it is still there: nothing was put in place of any
    // entry.
    QCOMPARE(QFileInfo(ini).isSymLink(), kind == QLatin1String("symbolic link"));
}

// The known folders lie below the root's drive folder, and a query returns 0 on success and 1 on
// failure.
void tst_System::knownFolders()
{
    testsupport::TempSystemRoot root;
    QString folder;
    QCOMPARE(system()->SHGetFolderPath(CSIDL_PROGRAM_FILES, &folder), 0L);
    QCOMPARE(folder, root.filePath(QStringLiteral("drive/Program Files")));
    QCOMPARE(system()->SHGetFolderPath(CSIDL_COMMON_APPDATA, &folder), 0L);
    QCOMPARE(folder, root.filePath(QStringLiteral("drive/ProgramData")));
    // Unlike the folder paths above, the temp path ends with a separator.
    QCOMPARE(system()->GetTempPath(), root.filePath(QStringLiteral("drive/Temp/")));
    // An id the mapping does not know returns 1, not 0.
    QCOMPARE(system()->SHGetFolderPath(0x7777, &folder), 1L);

    QVERIFY(QDir(root.filePath(QStringLiteral("drive/Program Files"))).removeRecursively());
    // Without the create flag, a missing folder is a failure and is not made.
    QCOMPARE(system()->SHGetFolderPath(CSIDL_PROGRAM_FILES, &folder), 1L);
    // With CSIDL_FLAG_CREATE, the folder is made again and its path is returned.
    QCOMPARE(system()->SHGetFolderPath(CSIDL_PROGRAM_FILES | CSIDL_FLAG_CREATE, &folder), 0L);
    QVERIFY(QFileInfo(folder).isDir());
}

void tst_System::knownFolderThatIsNoFolder_data()
{
    QTest::addColumn<QString>("entry"); // below the root
    QTest::addColumn<QString>("what");  // a plain "file", a "fifo", a "link" to a folder outside the root

    QTest::newRow("Temp a plain file") << "drive/Temp" << "file";
    QTest::newRow("Temp a fifo") << "drive/Temp" << "fifo";
    QTest::newRow("the drive a plain file") << "drive" << "file";
    QTest::newRow("the drive a link") << "drive" << "link";
}

void tst_System::knownFolderThatIsNoFolder()
{
    QFETCH(QString, entry);
    QFETCH(QString, what);
    testsupport::TempSystemRoot root;
    QTemporaryDir outside;
    const QString path = root.filePath(entry);
    // Clears the real folder so its name is free; for the "drive" rows this also removes
    // ProgramData below it.
    QVERIFY(QDir(path).removeRecursively());
    if (what == QLatin1String("file"))
        QVERIFY(testsupport::writeFile(path, "not a folder"));
    else if (what == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else
        QVERIFY(QFile::link(outside.path(), path));

    // No folder is given where there is none (a path built from nothing
    // would lie elsewhere), and none is made in its place or behind a link.
    QCOMPARE(system()->GetTempPath(), QString());
    QString folder = QStringLiteral("unset");
    const long common = system()->SHGetFolderPath(CSIDL_COMMON_APPDATA, &folder);
    // The common app data folder lies under the drive, so it is found only when just Temp was
    // replaced; with the drive itself a file or link, it fails.
    QCOMPARE(common == 0, entry != QLatin1String("drive"));
    // A failed query leaves its out argument untouched.
    if (common != 0)
        QCOMPARE(folder, QStringLiteral("unset"));
    // No folder was created behind the link, in the folder it points to.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // isDir follows the link, so only the link row sees a folder; in the other rows the entry
    // stays a file or fifo, so nothing was made in its place.
    QCOMPARE(QFileInfo(path).isDir(), what == QLatin1String("link"));
}

void tst_System::drivePaths_data()
{
    QTest::addColumn<QString>("local");  // below the root ("{root}"); empty: none
    QTest::addColumn<QString>("stored"); // the drive-letter form; empty: none
    QTest::addColumn<QString>("read");   // what stored reads back as ("{root}"); empty: refused

    QTest::newRow("file") << "{root}/drive/Program Files/App/a.txt" << "C:\\Program Files\\App\\a.txt"
                          << "{root}/drive/Program Files/App/a.txt";
    QTest::newRow("folder keeps its separator") << "{root}/drive/Program Files/App/" << "C:\\Program Files\\App\\"
                                                << "{root}/drive/Program Files/App/";
    QTest::newRow("the drive itself") << "{root}/drive" << "C:\\" << "{root}/drive/";
    // "Temp/..", "//" and "/./" are resolved before mapping, so the stored form carries no dots.
    QTest::newRow("cleaned first") << "{root}/drive/Temp/../Program Files//./App"
                                   << "C:\\Program Files\\App" << "{root}/drive/Program Files/App";
    QTest::newRow("a doubled separator, the last kept") << "{root}/drive/a//b/" << "C:\\a\\b\\"
                                                        << "{root}/drive/a/b/";
    QTest::newRow("the drive with its separator") << "{root}/drive/" << "C:\\" << "{root}/drive/";
    QTest::newRow("outside the drive") << "{root}/registry/registry.db" << "" << "";
    // Once cleaned, the path is the root's system.ini, outside the drive, so it has no drive form.
    QTest::newRow("climbing out of the drive") << "{root}/drive/../system.ini" << "" << "";
    // Its text begins with the drive folder's path, yet it lies beside the drive, so it is
    // refused.
    QTest::newRow("a folder beside the drive") << "{root}/drive2/x" << "" << "";
    QTest::newRow("elsewhere") << "/etc/passwd" << "" << "";
    QTest::newRow("relative") << "drive/x" << "" << "";
    // The stored form uses backslashes as separators, so a backslash inside a local name could not
    // read back as one name.
    QTest::newRow("a backslash in a name") << "{root}/drive/a\\b" << "" << "";
    // Read back only.
    QTest::newRow("forward slashes, lower-case letter") << "" << "c:/Program Files/App/"
                                                        << "{root}/drive/Program Files/App/";
    QTest::newRow("dots that stay on the drive") << "" << "C:\\a\\..\\b\\.\\c" << "{root}/drive/b/c";
    QTest::newRow("a doubled separator") << "" << "C:\\a\\\\b/\\" << "{root}/drive/a/b/";
    // Three dots are an ordinary name, not a step up.
    QTest::newRow("a name of three dots") << "" << "C:\\a\\...\\b" << "{root}/drive/a/.../b";
    // "a\.." returns to the drive itself, and the second ".." would climb above it, so the path is
    // refused.
    QTest::newRow("dots that leave the drive") << "" << "C:\\a\\..\\..\\x" << "";
    QTest::newRow("dots at the drive") << "" << "C:/../x" << "";
    QTest::newRow("another drive") << "" << "D:\\x" << "";
    QTest::newRow("no separator after the letter") << "" << "C:x" << "";
    QTest::newRow("a share") << "" << "\\\\server\\share\\x" << "";
    // No stored form carries a control character: a NUL would end the name
    // where the system reads it, before a ".." that the text check saw.
    QTest::newRow("NUL in a local path") << QStringLiteral("{root}/drive/x.txt%1/../y").arg(QChar(0)) << "" << "";
    QTest::newRow("line feed in a local path") << "{root}/drive/a\nb" << "" << "";
    QTest::newRow("NUL in a drive path") << "" << QStringLiteral("C:\\x%1\\..\\y").arg(QChar(0)) << "";
    // DEL (0x7f) counts as a control character, like NUL and line feed.
    QTest::newRow("DEL in a drive path") << "" << QStringLiteral("C:\\x%1").arg(QChar(0x7f)) << "";
}

// Each row checks up to three mappings: local to stored with toDrivePath, local read back with
// localDrivePath, and stored read back with localDrivePath.
void tst_System::drivePaths()
{
    QFETCH(QString, local);
    QFETCH(QString, stored);
    QFETCH(QString, read);
    testsupport::TempSystemRoot root;
    // The placeholders become this root's path, so the expected strings follow wherever the
    // temporary root lies.
    local.replace(QLatin1String("{root}"), root.path());
    read.replace(QLatin1String("{root}"), root.path());
    QString why;
    if (!local.isEmpty()) {
        // An empty stored value means toDrivePath refuses the path and returns an empty string.
        QCOMPARE(toDrivePath(local), stored);
        // As an older build stored it: read where it lies in the drive, in
        // the one form its drive-letter path gives.
        const QString asRead = stored.isEmpty() ? QString() : localDrivePath(stored);
        // Reading a local path gives the same as reading its stored form; for example
        // "{root}/drive" is stored as "C:\" and reads back as "{root}/drive/".
        QCOMPARE(localDrivePath(local, &why), asRead);
        // why holds a reason exactly when the answer is empty.
        QCOMPARE(why.isEmpty(), !asRead.isEmpty());
    }
    if (!stored.isEmpty()) {
        // The earlier block may have set why, and a leftover reason would break the check on
        // emptiness.
        why.clear();
        QCOMPARE(localDrivePath(stored, &why), read);
        QCOMPARE(why.isEmpty(), !read.isEmpty());
    }
    // A copied or moved root maps the same text to itself.
    if (!stored.isEmpty() && !read.isEmpty()) {
        // Created after root, this root is the one localDrivePath now maps against: "C:\a\b\"
        // gives other's path followed by "/drive/a/b/".
        testsupport::TempSystemRoot other;
        QCOMPARE(localDrivePath(stored), QString(read).replace(root.path(), other.path()));
    }
}

void tst_System::messageTexts()
{
    // A known code gives its full text, another known code gives some text, and a code with no
    // text gives an empty string.
    QCOMPARE(system()->FormatMessage(1603), QStringLiteral("Fatal error during installation."));
    QVERIFY(!system()->FormatMessage(1605).isEmpty());
    QVERIFY(system()->FormatMessage(424242).isEmpty());
}

// Captures nest: while inner lives, the text also reaches outer, since outer lists "first"
// afterwards. texts() keeps each call as passed, while lines() joins the pieces and splits at
// newlines, so "sec" and "ond\n" give one line, "second".
void tst_System::debugOutputIsCaptured()
{
    DebugOutputCapture outer;
    {
        DebugOutputCapture inner;
        session()->OutputDebugString(QStringLiteral("first\n"));
        QCOMPARE(inner.texts(), QStringList{QStringLiteral("first\n")});
    }
    session()->OutputDebugString(QStringLiteral("sec"));
    session()->OutputDebugString(QStringLiteral("ond\n"));
    QCOMPARE(outer.lines(), QStringList({QStringLiteral("first"), QStringLiteral("second")}));
}

QTEST_GUILESS_MAIN(tst_System)
#include "tst_system.moc"
