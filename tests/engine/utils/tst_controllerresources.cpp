/*
 * Tests CInstallationController's resource lists, language choice, teaser loading and
 * package-folder tidying by writing its private members directly instead of running its thread.
 * Each test builds CInstallationSettings from INI-style lines through settingsFrom and
 * generalWith, hands them to the controller with attach, and calls detach at the end so the
 * controller holds no pointers to the test's own settings or handlers. TempSystemRoot supplies the
 * system UI language and a scratch file tree. Trace output is captured to check which path
 * GetDefaultLanguageID took. Teaser records arrive through the teasersReady signal, which a
 * thread-safe spy records.
 */
#include "engine/installationcontroller.h"
#include "engine/installationpackagehandler.h"
#include "engine/resourcehandler.h"

#include "config/installationsettings.h"
#include "config/trace.h"
#include "config/unicodelinebuffer.h"
#include "platform/session/session.h"

#include "testsupport.h"
#include "threadsafespy.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Product and upgrade codes written into [PKG1] by generalWith; kNewerProduct is never configured
// and only appears as an installed product, reported by ProductsHandler or given a stored
// language.
const QString kMainProduct = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString kMainUpgrade = QStringLiteral("{99999999-8888-7777-6666-555555555555}");
const QString kNewerProduct = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

// Loads the lines through a CUnicodeLineBuffer made from testsupport::icfBytes, then sets a
// command line of "installer" followed by the given arguments and parses it, so an argument such
// as /L=1036 comes after the leading program entry.
std::unique_ptr<CInstallationSettings> settingsFrom(const QStringList &lines,
                                                    const QStringList &arguments = QStringList())
{
    auto settings = std::make_unique<CInstallationSettings>();
    CUnicodeLineBuffer buffer(testsupport::icfBytes(lines));
    settings->LoadSettings(buffer);
    settings->SetArguments(QStringList{QStringLiteral("installer")} + arguments);
    settings->ParseCommandLine();
    return settings;
}

// Puts the keys between a [GENERAL] section naming PKG1 as the main package and the [PKG1]
// section; a key such as "[TEASER1]" opens its own section, so the keys after it belong there
// rather than to GENERAL.
QStringList generalWith(const QStringList &keys)
{
    return QStringList{QStringLiteral("[GENERAL]"), QStringLiteral("MANUFACTURER=Corvane"),
                       QStringLiteral("MAINPACKAGE=PKG1")}
           + keys
           + QStringList{QStringLiteral("[PKG1]"), QStringLiteral("PACKAGENAME=Suite.msi"),
                         QStringLiteral("PACKAGEDIRECTORY=Suite"), QStringLiteral("PRODUCTCODE=") + kMainProduct,
                         QStringLiteral("UPGRADECODE=") + kMainUpgrade};
}

// Answers the installed products of one upgrade code.
class ProductsHandler : public CInstallationPackageHandler
{
public:
    ProductsHandler(const QString &upgradeCode, const QString &productCode)
        : CInstallationPackageHandler(nullptr, false)
        , m_upgradeCode(upgradeCode)
        , m_productCode(productCode)
    {
    }

    // Reports one product, m_productCode at version 9.0.0, only for m_upgradeCode; for any other
    // code it returns false and leaves the list untouched, which newerVersionInstalled uses for
    // its not-found row.
    bool GetInstalledProduct(const QString &upgradeCode, QList<installedProductInfo_t> &products) override
    {
        if (upgradeCode != m_upgradeCode)
            return false;
        installedProductInfo_t product;
        product.productCode = m_productCode;
        product.version = QStringLiteral("9.0.0");
        products.append(product);
        return true;
    }

private:
    QString m_upgradeCode;
    QString m_productCode;
};

} // namespace

// Reaches the controller's language and teaser code without running its
// thread: the configuration model and the unpack root are set directly.
class tst_ControllerResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resourceFileList_data();
    void resourceFileList();
    void licenceNameMatchesUnpackList();
    void languageFile();
    void languagesWithoutModel();
    void languages();
    void defaultLanguage_data();
    void defaultLanguage();
    void newerVersionInstalled_data();
    void newerVersionInstalled();
    void teaserTexts_data();
    void teaserTexts();
    void teaserPictures();
    void teasersBuiltOnce();
    void teaserNamesMustBeFileNames();
    void teaserPicturesAndAnimation();
    // What a run killed at start-up left in the suite's cache folder.
    void tidyPutsADownloadBackDurably();

