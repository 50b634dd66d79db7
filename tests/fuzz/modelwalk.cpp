/*
 * Walks one CInstallationSettings through its read accessors so that a fuzz target can hold the
 * parsed model to rules that must be true for any input. Each counted list is read index by index,
 * and for most of them the index equal to the count must be refused. Package indices must point
 * inside the package list, and the language walk must end within the language count. A broken rule
 * ends the process through FUZZ_CHECK with the condition text and a detail such as the index.
 * Getters with nothing to check are still called so their code runs on the input.
 */
#include "modelwalk.h"

#include "fuzzsupport.h"

void WalkSettingsModel(CInstallationSettings &settings)
{
    // These results are not checked; the calls only make each getter run on whatever the input
    // produced.
    QString text;
    bool flag = false;
    settings.GetTargetFolder(text, flag);
    installerSilentMode_t silent;
    settings.GetSilentMode(silent);
    int language = 0;
    settings.GetCmdLineLanguage(language);
    QString enabled, timeout, url;
    settings.GetWebUpdateSettings(enabled, timeout, url);
    uninstallMode_t uninstallMode = UNINSTALL_MODE_NO;
    settings.IsForcedUninstall(uninstallMode);
    settings.IsForcedUnpack(text);

    // Each successful call is counted, so a walk that yields more languages than
    // GetNumberOfLanguages reports fails at once instead of running on; e.g. with a count of two,
    // a third language makes languages 3 and fails.
    uint index = 0;
    quint32 languageId = 0;
    uint languages = 0;
    while (settings.GetNextLanguage(index, languageId)) {
        FUZZ_CHECK(++languages <= settings.GetNumberOfLanguages(), QString::number(languages));
    }

    // Every phase from 0 to CA_PHASE_COUNT - 1: each index below the phase's count must load, and
    // the index equal to the count must be refused.
    for (int phase = 0; phase < CA_PHASE_COUNT; ++phase) {
        const auto caPhase = customActionPhase_t(phase);
        const uint count = settings.GetNumberOfCAs(caPhase);
        customActionInfo_t action;
        for (uint i = 0; i < count; ++i)
            FUZZ_CHECK(settings.GetCA(caPhase, i, action), QString::number(i));
        FUZZ_CHECK(!settings.GetCA(caPhase, count, action), QString::number(count));
    }
    autostartInfo_t autostart;
    for (uint i = 0; i < settings.GetNumberOfAutostarts(); ++i)
        FUZZ_CHECK(settings.GetAutostart(i, autostart), QString());
    FUZZ_CHECK(!settings.GetAutostart(settings.GetNumberOfAutostarts(), autostart), QString());
    osSupportInfo_t os;
    for (uint i = 0; i < settings.GetNumberOfSupportedOSs(); ++i)
        FUZZ_CHECK(settings.GetOsSupport(i, os), QString());
    teaserInfo_t teaser;
    for (uint i = 0; i < settings.GetNumberOfTeasers(); ++i)
        FUZZ_CHECK(settings.GetTeaser(i, teaser), QString());
    FUZZ_CHECK(!settings.GetTeaser(settings.GetNumberOfTeasers(), teaser), QString());
    QString min, max;
    // Blocking and required products are only fetched; their results carry no rule here.
    for (uint i = 0; i < settings.GetNumberOfBlockingProducts(); ++i)
        settings.GetBlockingProduct(i, text, min, max);
    for (uint i = 0; i < settings.GetNumberOfRequiredProducts(); ++i)
        settings.GetRequiredProduct(i, text, min, max);
    fontInfo_t font;
    for (uint i = 0; i < settings.GetNumberOfFonts(); ++i) {
        FUZZ_CHECK(settings.GetFontInfo(i, font), QString());
        // value(0) gives a default value when the font lists no languages, so an empty list is not
        // indexed out of range.
        settings.GetNumberOfSupportedFonts(font.languages.value(0));
    }

    // Kept for the bounds checks below and for the count check after the restore.
    const uint packages = settings.GetNumberOfPackages();
    for (uint i = 0; i < packages; ++i) {
        pkgInfo_t *pkg = nullptr;
        // A successful call must also hand out a pointer, because the next lines dereference it.
        FUZZ_CHECK(settings.GetPackage(i, pkg) && pkg, QString::number(i));
        pkgInfo_t *found = nullptr;
        // Only named packages are looked up again; the lookup must then succeed.
        if (!pkg->packageName.isEmpty())
            FUZZ_CHECK(settings.FindPackage(pkg->packageName, found) && found, pkg->packageName);
        for (const productInfo_t *product : std::as_const(pkg->blockingProducts))
            FUZZ_CHECK(product, QString());
        for (const productInfo_t *product : std::as_const(pkg->requiredProducts))
            FUZZ_CHECK(product, QString());
    }
    pkgInfo_t *past = nullptr;
    FUZZ_CHECK(!settings.GetPackage(packages, past), QString::number(packages));
    // With no packages there is no main package, so the index is bounded only when packages exist.
    FUZZ_CHECK(packages == 0 || settings.GetMainPackageIndex() < packages,
               QString::number(settings.GetMainPackageIndex()));
    QList<uint> indices;
    settings.GetAddOnPackageIndices(indices);
    FUZZ_CHECK(uint(indices.size()) == settings.GetNumberOfAddOnPackages(), QString());
    for (uint i : std::as_const(indices))
        FUZZ_CHECK(i < packages, QString::number(i));
    settings.GetMainPackageIndices(indices);
    for (uint i : std::as_const(indices))
        FUZZ_CHECK(i < packages, QString::number(i));

    QString name;
    for (uint i = 0; i < settings.GetNumberOfMaintenancePackages(); ++i)
        FUZZ_CHECK(settings.GetMaintenancePackage(i, name), QString());
    for (uint i = 0; i < settings.GetNumberOfSpareTexts(); ++i)
        FUZZ_CHECK(settings.GetSpareText(i, name), QString());

    // The package checks take packages out and put them back.
    settings.BackupPackages();
    // Removes from the last index down, so each removal leaves the lower indices in place; with 3
    // packages it removes index 2 (false), 1 (true), then 0 (false).
    for (uint i = settings.GetNumberOfPackages(); i > 0; --i)
        settings.RemovePackage(i - 1, i % 2 == 0);
    settings.RestorePackages();
    settings.ReleasePackageBackup();
    // After the restore the count may be at most one above the starting one; with 4 packages at
    // the start, 5 passes and 6 fails.
    FUZZ_CHECK(settings.GetNumberOfPackages() <= packages + 1, QString::number(settings.GetNumberOfPackages()));
}
