#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Shared by the fuzz targets: one process-wide set-up (a temporary system
// root for the platform stand-ins, the trace switch off, Qt's messages
// silenced) and a way to stop at once when a target's check fails, so that
// both libFuzzer and the replay driver report the input.
namespace fuzzsupport {

// Prepares the process once; cheap on later calls.
void setUp();

// The input as bytes (no copy of the data is kept past the call).
inline QByteArray bytes(const uint8_t *data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A folder of the process's own that the targets may write below.
QString workFolder();

// Reports a broken invariant and aborts.
[[noreturn]] void fail(const char *what, const QString &detail = QString());

} // namespace fuzzsupport

#define FUZZ_CHECK(condition, detail)                                                             \
    do {                                                                                          \
        if (!(condition))                                                                         \
            fuzzsupport::fail(#condition, detail);                                                \
    } while (false)