private:
    // Sets the settings pointer, unpack folder and start-up mode directly; the caller keeps
    // ownership of the settings, and the defaults (empty folder, mode 0) suit tests that need
    // neither.
    static void attach(CInstallationController &controller, CInstallationSettings *settings,
                       const QString &unpackFolder = QString(), quint8 mode = 0)
    {
        controller.m_settings = settings;
        controller.m_unpackFolder = unpackFolder;
        controller.m_startUpMode = mode;
    }
    // Sets the unpack root and runs TidyPackageFolders, discarding the code and cause it reports
    // and returning only its success flag.
    static bool tidy(CInstallationController &controller, const QString &unpackRoot)
    {
        controller.m_unpackRoot = unpackRoot;
        uint code = 0;
        QString cause;
        return controller.TidyPackageFolders(&code, &cause);
    }
    // Clears the borrowed settings and resource-handler pointers, so the controller refers to none
    // of the test's objects by the time it is destroyed.
    static void detach(CInstallationController &controller)
    {
        controller.m_settings = nullptr;
        controller.m_resourceHandler = nullptr;
    }
    static QStringList resourceFiles(CInstallationController &controller)
    {
        QStringList files;
        controller.GetResourceFileList(files);
        return files;
    }
    static uint defaultLanguageOf(CInstallationController &controller)
    {
        // Starts at 0xFFFFFFFF, so a call that leaves the id unset shows up as that value.
        uint id = 0xFFFFFFFFu;
        controller.GetDefaultLanguageID(id);
        return id;
    }
};

void tst_ControllerResources::initTestCase()
{
    // The signal carries a vector of teaser pointers; registering the type lets the spy store the
    // arguments and lets value<>() read them back.
    qRegisterMetaType<QVector<teaserUiInfo_t *>>();
}

// Each row pairs settings keys with the relative paths the controller must list: for every
// configured language, in the order written, a .qm file under Installer/Language followed by a
// licence file under Installer/Eula.
void tst_ControllerResources::resourceFileList_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("two languages, format without dot")
        << QStringList{"LANGUAGES=1031,2057", "EULAFILEPREFIX=eula_", "EULAFILEFORMAT=txt"}
        << QStringList{"Installer/Language/installer_2_5_ger.qm", "Installer/Eula/eula_ger.txt",
                       "Installer/Language/installer_2_5_eng.qm", "Installer/Eula/eula_eng.txt"};
    // A format that already has a dot is not given a second one: 1033 with ".rtf" gives
    // License_eng-us.rtf.
    QTest::newRow("format with dot") << QStringList{"LANGUAGES=1033", "EULAFILEPREFIX=License_", "EULAFILEFORMAT=.rtf"}
                                     << QStringList{"Installer/Language/installer_2_5_eng-us.qm",
                                                    "Installer/Eula/License_eng-us.rtf"};
    // With EULAFILEFORMAT absent the licence file falls back to .htm.
    QTest::newRow("empty format gives .htm")
        << QStringList{"LANGUAGES=2052", "EULAFILEPREFIX=eula_"}
        << QStringList{"Installer/Language/installer_2_5_chi-sc.qm", "Installer/Eula/eula_chi-sc.htm"};
    // 1124 has no code in the table, so both names keep an empty code part, as in
    // installer_2_5_.qm.
    QTest::newRow("language outside the table")
        << QStringList{"LANGUAGES=1124", "EULAFILEPREFIX=eula_"}
        << QStringList{"Installer/Language/installer_2_5_.qm", "Installer/Eula/eula_.htm"};
    // A refused licence prefix drops only the licence entry; the language file is still listed.
    QTest::newRow("licence prefix with a folder is left out")
        << QStringList{"LANGUAGES=1031", "EULAFILEPREFIX=..\\..\\eula_"}
        << QStringList{"Installer/Language/installer_2_5_ger.qm"};
    QTest::newRow("no language") << QStringList{"EULAFILEPREFIX=eula_"} << QStringList();
}

