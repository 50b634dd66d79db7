// The installer's words for what keeps a run from using the system root:
// the same English as the stand-ins' own for every cause, the demo's
// German and Arabic for each of them and for the engine's other refusals
// of a file, and the language a run speaks from its start, which gives way
// to the window's own.

#include "engine/enginetypes.h"
#include "engine/rootrefusals.h"
#include "engine/startlanguage.h"

#include "platform/gate/sysroot.h"
#include "platform/system/refusaltext.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <cerrno>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

using platform::EntryCause;

namespace {

// Checks the texts that CRootRefusals, UnwrittenFileText, RefuseTooLargeFile and InvalidDriveText
// give for the causes that keep a run off the system root. The causes function builds one table of
// EntryCause rows, using the cause helper below, and that table feeds two data-driven tests. One
// test compares each text with platform::causeText while no translator is installed. The other
// installs the German and then the Arabic catalogue from TEST_CATALOGUE_DIR and checks that none
// of a list of English words is left. Two further tests drive CStartLanguage, which reads a
// catalogue from the Installer/Language folder beside a program and installs it until Withdraw.
EntryCause cause(EntryCause::Kind kind, const QString &path = QStringLiteral("/r/x"))
{
    EntryCause c;
    c.kind = kind;
    c.path = path;
    return c;
}

} // namespace

// Lets QTest::addColumn<EntryCause> and QFETCH carry the struct as row data; those templates need
// the type registered as a metatype.
Q_DECLARE_METATYPE(platform::EntryCause)

class tst_RootRefusals : public QObject
{
    Q_OBJECT

private slots:
    void everyCauseInTheStandInsWords_data();
    void everyCauseInTheStandInsWords();
    void everyCauseInGermanAndArabic_data();
    void everyCauseInGermanAndArabic();
    void fileRefusalsInGermanAndArabic_data();
    void fileRefusalsInGermanAndArabic();
    void startLanguageReadsThePayloadOrTheFolder();
    void startLanguageIsAppliedAndWithdrawn();

private:
    // Fills the table shared by both data functions, so every row is checked once without a
    // catalogue and once in each of the two languages.
    void causes();
};

