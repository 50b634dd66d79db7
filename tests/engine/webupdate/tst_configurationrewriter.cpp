// The rewrite of the package sections of Configuration.icf: byte for byte
// outside the edited lines, the rows of the key table, and keys compared
// exactly.

#include "engine/configurationrewriter.h"

#include "testsupport.h"

#include <QtTest>

namespace {

// Tests CConfigurationRewriter, which writes a pkgInfo_t into the numbered [PKGn] sections of a
// UTF-16 Configuration.icf held in a QByteArray. icf turns test text into CRLF UTF-16 bytes and
// text turns the result back, so each expectation is written as plain text. webPackage gives a
// package whose every field differs from the sections, and kTenSections is the shared ten-section
// file. Rewrite takes entries of section number, package pointer and patch flag, and returns how
// many sections it rewrote. The constructor's language list, not the package's, becomes
// PkgLanguages.
QByteArray icf(const QString &text)
{
    QString crlf = text;
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return testsupport::utf16le(crlf);
}

QString text(const QByteArray &bytes)
{
    // Skips the first two bytes, which icf output carries ahead of the text; (size - 2) / 2 is the
    // count of UTF-16 units that follow.
    QString decoded = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                         (bytes.size() - 2) / 2);
    decoded.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return decoded;
}

pkgInfo_t webPackage()
{
    // Every field differs from the values in kTenSections, so any key the rewriter touches shows
    // up in the output.
    pkgInfo_t web;
    web.packageConfigUrl = QStringLiteral("http://web.invalid/studio.icf");
    web.packageName = QStringLiteral("Studio26.msi");
    web.packageDirectory = QStringLiteral("Studio26");
    web.version = QStringLiteral("2.6.0");
    web.upgradeCode = QStringLiteral("{UPGRADE-NEW}");
    web.productCode = QStringLiteral("{PRODUCT-NEW}");
    web.langFilePrefix = QStringLiteral("studio26_");
    web.languages = {1049};
    web.uninstallMode = UNINSTALL_MODE_IF_SAME_VERSION;
    web.platform = PLATFORM_64;
    web.targetOSs = {TARGET_OS_WIN7, TARGET_OS_WINXP};
    web.customOptions = QStringLiteral("FAST=1");
    web.transformsRequired = true;
    web.rebootRequired = true;
    web.repairAllowed = false;
    web.patchVersion = QStringLiteral("2.6.1");
    return web;
}

const QString kTenSections = [] {
    // A comment line and a GENERAL section, then ten sections. Each has four keys and a blank
    // line, and both PKG1 and PKG10 are present.
    QString t = QStringLiteral("// a suite of ten\n[GENERAL]\nLanguages=1031,2057\n");
    for (int i = 1; i <= 10; ++i) {
        t += QStringLiteral("[PKG%1]\nPackageName=p%1.msi\nPackageDirectory=P%1\nVersion=1.0.%1\n"
                            "ProductCode={P%1}\n\n")
                 .arg(i);
    }
    return t + QStringLiteral("[WEBUPDATE]\nEnabled=1\n");
}();

} // namespace

class tst_ConfigurationRewriter : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheSectionChanges();
    void sectionsInListOrder();
    void keyTable_data();
    void keyTable();
    void keysComparedExactly();
    void nothingWithoutWebEntry_data();
    void nothingWithoutWebEntry();
    void patchName_data();
    void patchName();
};

void tst_ConfigurationRewriter::onlyTheSectionChanges()
{
    const QByteArray before = icf(kTenSections);
    QByteArray after = before;
    const pkgInfo_t web = webPackage();
    const CConfigurationRewriter rewriter({1031, 2057});
    // Rewrite returns 1 for the one section it rewrote. Keys that are absent from PKG3, such as
    // UpgradeCode, are not added.
    QCOMPARE(rewriter.Rewrite(after, {{3, &web, false}}), 1);

    const QString expected = QString(kTenSections)
                                 .replace(QStringLiteral("[PKG3]\nPackageName=p3.msi\nPackageDirectory=P3\n"
                                                         "Version=1.0.3\nProductCode={P3}\n"),
                                          QStringLiteral("[PKG3]\nPackageName=Studio26.msi\nPackageDirectory=Studio26\n"
                                                         "Version=2.6.0\nProductCode={PRODUCT-NEW}\n"));
    QCOMPARE(text(after), expected);
    // Everything before the first changed line and after the section is
    // the same bytes; no line end is added at the end.
    const qsizetype start = before.indexOf(icf(QStringLiteral("[PKG3]")).mid(2));
    QVERIFY(start > 0);
    QCOMPARE(after.left(start), before.left(start));
    const QByteArray tail = icf(QStringLiteral("[PKG4]")).mid(2);
    // From PKG4 to the end, the bytes match, including the missing line end after the last line.
    QCOMPARE(after.mid(after.indexOf(tail)), before.mid(before.indexOf(tail)));
}