void tst_ControllerResources::resourceFileList()
{
    QFETCH(QStringList, keys);
    auto settings = settingsFrom(generalWith(keys));
    CInstallationController controller;
    QVERIFY(resourceFiles(controller).isEmpty()); // no model yet
    attach(controller, settings.get());
    QTEST(resourceFiles(controller), "files");
    detach(controller);
}

void tst_ControllerResources::licenceNameMatchesUnpackList()
{
    // 1036 has the code fre, so the licence file unpacked for it is eula_fre.txt.
    auto settings = settingsFrom(generalWith({"LANGUAGES=1036", "EULAFILEPREFIX=eula_", "EULAFILEFORMAT=txt"}));
    CInstallationController controller;
    // All three outputs start as "unchanged" to show that, without settings, GetEulaFileInfo
    // leaves them as they were.
    QString folder = QStringLiteral("unchanged");
    QString prefix = folder;
    QString format = folder;
    controller.GetEulaFileInfo(folder, prefix, format);
    QCOMPARE(folder + prefix + format, QStringLiteral("unchangedunchangedunchanged"));

    attach(controller, settings.get(), QStringLiteral("/cache/unpack/"));
    controller.GetEulaFileInfo(folder, prefix, format);
    // The folder is the unpack folder with Installer/Eula/ appended.
    QCOMPARE(folder, QStringLiteral("/cache/unpack/Installer/Eula/"));
    QCOMPARE(prefix, QStringLiteral("eula_"));
    // What the licence page opens is what the unpack list brought out.
    const QString shown = CInstallerUtils::GetEulaFileName(prefix, QStringLiteral("fre"), format);
    QCOMPARE(shown, QStringLiteral("eula_fre.txt"));
    // The name the licence page builds must be one the unpack list contains; otherwise the page
    // would look for a file that was never unpacked.
    QVERIFY(resourceFiles(controller).contains(QStringLiteral("Installer/Eula/") + shown));
    detach(controller);
}

void tst_ControllerResources::languageFile()
{
    CInstallationController controller;
    // No settings are attached: the language file name depends only on the unpack folder and the
    // chosen language.
    attach(controller, nullptr, QStringLiteral("/cache/unpack/"));
    QString folder;
    QString name;
    controller.GetLanguageFile(folder, name);
    QCOMPARE(folder, QStringLiteral("/cache/unpack/Installer/Language/"));
    // With no language chosen the code part is empty.
    QCOMPARE(name, QStringLiteral("installer_2_5_"));

    // After setLanguage(1046) both the file name and GetLanguageCode use the code por-br.
    controller.setLanguage(1046);
    controller.GetLanguageFile(folder, name);
    QCOMPARE(name, QStringLiteral("installer_2_5_por-br"));
    uint id = 0;
    QString code;
    controller.GetLanguageCode(id, code);
    QCOMPARE(id, 1046u);
    QCOMPARE(code, QStringLiteral("por-br"));
}

void tst_ControllerResources::languagesWithoutModel()
{
    CInstallationController controller;
    QMap<uint, QString> languages;
    uint defaultLanguage = 0;
    uint cmdLineLanguage = 0;
    // Without settings GetLanguages fails and sets both ids to 0xFFFFFFFF.
    QVERIFY(!controller.GetLanguages(languages, defaultLanguage, cmdLineLanguage));
    QCOMPARE(defaultLanguage, 0xFFFFFFFFu);
    QCOMPARE(cmdLineLanguage, 0xFFFFFFFFu);

    auto settings = settingsFrom(generalWith({"EULAFILEPREFIX=eula_"}));
    attach(controller, settings.get());
    // The ids are reset to 0 to show that the second call sets them again.
    defaultLanguage = cmdLineLanguage = 0;
    // Settings without a LANGUAGES key fail the same way and give an empty map.
    QVERIFY(!controller.GetLanguages(languages, defaultLanguage, cmdLineLanguage));
    QVERIFY(languages.isEmpty());
    QCOMPARE(defaultLanguage, 0xFFFFFFFFu);
    QCOMPARE(cmdLineLanguage, 0xFFFFFFFFu);
    detach(controller);
}

