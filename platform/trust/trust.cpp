#include "platform/trust/trust.h"

#include "platform/trust/trust_linux.h"

#include <QtEndian>

#include <atomic>

namespace platform {
namespace {
std::atomic<Trust *> g_replacement{nullptr};
}

Trust *trust()
{
    if (Trust *replacement = g_replacement.load())
        return replacement;
    static LinuxTrust standIn;
    return &standIn;
}

void setTrust(Trust *replacement)
{
    g_replacement.store(replacement);
}

QByteArray signatureTrailer(quint32 blockSize)
{
    QByteArray trailer(kSignatureMagic, kSignatureMagicSize);
    char size[4];
    qToLittleEndian(blockSize, size);
    trailer.append(size, 4);
    return trailer;
}

} // namespace platform
