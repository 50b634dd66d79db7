#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Keys and certificates made at test time with the OpenSSL API, and files
// signed with the project's signer (its path comes from the build as
// SIGNER_PATH).
namespace signingfixture {

struct Identity
{
    QString key;         // PEM private key
    QString certificate; // PEM certificate
};

class CertificateFactory
{
public:
    // folder: where the keys and certificates are written.
    explicit CertificateFactory(const QString &folder);

    // A self-signed certificate for code signing with the common name.
    // extensions ("name=value" as in an OpenSSL configuration) replace the
    // default code-signing usages when given.
    Identity selfSigned(const QString &name, const QString &commonName,
                        const QStringList &extensions = QStringList());
    // A certificate authority, and a code-signing certificate it issues.
    Identity authority(const QString &name, const QString &commonName);
    Identity issued(const QString &name, const QString &commonName, const Identity &issuer);
    // A self-signed certificate for an https server on 127.0.0.1.
    Identity loopbackServer(const QString &name);

    // What went wrong last.
    QString lastError() const { return m_lastError; }

private:
    Identity make(const QString &name, const QString &commonName, const QStringList &extensions,
                  const Identity *issuer);
    QString m_folder;
    QString m_lastError;
    long m_serial = 1;
};

// Runs the signer; errors receives its diagnostics. output empty: in place.
bool signFile(const Identity &signer, const QString &file, const QString &output = QString(),
              QString *errors = nullptr, const QString &chain = QString());

// Copies the certificate into the trust folder of the current system root.
bool trustCertificate(const Identity &identity, const QString &fileName);

// The certificate in DER form; empty on failure.
QByteArray certificateDer(const Identity &identity);

// A CMS SignedData that carries its own copy of content (not detached), in
// DER form: a block that signs something other than the bytes before it.
QByteArray embeddedSignature(const Identity &signer, const QByteArray &content);

} // namespace signingfixture