void tst_ControllerResources::languages()
{
    // The temporary system root reports the UI language 2057, which is configured here and so
    // becomes the default.
    testsupport::TempSystemRoot root; // UI language 2057
    auto settings = settingsFrom(generalWith({"LANGUAGES=1031,2057,1036"}), {QStringLiteral("/L=1036")});
    CInstallationController controller;
    attach(controller, settings.get());
    QMap<uint, QString> languages;
    uint defaultLanguage = 0;
    uint cmdLineLanguage = 0;
    QVERIFY(controller.GetLanguages(languages, defaultLanguage, cmdLineLanguage));
    // The keys come back in ascending order, not in configured order, and every name is empty.
    QCOMPARE(languages.keys(), (QList<uint>{1031, 1036, 2057}));
    for (const QString &name : std::as_const(languages))
        QVERIFY(name.isEmpty());
    QCOMPARE(defaultLanguage, 2057u);
    // The /L=1036 argument becomes the command-line language.
    QCOMPARE(cmdLineLanguage, 1036u);

    // Without /L the command-line id is 0xFFFFFFFF; 2057 is not configured, so the default falls
    // back to 1031, the only configured language.
    auto withoutLang = settingsFrom(generalWith({"LANGUAGES=1031"}));
    attach(controller, withoutLang.get());
    QVERIFY(controller.GetLanguages(languages, defaultLanguage, cmdLineLanguage));
    QCOMPARE(defaultLanguage, 1031u);
    QCOMPARE(cmdLineLanguage, 0xFFFFFFFFu);
    detach(controller);
}

void tst_ControllerResources::defaultLanguage_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("uiLanguage");
    QTest::addColumn<int>("mode");
    // The installed column is a language stored for kMainProduct; the mode column is the
    // controller's start-up mode.
    QTest::addColumn<int>("installed"); // 0: nothing stored
    QTest::addColumn<uint>("expected");

    // In modes 12 and 8, a configured stored language wins over the UI language 1031.
    QTest::newRow("installed language, same product")
        << QStringList{"LANGUAGES=1031,1036"} << 1031 << 12 << 1036 << 1036u;
    QTest::newRow("installed language, maintenance switch")
        << QStringList{"LANGUAGES=1031,1036"} << 1031 << 8 << 1036 << 1036u;
    // A stored 1049 is not configured, so the system UI language 1036 is taken instead.
    QTest::newRow("installed language not configured: system UI language")
        << QStringList{"LANGUAGES=1031,1036"} << 1036 << 4 << 1049 << 1036u;
    // In mode 2 the stored 1036 is ignored and the UI language 1031 is used.
    QTest::newRow("fresh install ignores an installed language")
        << QStringList{"LANGUAGES=1031,1036"} << 1031 << 2 << 1036 << 1031u;
    QTest::newRow("system UI language")
        << QStringList{"LANGUAGES=1031,1036"} << 1036 << 0 << 0 << 1036u;
    // The UI language 1049 is not configured, so DEFAULTLANGUAGE=1031 decides.
    QTest::newRow("DEFAULTLANGUAGE")
        << QStringList{"LANGUAGES=1031,1036", "DEFAULTLANGUAGE=1031"} << 1049 << 0 << 0 << 1031u;
    // DEFAULTLANGUAGE=1049 and the UI language 1036 are both unconfigured, so English (UK) 2057 is
    // taken because it is configured.
    QTest::newRow("DEFAULTLANGUAGE not configured: English (UK)")
        << QStringList{"LANGUAGES=1031,2057", "DEFAULTLANGUAGE=1049"} << 1036 << 0 << 0 << 2057u;
    // Without 2057, English (US) 1033 is taken when it is configured.
    QTest::newRow("English (US)") << QStringList{"LANGUAGES=1031,1033"} << 1036 << 0 << 0 << 1033u;
    // When nothing else matches, the first language as written (1036 in "1036,1031") is used, not
    // the lowest id.
    QTest::newRow("first configured language") << QStringList{"LANGUAGES=1036,1031"} << 1049 << 0 << 0 << 1036u;
}

