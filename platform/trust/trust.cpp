/*
 * Holds the process-wide Trust service, which setTrust swaps, and builds the trailer that ends a
 * signed file.
 */
#include "platform/trust/trust.h"

#include "platform/trust/trust_linux.h"
#include "platform/processwide.h"

#include <QtEndian>

namespace platform {
namespace {
ProcessWide<Trust, LinuxTrust> g_service;
}

Trust *trust() { return g_service.get(); }
void setTrust(Trust *replacement) { g_service.replace(replacement); }

QByteArray signatureTrailer(quint32 blockSize)
{
    QByteArray trailer(kSignatureMagic, kSignatureMagicSize);
    char size[4];
    // Example: a block of 0x1234 bytes adds 34 12 00 00 after the magic, 16 bytes in all.
    qToLittleEndian(blockSize, size);
    trailer.append(size, 4);
    return trailer;
}

} // namespace platform
