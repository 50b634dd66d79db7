#pragma once

#include <QString>

// Signs a file in the form the trust service checks: the file's bytes, a
// detached CMS (PKCS#7) SignedData over all of them, and the fixed trailer
// (platform/trust/trust.h). Any file can be signed: an installer, a package, a
// transform. Signing a signed file signs it again: the new signature covers
// the old one too, and only the last one counts.
class CFileSigner
{
public:
    // keyFile: PEM private key; certificateFile: the signer's certificate
    // (PEM or DER), which must match the key; chainFile (optional): further
    // PEM certificates carried in the signature so that a verifier can build
    // the chain to its trusted certificate.
    CFileSigner(const QString &keyFile, const QString &certificateFile, const QString &chainFile = QString());

    // Writes the signed form of input to output (input itself when output is
    // empty). The output is replaced atomically; on failure it is left as it
    // was and error() tells why.
    bool Sign(const QString &input, const QString &output = QString());

    QString error() const { return m_error; }

private:
    bool fail(const QString &message);

    QString m_keyFile;
    QString m_certificateFile;
    QString m_chainFile;
    QString m_error;
};