void tst_ControllerResources::defaultLanguage()
{
    QFETCH(QStringList, keys);
    QFETCH(int, uiLanguage);
    QFETCH(int, mode);
    QFETCH(int, installed);
    testsupport::TempSystemRoot root;
    // The system INI sets the UI language that GetDefaultLanguageID sees.
    root.writeSystemIni(QStringLiteral("[system]\nuiLanguage=%1\n").arg(uiLanguage).toLatin1());
    auto settings = settingsFrom(generalWith(keys));
    // A row value of 0 stores nothing; otherwise the language is stored for the PKG1 product code.
    if (installed)
        QVERIFY(settings->SetInstalledLanguage(kMainProduct, quint32(installed)));

    CInstallationController controller;
    attach(controller, settings.get(), QString(), quint8(mode));
    SetTraceOn(true);
    platform::DebugOutputCapture capture;
    QTEST(defaultLanguageOf(controller), "expected");
    SetTraceOn(false);
    const QStringList lines = capture.lines();
    // The first captured trace line must be START and the last an END line carrying the same id,
    // so each path checked here traces its result.
    QCOMPARE(lines.value(0), QStringLiteral("CInstallerUI::GetDefaultLanguageID() START"));
    QFETCH(uint, expected);
    QCOMPARE(lines.last(), QStringLiteral("CInstallerUI::GetDefaultLanguageID() END, retCode = %1").arg(expected));
    detach(controller);
}

void tst_ControllerResources::newerVersionInstalled_data()
{
    QTest::addColumn<QString>("upgradeCode"); // of the installed product
    QTest::addColumn<int>("installed");       // its stored language
    QTest::addColumn<uint>("expected");

    // The handler finds kNewerProduct under the suite's upgrade code, and its stored 1036 is
    // configured, so 1036 is used.
    QTest::newRow("language of the newer product") << kMainUpgrade << 1036 << 1036u;
    // The newer product's 1049 is not configured, so the result falls back to the system UI
    // language 1031.
    QTest::newRow("newer product's language not configured") << kMainUpgrade << 1049 << 1031u;
    // No product is found under this upgrade code, so the stored language is never looked up.
    QTest::newRow("no product of the upgrade code") << QStringLiteral("{00000000-0000-0000-0000-000000000000}")
                                                    << 1036 << 1031u;
}

void tst_ControllerResources::newerVersionInstalled()
{
    QFETCH(QString, upgradeCode);
    QFETCH(int, installed);
    testsupport::TempSystemRoot root;
    root.writeSystemIni("[system]\nuiLanguage=1031\n");
    auto settings = settingsFrom(generalWith({"LANGUAGES=1031,1036"}));
    // The language is stored for kNewerProduct, which can only be reached through the package
    // handler's answer.
    QVERIFY(settings->SetInstalledLanguage(kNewerProduct, quint32(installed)));
    ProductsHandler handler(upgradeCode, kNewerProduct);
    CInstallationController controller;
    // In STARTUP_NEWER_INSTALLED mode the controller asks the package handler for installed
    // products of the main upgrade code.
    attach(controller, settings.get(), QString(), CInstallationController::STARTUP_NEWER_INSTALLED);
    controller.m_packageHandler = &handler;
    SetTraceOn(true);
    platform::DebugOutputCapture capture;
    QTEST(defaultLanguageOf(controller), "expected");
    SetTraceOn(false);
    const QStringList lines = capture.lines();
    // The search line is traced in every row; the found-product and langId lines appear only when
    // the handler answers.
    QVERIFY(lines.contains(
        QStringLiteral("CInstallerUI::GetDefaultLanguageID searching for installed language of a newer version.")));
    const bool found = upgradeCode == kMainUpgrade;
    QCOMPARE(lines.contains(QStringLiteral("CInstallerUI::GetDefaultLanguageID found product: ") + kNewerProduct),
             found);
    QCOMPARE(lines.contains(QStringLiteral("CInstallerUI::GetDefaultLanguageID langId: %1").arg(installed)), found);
    // Cleared before the handler on the stack goes out of scope.
    controller.m_packageHandler = nullptr;
    detach(controller);
}

