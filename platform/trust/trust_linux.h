#pragma once

#include "platform/trust/trust.h"

namespace platform {

// Trust stand-in: checks the signature block at the end of a file with
// OpenSSL. The trusted certificates are the files in <root>/trust/ (PEM,
// several certificates per file allowed, or DER); each of them is an anchor,
// whether a root or not. A signer certificate that names extended key usages
// must include code signing. Revocation is not checked.
class LinuxTrust final : public Trust
{
public:
    HRESULT WinVerifyTrust(const QString &filePath, CertificateContext *signer) override;
    QString CertGetNameString(const CertificateContext &certificate, quint32 type) override;
};

} // namespace platform
