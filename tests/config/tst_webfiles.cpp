// The files the web update hands to the configuration model: teaser lists
// and the configurations of single packages.

#include "configtestutil.h"

#include <QtTest>

using namespace configtest;

namespace {

// Collects the picture file of each teaser, in index order from 0 to GetNumberOfTeasers() minus
// one. An index whose GetTeaser call fails is skipped, so the list can be shorter than the count.
QStringList teaserPictures(const CInstallationSettings &settings)
{
    QStringList pictures;
    for (uint i = 0; i < settings.GetNumberOfTeasers(); ++i) {
        teaserInfo_t teaser;
        if (settings.GetTeaser(i, teaser))
            pictures << teaser.pictureFile;
    }
    return pictures;
}

// Collects the package name of each web update package, in index order. An index is skipped when
// GetWebUpdatePackage fails or leaves the pointer null, which is why pkg starts as nullptr on each
// pass.
QStringList webPackageNames(const CInstallationSettings &settings)
{
    QStringList names;
    for (uint i = 0; i < settings.GetNumberOfWebUpdatePackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        if (settings.GetWebUpdatePackage(i, pkg) && pkg)
            names << pkg->packageName;
    }
    return names;
}

} // namespace

class tst_WebFiles : public QObject
{
    Q_OBJECT

private slots:
    void teaserFileAddsAfterConfiguration();
    void teaserFileKeyBeforeFirstHeader_data();
    void teaserFileKeyBeforeFirstHeader();
    void packageConfigFile_data();
    void packageConfigFile();
    void packageConfigRecord();
    void teaserFileWithoutByteOrderMark_data();
    void teaserFileWithoutByteOrderMark();
};

// The web teasers are appended after the configuration's own teaser, not merged by header name:
// TEASER1 appears in both, yet the result has ten entries, local.png then web1.png to web9.png.
// The trailing TEASER10 has only a text file and must not add an eleventh.
void tst_WebFiles::teaserFileAddsAfterConfiguration()
{
    CInstallationSettings settings;
    load(settings, {QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=local.png")});
    QStringList lines{QStringLiteral("// nine teasers")};
    QStringList expected{QStringLiteral("local.png")};
    for (int i = 1; i <= 9; ++i) {
        lines << QStringLiteral("[TEASER%1]").arg(i) << QStringLiteral("PictureFile=web%1.png").arg(i)
              << QStringLiteral("TextFile=web%1.txt").arg(i);
        expected << QStringLiteral("web%1.png").arg(i);
    }
    // A segment without a picture is no teaser.
    lines << QStringLiteral("[TEASER10]") << QStringLiteral("TextFile=alone.txt");
    const QByteArray bytes = icfBytes(lines);
    // The buffer is the full output of icfBytes, passed as pointer and byte count.
    QVERIFY(settings.ExtractTeaserFile(bytes.constData(), bytes.size()));
    QCOMPARE(teaserPictures(settings), expected);
    teaserInfo_t third;
    // Index 3 is the fourth entry: local.png at 0, web1 at 1, web2 at 2, web3 at 3, so its text
    // file is web3.txt.
    QVERIFY(settings.GetTeaser(3, third));
    QCOMPARE(third.textFile, QStringLiteral("web3.txt"));
}

void tst_WebFiles::teaserFileKeyBeforeFirstHeader_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("pictures");

    // The key line starts a teaser of its own and is not read as a key.
    QTest::newRow("first key lost") << QStringList{QStringLiteral("PictureFile=lost.png"),
                                                   QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=a.png")}
                                    << QStringList{QStringLiteral("a.png")};
    // Here the TextFile line is the one that starts the headerless teaser, so the PictureFile line
    // after it is read as its key. That teaser keeps kept.png, ahead of a.png.
    QTest::newRow("later key keeps it")
        << QStringList{QStringLiteral("TextFile=t.txt"), QStringLiteral("PictureFile=kept.png"),
                       QStringLiteral("[TEASER1]"), QStringLiteral("PictureFile=a.png")}
        << QStringList{QStringLiteral("kept.png"), QStringLiteral("a.png")};
    // With no lines at all, the extraction still reports success and yields no teasers.
    QTest::newRow("empty") << QStringList() << QStringList();
}

void tst_WebFiles::teaserFileKeyBeforeFirstHeader()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, pictures);
    CInstallationSettings settings;
    // An empty row passes a null QByteArray, with no byte-order mark, instead of calling icfBytes
    // on no lines.
    const QByteArray bytes = lines.isEmpty() ? QByteArray() : icfBytes(lines);
    QVERIFY(settings.ExtractTeaserFile(bytes.constData(), bytes.size()));
    QCOMPARE(teaserPictures(settings), pictures);
}

