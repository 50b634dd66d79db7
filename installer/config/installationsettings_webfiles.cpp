// The files the web update hands to the model after start-up: teaser lists
// and the configurations of single packages.

#include "installationsettings.h"

#include "trace.h"
#include "unicodelinebuffer.h"

namespace {

// The bytes as a line buffer positioned on the first character of the text:
// behind the byte-order mark when the file has one (a server may well send
// a file without it), as the configuration file is read.
void FillBuffer(CUnicodeLineBuffer &buffer, const char *bytes, qsizetype count)
{
    if (bytes && count > 0) {
        buffer.Reserve(count);
        buffer.Append(bytes, count);
    }
    buffer.SeekToText();
}

} // namespace

bool CInstallationSettings::ExtractTeaserFile(const char *bytes, qsizetype count)
{
    CUnicodeLineBuffer buffer;
    FillBuffer(buffer, bytes, count);
    QString line;
    while (buffer.ReadLine(line)) {
        if (IsComment(line))
            continue;
        // Whatever line starts it, the keys that follow make one teaser.
        ExtractTeaserSettings(buffer);
    }
    return true;
}

bool CInstallationSettings::ExtractPackageConfigFile(const char *bytes, qsizetype count, int &pkgCount)
{
    CUnicodeLineBuffer buffer;
    FillBuffer(buffer, bytes, count);
    QString line;
    while (buffer.ReadLine(line)) {
        if (IsComment(line))
            continue;
        if (line == QLatin1String("[PKG]"))
            ++pkgCount;
        ExtractPkgSettings(buffer, 0, false);
    }
    return true;
}
