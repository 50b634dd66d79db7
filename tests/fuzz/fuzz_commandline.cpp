// The command line: the input is the program's arguments, one a line
// (UTF-8), applied over a fixed configuration with packages, so that the
// keys that act on packages (EXCLUDE, PATCH, MSI_CUSTOM_OPTIONS) find some.

#include "fuzzsupport.h"
#include "modelwalk.h"

#include "config/installationsettings.h"
#include "config/trace.h"
#include "config/unicodelinebuffer.h"

namespace {

QByteArray configuration()
{
    const QString text = QStringLiteral(
        "[GENERAL]\r\nMainPackage=PKG2\r\nAddOnPackages=PKG3,PKG4\r\nThirdPartyPackages=PKG4\r\n"
        "TargetFolder=Vendor\\Suite\r\nLanguages=1031,1033,2057\r\n"
        "[PKG1]\r\nPackageName=one.msi\r\nProductCode={11111111-1111-1111-1111-111111111111}\r\n"
        "[PKG2]\r\nPackageName=main.msi\r\nProductCode={22222222-2222-2222-2222-222222222222}\r\n"
        "[PKG3]\r\nPackageName=addon.msi\r\nProductCode={33333333-3333-3333-3333-333333333333}\r\n"
        "[PKG4]\r\nPackageName=other.msi\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::setUp();
    static const QByteArray icf = configuration();
    CUnicodeLineBuffer buffer(icf);
    CInstallationSettings settings;
    settings.LoadSettings(buffer);

    QStringList arguments{QStringLiteral("installer")};
    arguments += QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))
                     .split(QLatin1Char('\n'));
    settings.SetArguments(arguments);
    const int accepted = settings.ParseCommandLine();
    FUZZ_CHECK(accepted >= 0 && accepted < arguments.size(), QString::number(accepted));

    int language = 0;
    if (settings.GetCmdLineLanguage(language))
        FUZZ_CHECK(language > 0 && language <= 0xFFFF, QString::number(language));
    WalkSettingsModel(settings);
    // TEST turns tracing on for the rest of the process.
    SetTraceOn(false);
    return 0;
}