void tst_RootRefusals::causes()
{
    // The column name must match the QFETCH(EntryCause, entry) in both tests.
    QTest::addColumn<EntryCause>("entry");

    QTest::newRow("name not text") << cause(EntryCause::RootNameNotText, QString());
    for (int needed = 1; needed <= 7; ++needed) {
        for (int missing = 1; missing <= 7; ++missing) {
            // Keeps only rows where the missing bits are a subset of the needed ones: for needed
            // 5, missing 4 passes (4 & 5 == 4), but missing 2 is skipped (2 & 5 == 0). That leaves
            // 19 rows.
            if ((missing & needed) != missing)
                continue;
            EntryCause c = cause(EntryCause::MissingRights);
            c.needed = needed;
            c.missing = missing;
            // When every needed right is missing, the mode is left at -1; otherwise the row
            // describes a directory with mode 0555.
            c.mode = missing == needed ? -1 : int(S_IFDIR | 0555);
            QTest::addRow("rights %d of %d", missing, needed) << c;
        }
    }
    EntryCause mount = cause(EntryCause::ReadOnlyMount);
    QTest::newRow("read-only, the folder mounted") << mount;
    // The second row differs only in having other set to the folder above the path.
    mount.other = QStringLiteral("/r");
    QTest::newRow("read-only, mounted above") << mount;
    EntryCause full = cause(EntryCause::DiskFull);
    full.error = ENOSPC;
    QTest::newRow("full disk") << full;
    // The same c is changed step by step, so later rows keep the earlier fields. The Missing row
    // still carries other "/elsewhere", and every row keeps the regular-file mode, which gives
    // four rows for each value of may.
    for (const bool may : {true, false}) {
        const QByteArray remedy = may ? "made by the next run" : "made by someone else";
        EntryCause c = cause(EntryCause::NotFolder);
        c.mode = int(S_IFREG | 0644);
        c.parent = QStringLiteral("/r");
        c.mayMakeFolder = may;
        // Only the rows where the next run may not make the folder carry an error for the parent.
        c.parentError = may ? 0 : EACCES;
        QTest::addRow("not a folder, %s", remedy.constData()) << c;
        c.kind = EntryCause::LinkInLayout;
        QTest::addRow("a link in the layout, %s", remedy.constData()) << c;
        c.other = QStringLiteral("/elsewhere");
        QTest::addRow("a link in the layout with its target, %s", remedy.constData()) << c;
        c.kind = EntryCause::Missing;
        QTest::addRow("missing, %s", remedy.constData()) << c;
    }
    for (const int kind : {S_IFDIR, S_IFIFO, S_IFSOCK, S_IFCHR, S_IFLNK, 0}) {
        EntryCause c = cause(EntryCause::NotPlainFile);
        c.mode = kind;
        // Only a directory gets NothingAfter; the other five kinds, including 0, say the next run
        // makes the file. The row name prints the kind in octal.
        c.afterwards = kind == S_IFDIR ? EntryCause::NothingAfter : EntryCause::NextRunMakesFile;
        QTest::addRow("not a plain file, kind %o", kind) << c;
    }
    QTest::newRow("link loop") << cause(EntryCause::LinkLoop);
    EntryCause name = cause(EntryCause::NameTooLong);
    name.limit = NAME_MAX;
    QTest::newRow("a name too long") << name;
    // The second row turns component off and uses PATH_MAX - 1 as its limit.
    name.component = false;
    name.limit = PATH_MAX - 1;
    QTest::newRow("a path too long") << name;
    // One row per action, each failing with EIO, so the system's text for that error appears in
    // every row.
    for (const auto action : {EntryCause::Open, EntryCause::Read, EntryCause::Lock, EntryCause::LookAt,
                              EntryCause::MakeOrOpen}) {
        EntryCause c = cause(EntryCause::Failed);
        c.action = action;
        c.error = EIO;
        QTest::addRow("failed, action %d", int(action)) << c;
    }
    for (const int kind : {S_IFLNK, S_IFDIR, 0}) {
        EntryCause c = cause(EntryCause::IniNotFile);
        c.mode = kind;
        QTest::addRow("ini not a file, kind %o", kind) << c;
    }
    EntryCause ini = cause(EntryCause::IniTooLarge);
    // A 5 << 20 size (5242880) against a 1 << 20 limit (1048576).
    ini.size = 5 << 20;
    ini.limit = 1 << 20;
    QTest::newRow("ini too large") << ini;
    EntryCause unknown = cause(EntryCause::NoKnownFolder, QString());
    unknown.limit = 7;
    QTest::newRow("no such known folder") << unknown;
    // Within what the cause stands.
    for (const auto within : {EntryCause::RootNotMade, EntryCause::ProgramFilesFolder,
                              EntryCause::CommonAppDataFolder, EntryCause::TempFolder}) {
        // All four rows use the same kind and root, so only within varies between them. The root
        // path is also on the German test's list of removed pieces.
        EntryCause c = cause(EntryCause::LinkLoop);
        c.within = within;
        c.root = QStringLiteral("/q/sysroot");
        QTest::addRow("within %d", int(within)) << c;
    }
}

void tst_RootRefusals::everyCauseInTheStandInsWords_data()
{
    causes();
}

void tst_RootRefusals::everyCauseInTheStandInsWords()
{
    // Without a catalogue, the installer says what the stand-ins say, so
    // that a run in English reads as it always did.
    QFETCH(EntryCause, entry);
    const QString text = CRootRefusals::Text(entry);
    QVERIFY(!text.isEmpty());
    QCOMPARE(text, platform::causeText(entry));
    // A default-constructed cause gives an empty text, while every row in the table gives a
    // non-empty one.
    QCOMPARE(CRootRefusals::Text(EntryCause()), QString());
}

void tst_RootRefusals::everyCauseInGermanAndArabic_data()
{
    causes();
}

