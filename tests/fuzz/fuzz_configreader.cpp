// The configuration reader: the input is the bytes of Configuration.icf
// (UTF-16LE, as the payload carries it); the model is then read back
// through every query.

#include "fuzzsupport.h"
#include "modelwalk.h"

#include "config/installationsettings.h"
#include "config/unicodelinebuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::setUp();
    CUnicodeLineBuffer buffer(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    CInstallationSettings settings;
    settings.SetArguments({QStringLiteral("installer")});
    settings.LoadSettings(buffer);
    settings.ParseCommandLine();
    WalkSettingsModel(settings);
    return 0;
}
