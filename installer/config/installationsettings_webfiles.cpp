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

// Reads a downloaded configuration text from its start: every line that is
// no comment is handed to read, which reads on from there in buffer.
template<typename Read>
void ReadDownloadedText(const char *bytes, qsizetype count, Read read)
{
    CUnicodeLineBuffer buffer;
    FillBuffer(buffer, bytes, count);
    QString line;
    while (buffer.ReadLine(line)) {
        if (!CInstallationSettings::IsComment(line))
            read(buffer, line);
    }
}

} // namespace

bool CInstallationSettings::ExtractTeaserFile(const char *bytes, qsizetype count)
{
    // Whatever line starts it, the keys that follow make one teaser.
    ReadDownloadedText(bytes, count, [this](CUnicodeLineBuffer &buffer, const QString &) {
        ExtractTeaserSettings(buffer);
    });
    return true;
}

bool CInstallationSettings::ExtractPackageConfigFile(const char *bytes, qsizetype count, int &pkgCount)
{
    ReadDownloadedText(bytes, count, [&](CUnicodeLineBuffer &buffer, const QString &line) {
        if (line == QLatin1String("[PKG]"))
            ++pkgCount;
        ExtractPkgSettings(buffer, 0, false);
    });
    return true;
}
