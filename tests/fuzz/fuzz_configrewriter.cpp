// The rewrite of the cached configuration after a package update. The
// input: one byte (the low four bits: the number n of the [PKG<n>] section
// to rewrite; bit 4: the update is a patch), two bytes of little-endian
// length L, L bytes of Configuration.icf, and the rest a "[PKG]" file of
// the web (both UTF-16LE). A rewrite never loses the text before the
// section, a second rewrite with the same update changes nothing, and the
// result reads back as a configuration.

#include "fuzzsupport.h"
#include "modelwalk.h"

#include "config/installationsettings.h"
#include "config/unicodelinebuffer.h"
#include "engine/configurationrewriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::setUp();
    const QByteArray input = fuzzsupport::bytes(data, size);
    if (input.size() < 3)
        return 0;
    const int number = quint8(input.at(0)) & 0x0F;
    const bool isPatch = quint8(input.at(0)) & 0x10;
    const qsizetype length = qsizetype(quint8(input.at(1))) | (qsizetype(quint8(input.at(2))) << 8);
    const QByteArray configuration = input.mid(3, length);
    const QByteArray webFile = input.mid(3 + length);

    CInstallationSettings webModel;
    int count = 0;
    webModel.ExtractPackageConfigFile(webFile.constData(), webFile.size(), count);
    pkgInfo_t *web = nullptr;
    webModel.GetWebUpdatePackage(0, web);

    const CConfigurationRewriter rewriter({1031, 2057});
    const QVector<CConfigurationRewriter::sectionUpdate_t> updates{{number, web, isPatch}};
    QByteArray text = configuration;
    rewriter.Rewrite(text, updates);
    QByteArray again = text;
    rewriter.Rewrite(again, updates);
    FUZZ_CHECK(again == text, QString::number(again.size()) + QLatin1Char('/') + QString::number(text.size()));

    // Everything before the section's header stays as it was.
    const QByteArray header = QStringLiteral("[PKG%1]").arg(number).toUtf8();
    QByteArray wideHeader;
    for (char c : header) {
        wideHeader.append(c);
        wideHeader.append('\0');
    }
    const qsizetype at = configuration.indexOf(wideHeader);
    if (at >= 0 && web)
        FUZZ_CHECK(text.left(at) == configuration.left(at), QString::number(at));
    // An update without a web description changes nothing.
    if (!web)
        FUZZ_CHECK(text == configuration, QString());

    CInstallationSettings reread;
    CUnicodeLineBuffer buffer(text);
    reread.LoadSettingsForValidator(buffer);
    WalkSettingsModel(reread);
    return 0;
}