void tst_RootRefusals::everyCauseInGermanAndArabic()
{
    // Every word of every cause is in the demo's German and Arabic: only
    // the paths, numbers and the system's error texts stay as they are.
    QFETCH(EntryCause, entry);
    const QString english = CRootRefusals::Text(entry);
    // Each language is installed on its own and checked against the English text from the same
    // row.
    for (const char *code : {"ger", "ara"}) {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(TEST_CATALOGUE_DIR "/installer_2_5_%1.qm").arg(QLatin1String(code))));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QString translated = CRootRefusals::Text(entry);
        // The translator is removed before the checks, so a failing QVERIFY still leaves the next
        // language and row untranslated.
        QCoreApplication::removeTranslator(&translator);
        QVERIFY2(translated != english, code);
        // No English word is left once the paths and the system's texts
        // are taken out.
        for (const QString &kept : {entry.path, entry.root, entry.other, entry.parent, qt_error_string(entry.error),
                                    qt_error_string(entry.parentError), QStringLiteral("INSTALLER_SYSROOT"),
                                    QStringLiteral("FIFO"), QStringLiteral("MiB"), QStringLiteral("INI"),
                                    QStringLiteral("ini")}) {
            // Skips empty fields, such as root outside the within rows, because there is nothing
            // to remove for them.
            if (!kept.isEmpty())
                translated.remove(kept);
        }
        // The match is case-sensitive and bounded by \b, so it only catches these lower-case
        // English words standing on their own.
        static const QRegularExpression englishWord(QStringLiteral("\\b(the|is|cannot|be|this|user|remove|it|"
                                                                   "folder|file|link|system|root|name|give)\\b"));
        QVERIFY2(!englishWord.match(translated).hasMatch(), qPrintable(QLatin1String(code) + QLatin1String(": ")
                                                                       + translated));
    }
}

void tst_RootRefusals::fileRefusalsInGermanAndArabic_data()
{
    QTest::addColumn<QString>("what");

    QTest::newRow("a file behind a plain file") << QStringLiteral("plain file");
    QTest::newRow("a file that cannot be written") << QStringLiteral("unwritten");
    QTest::newRow("a configuration too large") << QStringLiteral("too large");
    QTest::newRow("a folder behind a link that leads out") << QStringLiteral("link out");
}

// The refusals of a file that the engine words itself, in the demo's
// German and Arabic: only the paths, numbers, the system's error texts
// and Windows Installer's own text stay as they are.
void tst_RootRefusals::fileRefusalsInGermanAndArabic()
{
    QFETCH(QString, what);
    testsupport::TempSystemRoot root;
    QVERIFY(root.isValid());
    const QString programFiles = root.filePath(QStringLiteral("drive/Program Files"));
    QVERIFY(QDir().mkpath(programFiles));
    QTemporaryDir outsideRoot;
    QVERIFY(outsideRoot.isValid());
    QStringList kept;
    // Called three times (English, German, Arabic). The guards below make the file and the link
    // only once and skip them on later calls.
    auto say = [&]() -> QString {
        if (what == QLatin1String("plain file")) {
            const QString file = programFiles + QStringLiteral("/Corvane");
            if (!QFileInfo::exists(file))
                testsupport::writeFile(file, "not a folder");
            kept << file << programFiles;
            // The target runs through Corvane, which is a plain file, so the path cannot exist as
            // written.
            return UnwrittenFileText(file + QStringLiteral("/studio.txt"));
        }
        if (what == QLatin1String("unwritten")) {
            kept << programFiles + QStringLiteral("/Corvane/studio.txt");
            return UnwrittenFileText(programFiles + QStringLiteral("/Corvane/studio.txt"));
        }
        if (what == QLatin1String("too large")) {
            // Keeping "1024" removes the size limit from the translated text, just as the paths
            // are removed.
            kept << programFiles + QStringLiteral("/Configuration.icf") << QStringLiteral("1024");
            return RefuseTooLargeFile(programFiles + QStringLiteral("/Configuration.icf"), 1024,
                                      QCoreApplication::translate("CUnpacker", "a configuration file"));
        }
        const QString link = programFiles + QStringLiteral("/Out");
        if (!QFileInfo(link).isSymLink())
            QFile::link(outsideRoot.path(), link);
        // The whole error line is removed before the link and programFiles, which it contains.
        // Removing the shorter pieces first would break the longer match.
        kept << QStringLiteral("Error 1327. Invalid Drive: ") + link + QStringLiteral("/Studio") << link
             << programFiles;
        return InvalidDriveText(link + QStringLiteral("/Studio"));
    };
    const QString english = say();
    QVERIFY(!english.isEmpty());
    for (const char *code : {"ger", "ara"}) {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(TEST_CATALOGUE_DIR "/installer_2_5_%1.qm").arg(QLatin1String(code))));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QString translated = say();
        QCoreApplication::removeTranslator(&translator);
        // The translated text must differ before any pieces are removed, which shows the catalogue
        // was used at all.
        QVERIFY2(translated != english, code);
        for (const QString &piece : std::as_const(kept))
            translated.remove(piece);
        static const QRegularExpression englishWord(QStringLiteral(
            "\\b(the|is|cannot|be|written|read|was|not|it|holds|more|than|bytes|most|may|hold|configuration|file|"
            "folder|link|leads|out|of|drive|remove|next|run|makes|this|user|plain)\\b"));
        QVERIFY2(!englishWord.match(translated).hasMatch(),
                 qPrintable(QLatin1String(code) + QLatin1String(": ") + translated));
    }
}