void tst_WebFiles::packageConfigFile_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("withBom");
    QTest::addColumn<int>("count");     // the counter after the call; it starts at 5
    QTest::addColumn<QStringList>("names");

    // One plain [PKG] segment raises the counter from 5 to 6.
    QTest::newRow("one") << QStringList{QStringLiteral("[PKG]"), QStringLiteral("PackageName=a.msi")} << true << 6
                         << QStringList{QStringLiteral("a.msi")};
    // The second header has blanks around it and is still recognised, so two segments are counted:
    // 5 + 2 = 7.
    QTest::newRow("two segments")
        << QStringList{QStringLiteral("[PKG]"), QStringLiteral("PackageName=a.msi"), QStringLiteral("  [PKG] "),
                       QStringLiteral("PackageName=b.msi")}
        << true << 7 << QStringList{QStringLiteral("a.msi"), QStringLiteral("b.msi")};
    // The [PKG7] segment's package is still read, but the counter stays at 5, so only the plain
    // [PKG] header is counted.
    QTest::newRow("numbered header read, not counted")
        << QStringList{QStringLiteral("[PKG7]"), QStringLiteral("PackageName=seven.msi")} << true << 5
        << QStringList{QStringLiteral("seven.msi")};
    // A line that starts with // is a comment even when it holds a header, so nothing is read or
    // counted.
    QTest::newRow("comments only") << QStringList{QStringLiteral("// nothing"), QStringLiteral("//[PKG]")} << true
                                   << 5 << QStringList();
    // A file without a byte-order mark is read from its first character.
    QTest::newRow("no byte-order mark")
        << QStringList{QStringLiteral("[PKG]"), QStringLiteral("PackageName=a.msi")} << false << 6
        << QStringList{QStringLiteral("a.msi")};
    // Without a mark, a comment in the very first line is still skipped as a comment.
    QTest::newRow("no byte-order mark, leading comment")
        << QStringList{QStringLiteral("// Studio 2.6"), QStringLiteral("[PKG]"), QStringLiteral("PackageName=a.msi")}
        << false << 6 << QStringList{QStringLiteral("a.msi")};
}

void tst_WebFiles::packageConfigFile()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, withBom);
    QFETCH(int, count);
    QFETCH(QStringList, names);

    CInstallationSettings settings;
    // The loaded configuration has a package of its own, so the last check can show that web
    // packages go to a separate list.
    load(settings, {QStringLiteral("[GENERAL]"), QStringLiteral("MainPackage=PKG1"), QStringLiteral("[PKG1]"),
                    QStringLiteral("PackageName=local.msi")});
    const QByteArray bytes = icfBytes(lines, withBom);
    // Starting at 5 rather than 0 shows that the call adds to the counter instead of resetting it.
    int counter = 5;
    QVERIFY(settings.ExtractPackageConfigFile(bytes.constData(), bytes.size(), counter));
    QCOMPARE(counter, count);
    QCOMPARE(webPackageNames(settings), names);
    // The package list of the configuration is left alone.
    QCOMPARE(settings.GetNumberOfPackages(), 1u);
}

// One segment that sets every field is read, then looked up by its product code.
void tst_WebFiles::packageConfigRecord()
{
    CInstallationSettings settings;
    const QByteArray bytes = icfBytes({QStringLiteral("[PKG]"), QStringLiteral("PackageName=studio.msi"),
                                       QStringLiteral("PackageDirectory=Studio"), QStringLiteral("Version=2.6.0"),
                                       QStringLiteral("ProductCode={11111111-2222-3333-4444-555555555555}"),
                                       QStringLiteral("UpgradeCode={AAAAAAAA-2222-3333-4444-555555555555}"),
                                       QStringLiteral("PackageUrl=http://example.invalid/studio.msi"),
                                       QStringLiteral("TransformsRequired=1"), QStringLiteral("UseFullUpgrade=2.0")});
    int counter = 0;
    // The return value is not checked here; only the counter and the stored fields are.
    settings.ExtractPackageConfigFile(bytes.constData(), bytes.size(), counter);
    QCOMPARE(counter, 1);
    pkgInfo_t *pkg = nullptr;
    QVERIFY(settings.FindWebUpdatePackage(QStringLiteral("{11111111-2222-3333-4444-555555555555}"), pkg));
    // With the counter starting at 0, the package gets number 0 while the counter ends at 1.
    QCOMPARE(pkg->packageNumber, 0);
    QCOMPARE(pkg->version, QStringLiteral("2.6.0"));
    QCOMPARE(pkg->packageDirectory, QStringLiteral("Studio"));
    QCOMPARE(pkg->packageUrl, QStringLiteral("http://example.invalid/studio.msi"));
    // TransformsRequired=1 is read as true.
    QVERIFY(pkg->transformsRequired);
    // UseFullUpgrade is kept as text, not as a number.
    QCOMPARE(pkg->useFullUpgrade, QStringLiteral("2.0"));
}

void tst_WebFiles::teaserFileWithoutByteOrderMark_data()
{
    QTest::addColumn<bool>("withBom");
    // A key ahead of the first header starts a teaser that is not kept,
    // with or without the mark; the comment in front of it stays a comment.
    QTest::newRow("with byte-order mark") << true;
    QTest::newRow("without byte-order mark") << false;
}

void tst_WebFiles::teaserFileWithoutByteOrderMark()
{
    QFETCH(bool, withBom);
    CInstallationSettings settings;
    // The first line is a comment, and a key stands ahead of TEASER2. In both rows only b.png from
    // TEASER2 is kept.
    const QByteArray bytes = icfBytes({QStringLiteral("// the web's teasers"), QStringLiteral("PictureFile=lost.png"),
                                       QStringLiteral("[TEASER2]"), QStringLiteral("PictureFile=b.png")},
                                      withBom);
    QVERIFY(settings.ExtractTeaserFile(bytes.constData(), bytes.size()));
    QCOMPARE(teaserPictures(settings), QStringList{QStringLiteral("b.png")});
}

// QTEST_GUILESS_MAIN runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_WebFiles)
#include "tst_webfiles.moc"