void tst_ControllerResources::teaserTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QMap<int, QString>>("texts");

    using Texts = QMap<int, QString>;
    // Each line is a number, blanks, then text; the trailing blank is cut, so "12  Text " gives
    // {12: "Text"}.
    QTest::newRow("number, blanks, text, blank") << QByteArray("12  Text ") << Texts{{12, "Text"}};
    QTest::newRow("no number") << QByteArray("Text") << Texts{{0, "Text"}};
    // A repeated number keeps the later text: 3 ends up as "second".
    QTest::newRow("repeated number replaces") << QByteArray("3 first\r\n4 other\r\n3 second\r\n")
                                              << Texts{{3, "second"}, {4, "other"}};
    // The empty line is stored under 0 with empty text and replaces "zero".
    QTest::newRow("empty line sets number 0") << QByteArray("0 zero\n\n5 five\n")
                                              << Texts{{0, ""}, {5, "five"}};
    QTest::newRow("UTF-16LE with byte-order mark")
        << testsupport::utf16le(QStringLiteral("1 Schnell installiert\r\n2 \u65e5\u672c\u8a9e\r\n"))
        << Texts{{1, "Schnell installiert"}, {2, QStringLiteral("\u65e5\u672c\u8a9e")}};
    // Bytes that are not valid UTF-8 are read in an 8-bit code page, as the expected characters
    // show.
    QTest::newRow("8-bit code page") << QByteArray("7 Gr\xfc\xdf" "e \x80 5\r\n")
                                     << Texts{{7, QStringLiteral("Gr\u00fc\u00dfe \u20ac 5")}};
    QTest::newRow("8-bit UTF-8") << QByteArray("7 Gr\xc3\xbc\xc3\x9f" "e\n")
                                 << Texts{{7, QStringLiteral("Gr\u00fc\u00dfe")}};
    QTest::newRow("empty file") << QByteArray() << Texts{};
    // A teaser file may hold 1 MiB, as the web update takes it.
    const QByteArray oneLine = QByteArray("9 ") + QByteArray(1024 * 1024 - 2, 'x');
    QTest::newRow("one line of 1 MiB, no line end") << oneLine << Texts{{9, QString::fromLatin1(oneLine.mid(2))}};
    // One byte past 1 MiB and the file is not read at all, so no text is kept.
    QTest::newRow("a byte beyond 1 MiB: not read") << oneLine + 'x' << Texts{};
}

void tst_ControllerResources::teaserTexts()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir unpack;
    // Only the text file is written; the PNG named in the settings does not exist, and the texts
    // are still read.
    QVERIFY(testsupport::writeFile(unpack.filePath(QStringLiteral("Installer/Teasers/teaser1.txt")), bytes));
    auto settings = settingsFrom(generalWith({"LANGUAGES=2057", "[TEASER1]", "PICTUREFILE=teaser1.png", "TEXTFILE=teaser1.txt"}));
    QCOMPARE(settings->GetNumberOfTeasers(), 1u);
    CInstallationController controller;
    attach(controller, settings.get(), unpack.path() + QLatin1Char('/'));
    testsupport::ThreadSafeSignalSpy ready(&controller, &CInstallationController::teasersReady);
    // The test expects the signal to have been recorded by the time downloadTeasers(true) returns.
    controller.downloadTeasers(true);
    QCOMPARE(ready.size(), 1);
    // The signal's first argument is the vector of teaser records.
    const auto teasers = ready.at(0).at(0).value<QVector<teaserUiInfo_t *>>();
    QCOMPARE(teasers.size(), 1);
    QTEST(teasers.first()->texts, "texts");
    detach(controller);
}

