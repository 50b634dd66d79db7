// The teaser list of the web update: the input is the bytes of a
// Teasers.icf (UTF-16LE, as the server sends it). The list handed to the
// model adds at most the limit of teasers, and those are exactly the first
// ones of the original list.

#include "fuzzsupport.h"

#include "config/installationsettings.h"
#include "engine/webupdatecore.h"

namespace {

void CheckLimit(const QByteArray &input, uint limit)
{
    uint count = 0;
    const QByteArray limited = CWebUpdateCore::LimitTeaserList(input, limit, &count);
    CInstallationSettings original;
    original.ExtractTeaserFile(input.constData(), input.size());
    CInstallationSettings cut;
    cut.ExtractTeaserFile(limited.constData(), limited.size());
    FUZZ_CHECK(count == original.GetNumberOfTeasers(), QString::number(count));
    FUZZ_CHECK(cut.GetNumberOfTeasers() == qMin(count, limit), QString::number(cut.GetNumberOfTeasers()));
    if (count <= limit)
        FUZZ_CHECK(limited == input, QString());
    for (uint i = 0; i < cut.GetNumberOfTeasers(); ++i) {
        teaserInfo_t a, b;
        FUZZ_CHECK(original.GetTeaser(i, a) && cut.GetTeaser(i, b), QString::number(i));
        FUZZ_CHECK(a.pictureFile == b.pictureFile, a.pictureFile + QLatin1String(" / ") + b.pictureFile);
        FUZZ_CHECK(a.pictureFileRtl == b.pictureFileRtl, a.pictureFileRtl + QLatin1String(" / ") + b.pictureFileRtl);
        FUZZ_CHECK(a.textFile == b.textFile, a.textFile + QLatin1String(" / ") + b.textFile);
        FUZZ_CHECK(a.fontFile == b.fontFile, a.fontFile + QLatin1String(" / ") + b.fontFile);
        FUZZ_CHECK(a.fontSize == b.fontSize, a.fontSize + QLatin1String(" / ") + b.fontSize);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::setUp();
    const QByteArray input = fuzzsupport::bytes(data, size);
    CheckLimit(input, 2);
    CheckLimit(input, CWebUpdateCore::kMaxTeasers);
    return 0;
}