void tst_RootRefusals::startLanguageReadsThePayloadOrTheFolder()
{
    testsupport::TempSystemRoot root;
    QVERIFY(root.isValid());
    // A program without a payload: the catalogue beside it. An id without
    // a code, or a code without a file, gives none.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray german = testsupport::readFile(QStringLiteral(TEST_CATALOGUE_DIR "/installer_2_5_ger.qm"));
    QVERIFY(!german.isEmpty());
    // The catalogue is laid out under Installer/Language in the folder that is passed as the third
    // argument below.
    QVERIFY(testsupport::writeFile(folder.filePath(QStringLiteral("Installer/Language/installer_2_5_ger.qm")), german));
    const QString program = folder.filePath(QStringLiteral("installer"));
    QVERIFY(testsupport::writeFile(program, "a program without a payload"));
    // 1031 returns the German catalogue's bytes unchanged; 1025 has no file yet, and 9 gives
    // nothing.
    QCOMPARE(CStartLanguage::ReadCatalogue(1031, program, folder.path()), german);
    QCOMPARE(CStartLanguage::ReadCatalogue(1025, program, folder.path()), QByteArray());
    QCOMPARE(CStartLanguage::ReadCatalogue(9, program, folder.path()), QByteArray());
    // What stands in a catalogue's place but a plain file is no catalogue.
    const QString arabic = folder.filePath(QStringLiteral("Installer/Language/installer_2_5_ara.qm"));
    // mkpath puts a directory where the Arabic catalogue would be, so the path exists but is not a
    // plain file.
    QVERIFY(QDir().mkpath(arabic));
    QCOMPARE(CStartLanguage::ReadCatalogue(1025, program, folder.path()), QByteArray());
}

void tst_RootRefusals::startLanguageIsAppliedAndWithdrawn()
{
    testsupport::TempSystemRoot root;
    QVERIFY(root.isValid());
    // A program without a payload, its catalogues beside it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("installer"));
    QVERIFY(testsupport::writeFile(program, "a program without a payload"));
    QVERIFY(testsupport::writeFile(folder.filePath(QStringLiteral("Installer/Language/installer_2_5_ger.qm")),
                                   testsupport::readFile(QStringLiteral(TEST_CATALOGUE_DIR "/installer_2_5_ger.qm"))));
    CStartLanguage none;
    // Apply refuses an argument list without /L, one that carries an extra /X, and a code whose
    // catalogue is absent; none of these leaves anything applied.
    QVERIFY(!none.Apply({QStringLiteral("installer"), QStringLiteral("/S=1")}, program, folder.path()));
    QVERIFY(!none.Apply({QStringLiteral("installer"), QStringLiteral("/L=1031"), QStringLiteral("/X")}, program,
                        folder.path()));
    QVERIFY(!none.Apply({QStringLiteral("installer"), QStringLiteral("/L=1025")}, program, folder.path()));
    QVERIFY(!none.IsApplied());

    // The German catalogue installed as the program does at its start,
    // until the run knows what it does: the texts are English again.
    const char source[] = "cannot be read by this user";
    CStartLanguage start;
    QVERIFY(start.Apply({QStringLiteral("installer"), QStringLiteral("/L=1031")}, program, folder.path()));
    QVERIFY(start.IsApplied());
    // While applied, the German catalogue answers translate calls in the CRootRefusals context.
    QCOMPARE(QCoreApplication::translate("CRootRefusals", source),
             QStringLiteral("kann von diesem Benutzer nicht gelesen werden"));
    start.Withdraw();
    QVERIFY(!start.IsApplied());
    // After Withdraw, the same call returns the source text again.
    QCOMPARE(QCoreApplication::translate("CRootRefusals", source), QString::fromLatin1(source));
}

QTEST_GUILESS_MAIN(tst_RootRefusals)
#include "tst_rootrefusals.moc"