void tst_ControllerResources::teaserPictures()
{
    QTemporaryDir unpack;
    const QString folder = unpack.filePath(QStringLiteral("Installer/Teasers/"));
    QVERIFY(QDir().mkpath(folder));
    // A 40x30 picture filled with one colour, so both its size and a pixel can be checked after
    // loading.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(folder + QStringLiteral("suite.png")));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("broken.png"), "not a picture"));
    // TEASER1 names a missing RTL picture and a missing text file, and TEASER2 names a file that
    // is not an image.
    auto settings = settingsFrom(generalWith({"LANGUAGES=2057", "[TEASER1]", "PICTUREFILE=suite.png",
                                              "PICTUREFILERTL=missing.png", "TEXTFILE=missing.txt", "[TEASER2]",
                                              "PICTUREFILE=broken.png"}));
    CInstallationController controller;
    attach(controller, settings.get(), unpack.path() + QLatin1Char('/'));
    testsupport::ThreadSafeSignalSpy ready(&controller, &CInstallationController::teasersReady);
    controller.downloadTeasers(true);
    QCOMPARE(ready.size(), 1);
    const auto teasers = ready.at(0).at(0).value<QVector<teaserUiInfo_t *>>();
    // A record is still delivered for each section even when its files fail, so two come back.
    QCOMPARE(teasers.size(), 2);
    QCOMPARE(teasers.at(0)->picture.size(), QSize(40, 30));
    QCOMPARE(teasers.at(0)->picture.pixelColor(5, 5), QColor(Qt::darkCyan));
    // Each file that is missing or fails to load leaves its own field empty or null, without
    // affecting the others.
    QVERIFY(teasers.at(0)->pictureRtl.isNull());
    QVERIFY(teasers.at(0)->texts.isEmpty());
    QVERIFY(teasers.at(1)->picture.isNull());
    QVERIFY(teasers.at(1)->pictureRtl.isNull());
    detach(controller);
}

void tst_ControllerResources::teasersBuiltOnce()
{
    QTemporaryDir unpack;
    QVERIFY(testsupport::writeFile(unpack.filePath(QStringLiteral("Installer/Teasers/t.txt")), "1 one"));
    auto settings = settingsFrom(generalWith({"LANGUAGES=2057", "[TEASER1]", "PICTUREFILE=t.png", "TEXTFILE=t.txt"}));
    CInstallationController controller;
    attach(controller, settings.get(), unpack.path() + QLatin1Char('/'));
    testsupport::ThreadSafeSignalSpy ready(&controller, &CInstallationController::teasersReady);
    // With false nothing is emitted.
    controller.downloadTeasers(false);
    QCOMPARE(ready.size(), 0);
    // The first true call builds the records and emits once.
    controller.downloadTeasers(true);
    QCOMPARE(ready.size(), 1);
    QVector<teaserUiInfo_t *> kept;
    controller.GetTeasers(kept);
    // GetTeasers returns the same pointers the signal carried.
    QCOMPARE(kept, ready.at(0).at(0).value<QVector<teaserUiInfo_t *>>());
    // A later teaser update leaves the records as they were.
    QVERIFY(testsupport::writeFile(unpack.filePath(QStringLiteral("Installer/Teasers/t.txt")), "1 changed"));
    // A second true call neither emits again nor rereads the changed file, so the text stays
    // "one".
    controller.downloadTeasers(true);
    QCOMPARE(ready.size(), 1);
    controller.GetTeasers(kept);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first()->texts.value(1), QStringLiteral("one"));
    detach(controller);
}

void tst_ControllerResources::teaserNamesMustBeFileNames()
{
    QTemporaryDir unpack;
    QVERIFY(testsupport::writeFile(unpack.filePath(QStringLiteral("Installer/secret.txt")), "1 outside"));
    // The text name uses backslashes and the picture name forward slashes; both contain a folder
    // part and are refused.
    auto settings = settingsFrom(
        generalWith({"LANGUAGES=2057", "[TEASER1]", "TEXTFILE=..\\secret.txt", "PICTUREFILE=../secret.png"}));
    CInstallationController controller;
    attach(controller, settings.get(), unpack.path() + QLatin1Char('/'));
    testsupport::ThreadSafeSignalSpy ready(&controller, &CInstallationController::teasersReady);
    SetTraceOn(true);
    platform::DebugOutputCapture capture;
    controller.downloadTeasers(true);
    SetTraceOn(false);
    QCOMPARE(ready.size(), 1);
    const auto teasers = ready.at(0).at(0).value<QVector<teaserUiInfo_t *>>();
    QCOMPARE(teasers.size(), 1);
    // Nothing is read from Installer/secret.txt, even though that file exists.
    QVERIFY(teasers.first()->texts.isEmpty());
    QVERIFY(teasers.first()->picture.isNull());
    // Each refused name is traced once, two in all.
    QCOMPARE(capture.lines().filter(QStringLiteral("refused the teaser file name")).size(), 2);
    detach(controller);
}