void tst_ConfigurationRewriter::sectionsInListOrder()
{
    QByteArray bytes = icf(kTenSections);
    const pkgInfo_t web = webPackage();
    pkgInfo_t other = webPackage();
    other.packageName = QStringLiteral("Other.msi");
    // The list is given out of section order (9 before 2), and both sections are still rewritten;
    // PKG1 and PKG10 keep their old names.
    QCOMPARE(CConfigurationRewriter({}).Rewrite(bytes, {{9, &web, false}, {2, &other, false}}), 2);
    const QString result = text(bytes);
    QVERIFY(result.contains(QStringLiteral("[PKG9]\nPackageName=Studio26.msi\n")));
    QVERIFY(result.contains(QStringLiteral("[PKG2]\nPackageName=Other.msi\n")));
    QVERIFY(result.contains(QStringLiteral("[PKG10]\nPackageName=p10.msi\n")));
    QVERIFY(result.contains(QStringLiteral("[PKG1]\nPackageName=p1.msi\n")));
}

void tst_ConfigurationRewriter::keyTable_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("rewritten");

    QTest::newRow("1 PackageConfigUrl") << "PackageConfigUrl=old" << "PackageConfigUrl=http://web.invalid/studio.icf";
    QTest::newRow("2 PackageName") << "PACKAGENAME=old.msi" << "PackageName=Studio26.msi";
    QTest::newRow("3 PackageDirectory") << "PackageDirectory=Old" << "PackageDirectory=Studio26";
    QTest::newRow("4 Version") << "Version=1.0" << "Version=2.6.0";
    QTest::newRow("5 UpgradeCode") << "UpgradeCode={OLD}" << "UpgradeCode={UPGRADE-NEW}";
    QTest::newRow("6 ProductCode") << "ProductCode={OLD}" << "ProductCode={PRODUCT-NEW}";
    QTest::newRow("7 LangFilePrefix") << "LangFilePrefix=old_" << "LangFilePrefix=studio26_";
    // The languages of GENERAL, not the web package's own.
    QTest::newRow("8 PkgLanguages") << "PkgLanguages=1033" << "PkgLanguages=1031,2057";
    QTest::newRow("9 UninstallMode") << "UninstallMode=ALWAYS" << "UninstallMode=IF_SAME_VERSION";
    QTest::newRow("10 Platform") << "Platform=32" << "Platform=64";
    // The package lists WIN7 before WINXP, yet the written value starts with winXP.
    QTest::newRow("11 TargetOSs") << "TargetOSs=winVista" << "TargetOSs=winXP,win7";
    QTest::newRow("12 CustomOptions") << "CustomOptions=" << "CustomOptions=FAST=1";
    QTest::newRow("13 TransformsRequired") << "TransformsRequired=0" << "TransformsRequired=1";
    QTest::newRow("14 RequireReboot") << "RequireReboot=0" << "RequireReboot=1";
    QTest::newRow("15 Repair") << "Repair=1" << "Repair=0";
    QTest::newRow("16 PatchVersion") << "PatchVersion=" << "PatchVersion=2.6.1";
    // Keys are matched without regard to blanks and case, and are written back in canonical form.
    QTest::newRow("key with blanks") << "  version = 1.0" << "Version=2.6.0";
    QTest::newRow("PackageUrl stays") << "PackageUrl=http://old.invalid/a.msi" << "PackageUrl=http://old.invalid/a.msi";
    QTest::newRow("BackwardCompatibleToVersion stays") << "BackwardCompatibleToVersion=1.0"
                                                       << "BackwardCompatibleToVersion=1.0";
    QTest::newRow("ProductGuid stays") << "ProductGuid={OLD}" << "ProductGuid={OLD}";
    QTest::newRow("comment stays") << "// PackageConfigUrl=old" << "// PackageConfigUrl=old";
}

