/*
 * Creates a fresh P-256 key and a self-signed code-signing certificate for it, then writes both as
 * PEM files. MakeSigningCertificate builds the certificate step by step through OpenSSL, while the
 * anonymous helpers turn OpenSSL errors into text, add subject entries and extensions, encode PEM
 * and save files. The unique_ptr aliases free the key, certificate and memory BIO on every return
 * path. The key is written before the certificate, so a failure on the second file leaves the key
 * file in place.
 */
#include "certificatemaker.h"

#include <QFile>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct BioFree { void operator()(BIO *b) const { BIO_free_all(b); } };
struct KeyFree { void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); } };
struct X509Free { void operator()(X509 *x) const { X509_free(x); } };
using BioPtr = std::unique_ptr<BIO, BioFree>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;

// Always returns false so callers can write `return fail(...)`. It reports only the oldest queued
// OpenSSL error and clears the rest, so a later failure does not show a stale message.
bool fail(QString *error, const QString &what)
{
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    if (error)
        *error = what + QStringLiteral(" (") + QString::fromLatin1(text) + QLatin1Char(')');
    return false;
}

bool addName(X509_NAME *name, const char *field, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // Length -1 makes OpenSSL measure the UTF-8 text up to its terminating NUL; position -1
    // appends the entry at the end of the name.
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char *>(utf8.constData()), -1, -1, 0)
           == 1;
}

bool addExtension(X509 *cert, X509V3_CTX *context, const char *name, const char *value)
{
    X509_EXTENSION *extension = X509V3_EXT_nconf(nullptr, context, name, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    // The extension is freed here whether or not adding it succeeded.
    X509_EXTENSION_free(extension);
    return added;
}

// The PEM text written by a function of OpenSSL.
template<typename Writer>
QByteArray pem(Writer &&write)
{
    BioPtr memory(BIO_new(BIO_s_mem()));
    if (!memory || !write(memory.get()))
        return QByteArray();
    char *data = nullptr;
    // The data pointer refers into the BIO's own buffer, so it is copied into the QByteArray
    // before the BIO is freed on return.
    const long size = BIO_get_mem_data(memory.get(), &data);
    return QByteArray(data, int(size));
}

bool writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    // Permissions are set on the temporary file before writing. commit replaces the target only if
    // every byte was written; otherwise the old file stays.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool MakeSigningCertificate(const QString &commonName, int validDays, const QString &keyFile,
                            const QString &certificateFile, QString *error)
{
    KeyPtr key(EVP_EC_gen("prime256v1"));
    X509Ptr cert(X509_new());
    if (!key || !cert)
        return fail(error, QStringLiteral("cannot make a key"));
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return fail(error, QStringLiteral("cannot make a serial number"));
    // The 16 bytes are read as a big-endian integer, so clearing the top bit keeps the serial
    // positive with 127 random bits.
    serial[0] &= 0x7F; // a positive number
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    const bool serialSet = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    if (!serialSet)
        return fail(error, QStringLiteral("cannot set the serial number"));

    // Version value 2 means X.509 v3, which is needed for the extensions below.
    X509_set_version(cert.get(), 2);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // For example, validDays 365 gives notAfter = now + 31,536,000 seconds; notBefore sits one
    // hour back so slightly slow clocks still accept it.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(validDays) * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *subject = X509_get_subject_name(cert.get());
    if (!addName(subject, "CN", commonName) || !addName(subject, "O", commonName))
        return fail(error, QStringLiteral("cannot set the name"));
    X509_set_issuer_name(cert.get(), subject);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject here, which lets "subjectKeyIdentifier = hash"
    // read its own public key.
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    if (!addExtension(cert.get(), &context, "basicConstraints", "critical,CA:FALSE")
        || !addExtension(cert.get(), &context, "keyUsage", "critical,digitalSignature")
        || !addExtension(cert.get(), &context, "extendedKeyUsage", "codeSigning")
        || !addExtension(cert.get(), &context, "subjectKeyIdentifier", "hash"))
        return fail(error, QStringLiteral("cannot add the extensions"));
    // Signing must come last because it covers every field set above.
    if (!X509_sign(cert.get(), key.get(), EVP_sha256()))
        return fail(error, QStringLiteral("cannot sign the certificate"));

    const QByteArray keyText = pem([&](BIO *out) {
        return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    const QByteArray certText = pem([&](BIO *out) { return PEM_write_bio_X509(out, cert.get()) == 1; });
    if (keyText.isEmpty() || certText.isEmpty())
        return fail(error, QStringLiteral("cannot encode the key or the certificate"));
    // The private key is readable only by its owner, while the certificate is also readable by
    // group and others.
    if (!writeFile(keyFile, keyText, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(keyFile);
        return false;
    }
    if (!writeFile(certificateFile, certText,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(certificateFile);
        return false;
    }
    return true;
}