void tst_ControllerResources::teaserPicturesAndAnimation()
{
    QTemporaryDir unpack;
    const QString folder = unpack.filePath(QStringLiteral("Installer/Teasers/"));
    QVERIFY(QDir().mkpath(folder));
    QList<QColor> colours{Qt::darkCyan, Qt::darkYellow};
    for (int i = 0; i < colours.size(); ++i) {
        // Widths 8 and 9 with two colours give two distinct files that can be told apart after
        // loading.
        QImage picture(8 + i, 6, QImage::Format_RGB32);
        picture.fill(colours.at(i));
        QVERIFY(picture.save(folder + QStringLiteral("teaser%1.png").arg(i)));
    }
    // A file that does not load as an image, the empty .icf and the .svg all sit in the same
    // folder and must not be counted as pictures.
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("broken.png"), "not a picture"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("Teasers.icf"), testsupport::icfBytes({})));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("intro.svg"),
                                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>"));
    auto settings = settingsFrom(generalWith({"LANGUAGES=2057"}));
    CInstallationController controller;

    // Without the engine's objects there is nobody to ask.
    attach(controller, settings.get(), unpack.path() + QLatin1Char('/'));
    QList<QImage> pictures;
    QString animation;
    controller.GetTeaserPictures(pictures);
    controller.GetTeaserAnimation(animation);
    QVERIFY(pictures.isEmpty());
    QVERIFY(animation.isEmpty());

    // The pictures of the unpack root's teaser folder that load, and its
    // animation.
    CResourceHandler resources(nullptr);
    // The handler gets a null parent; the controller only borrows it, and detach clears it before
    // it goes out of scope.
    controller.m_resourceHandler = &resources;
    controller.GetTeaserPictures(pictures);
    controller.GetTeaserAnimation(animation);
    QCOMPARE(pictures.size(), 2);
    // The order of the loaded pictures is not fixed, so the colours are checked as a set at pixel
    // (1, 1).
    QList<QColor> seen;
    for (const QImage &picture : std::as_const(pictures))
        seen << picture.pixelColor(1, 1);
    QVERIFY(seen.contains(QColor(Qt::darkCyan)) && seen.contains(QColor(Qt::darkYellow)));
    // The animation is reported as the full path of intro.svg in the teaser folder.
    QCOMPARE(animation, folder + QStringLiteral("intro.svg"));
    detach(controller);
}

void tst_ControllerResources::tidyPutsADownloadBackDurably()
{
    // A download an earlier build set aside, and a new file whose commit
    // was killed after it took its hidden name.
    testsupport::TempSystemRoot root;
    // The unpack root lies inside the temporary system root, so the tidy step only touches test
    // files.
    const QString unpackRoot = root.filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/{suite}/"));
    const QString setup = unpackRoot + QStringLiteral("Packages/Studio/Setup/");
    QVERIFY(testsupport::writeFile(setup + QStringLiteral("studio.msi.download"), "downloaded"));
    // The existing studio.msi is expected to be replaced by the .download copy.
    QVERIFY(testsupport::writeFile(setup + QStringLiteral("studio.msi"), "payload's"));
    // Leaves a file under a hidden name for 1031.mst and returns that name; since only studio.msi
    // may remain afterwards, the tidy step must remove it.
    QVERIFY(!testsupport::leftoverOfAKilledWrite(setup, "1031.mst").isEmpty());
    CInstallationController controller;
    // Kept in an optional so it can be reset, which stops the recording, before the assertions
    // run.
    std::optional<testsupport::SyncRecorder> recorder;
    recorder.emplace();
    QVERIFY(tidy(controller, unpackRoot));
    // Back at its name through a power cut: its bytes synced before the
    // rename, its folder after.
    const QString package = setup + QStringLiteral("studio.msi");
    // order gives the position of each path's sync; {0, 1} means the package was synced before its
    // folder.
    const QList<int> order = recorder->order({package, setup});
    recorder.reset();
    QCOMPARE(order, QList<int>({0, 1}));
    QCOMPARE(testsupport::readFile(package), QByteArray("downloaded"));
    // The listing includes hidden entries, so any leftover from the killed write would show here.
    QCOMPARE(QDir(setup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("studio.msi")});
}

QTEST_GUILESS_MAIN(tst_ControllerResources)
#include "tst_controllerresources.moc"