void tst_ConfigurationRewriter::keyTable()
{
    QFETCH(QString, line);
    QFETCH(QString, rewritten);
    // The same line goes into PKG1 and PKG2, and only PKG1 is rewritten, so PKG2 must come out
    // unchanged.
    const QString before = QStringLiteral("[PKG1]\n%1\n[PKG2]\n%1\n").arg(line);
    QByteArray bytes = icf(before);
    const pkgInfo_t web = webPackage();
    CConfigurationRewriter({1031, 2057}).Rewrite(bytes, {{1, &web, false}});
    // Lines expected to stay unchanged are compared in their original form, leading blanks
    // included.
    const QString expectedLine = rewritten == line.trimmed() ? line : rewritten;
    QCOMPARE(text(bytes), QStringLiteral("[PKG1]\n%1\n[PKG2]\n%2\n").arg(expectedLine, line));
}

void tst_ConfigurationRewriter::keysComparedExactly()
{
    // Values that merely hold a key's name, and keys that only contain
    // one, are left alone.
    const QString before = QStringLiteral("[PKG1]\n"
                                          "WaitForWindow=PackageName Version Platform\n"
                                          "IconFile=REPAIR.ico\n"
                                          "Version=1.0\n"
                                          "PatchVersion=1.0.1\n"
                                          "RepairMode=1\n"
                                          "NoKeyLine\n"
                                          "version=1.0\n");
    QByteArray bytes = icf(before);
    const pkgInfo_t web = webPackage();
    CConfigurationRewriter({}).Rewrite(bytes, {{1, &web, false}});
    // Only the two Version lines and PatchVersion change. RepairMode, a line without "=", and
    // values naming keys stay as they were.
    QCOMPARE(text(bytes), QStringLiteral("[PKG1]\n"
                                         "WaitForWindow=PackageName Version Platform\n"
                                         "IconFile=REPAIR.ico\n"
                                         "Version=2.6.0\n"
                                         "PatchVersion=2.6.1\n"
                                         "RepairMode=1\n"
                                         "NoKeyLine\n"
                                         "Version=2.6.0\n"));
}

void tst_ConfigurationRewriter::nothingWithoutWebEntry_data()
{
    QTest::addColumn<int>("packageNumber");
    QTest::addColumn<bool>("withWeb");
    QTest::newRow("no web entry") << 3 << false;
    QTest::newRow("no such section") << 11 << true;
    QTest::newRow("commented header") << 0 << true;
}

void tst_ConfigurationRewriter::nothingWithoutWebEntry()
{
    QFETCH(int, packageNumber);
    QFETCH(bool, withWeb);
    // The commented //[PKG0] header gives the third row a header that must not count as a section.
    const QByteArray before = icf(QStringLiteral("//[PKG0]\n") + kTenSections);
    QByteArray bytes = before;
    const pkgInfo_t web = webPackage();
    // Each row returns 0 and leaves every byte unchanged: no package, no section 11, or only a
    // commented section 0.
    QCOMPARE(CConfigurationRewriter({}).Rewrite(bytes, {{packageNumber, withWeb ? &web : nullptr, false}}), 0);
    QCOMPARE(bytes, before);
}

void tst_ConfigurationRewriter::patchName_data()
{
    QTest::addColumn<QString>("webName");
    QTest::addColumn<bool>("isPatch");
    QTest::addColumn<QString>("written");
    // With the patch flag set, the extension becomes .msp whatever it was. A package keeps its
    // extension in lower case, and a name without a dot is written unchanged.
    QTest::newRow("patch") << "studio-2.6.1.msi" << true << "studio-2.6.1.msp";
    QTest::newRow("patch named .exe") << "fix.exe" << true << "fix.msp";
    QTest::newRow("package") << "Studio.MSI" << false << "Studio.msi";
    QTest::newRow("no dot") << "studio" << true << "studio";
}

void tst_ConfigurationRewriter::patchName()
{
    QFETCH(QString, webName);
    QFETCH(bool, isPatch);
    QFETCH(QString, written);
    pkgInfo_t web = webPackage();
    web.packageName = webName;
    QByteArray bytes = icf(QStringLiteral("[PKG1]\nPackageName=studio.msi\n"));
    CConfigurationRewriter({}).Rewrite(bytes, {{1, &web, isPatch}});
    QCOMPARE(text(bytes), QStringLiteral("[PKG1]\nPackageName=%1\n").arg(written));
}

QTEST_GUILESS_MAIN(tst_ConfigurationRewriter)
#include "tst_configurationrewriter.moc"
