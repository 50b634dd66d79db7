/*
 * Creates keys and certificates for signing tests with OpenSSL, signs files through an external
 * signer program, installs certificates into the system root's trust folder and produces DER forms
 * and embedded CMS signatures. CertificateFactory::make builds each certificate; selfSigned,
 * loopbackServer, authority and issued only choose its extensions and issuer. Each Identity is a
 * pair of PEM files under the factory's folder, and later calls, issuing included, read them back
 * from disk instead of keeping OpenSSL objects. Failures in make leave the reason in m_lastError
 * and answer an empty Identity.
 */
#include "signingfixture.h"

#include "platform/gate/sysroot.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace signingfixture {
namespace {

// Deleters that let unique_ptr free each OpenSSL object on every early return.
struct BioFree { void operator()(BIO *b) const { BIO_free_all(b); } };
struct KeyFree { void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); } };
struct X509Free { void operator()(X509 *x) const { X509_free(x); } };
struct CmsFree { void operator()(CMS_ContentInfo *c) const { CMS_ContentInfo_free(c); } };
using BioPtr = std::unique_ptr<BIO, BioFree>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;

// The extensions used when the caller passes none.
const QStringList kCodeSigning = {QStringLiteral("keyUsage=critical,digitalSignature"),
                                  QStringLiteral("extendedKeyUsage=codeSigning")};

// Takes the oldest queued OpenSSL error and then clears the queue, so a later message does not
// carry an earlier failure's reason.
QString openSslError(const char *what)
{
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLatin1(text);
}

// Null when the file cannot be opened or holds no PEM private key.
KeyPtr readKey(const QString &path)
{
    BioPtr bio(BIO_new_file(QFile::encodeName(path).constData(), "rb"));
    return KeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

X509Ptr readCertificate(const QString &path)
{
    BioPtr bio(BIO_new_file(QFile::encodeName(path).constData(), "rb"));
    return X509Ptr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// Length -1 lets OpenSSL measure the text up to its terminating zero; location -1 appends after
// the existing entries.
bool addName(X509_NAME *name, const char *field, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char *>(utf8.constData()), -1, -1, 0)
           == 1;
}

} // namespace

CertificateFactory::CertificateFactory(const QString &folder)
    : m_folder(folder)
{
    // Created here so that make can write its files later.
    QDir().mkpath(folder);
}

Identity CertificateFactory::make(const QString &name, const QString &commonName, const QStringList &extensions,
                                  const Identity *issuer)
{
    // A fresh P-256 key for every certificate, issued ones included.
    KeyPtr key(EVP_EC_gen("prime256v1"));
    X509Ptr cert(X509_new());
    if (!key || !cert) {
        m_lastError = openSslError("key");
        return Identity();
    }
    X509Ptr issuerCert;
    KeyPtr issuerKey;
    // The issuer is read back from its PEM files; either one missing fails before anything is
    // signed.
    if (issuer) {
        issuerCert = readCertificate(issuer->certificate);
        issuerKey = readKey(issuer->key);
        if (!issuerCert || !issuerKey) {
            m_lastError = openSslError("issuer");
            return Identity();
        }
    }
    // The value 2 stands for X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    // m_serial moves on with each call that gets this far, so one factory's certificates get
    // distinct serials even after a later failure.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), m_serial++);
    // Valid from one hour back, which tolerates small clock differences, to 30 days ahead
    // (2,592,000 seconds).
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *subject = X509_get_subject_name(cert.get());
    // Both the common name and the organization get commonName.
    if (!addName(subject, "CN", commonName) || !addName(subject, "O", commonName)) {
        m_lastError = openSslError("name");
        return Identity();
    }
    // A self-signed certificate names its own subject as issuer.
    X509_set_issuer_name(cert.get(), issuerCert ? X509_get_subject_name(issuerCert.get()) : subject);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context names the issuer certificate, or the certificate itself when self-signed, for
    // extensions that refer to the issuer.
    X509V3_set_ctx(&ctx, issuerCert ? issuerCert.get() : cert.get(), cert.get(), nullptr, nullptr, 0);
    // Each entry splits at its first '=': "keyUsage=critical,digitalSignature" gives name keyUsage
    // and value critical,digitalSignature; with no '=' both parts are the whole entry.
    for (const QString &extension : extensions.isEmpty() ? kCodeSigning : extensions) {
        const int eq = int(extension.indexOf(QLatin1Char('=')));
        const QByteArray extName = extension.left(eq).toLatin1();
        const QByteArray extValue = extension.mid(eq + 1).toLatin1();
        X509_EXTENSION *ext = X509V3_EXT_nconf(nullptr, &ctx, extName.constData(), extValue.constData());
        if (!ext) {
            m_lastError = openSslError("extension");
            return Identity();
        }
        // X509_add_ext stores its own copy, so the one made here is freed at once.
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signed with the issuer's key, or the certificate's own key when self-signed.
    if (!X509_sign(cert.get(), issuerKey ? issuerKey.get() : key.get(), EVP_sha256())) {
        m_lastError = openSslError("sign");
        return Identity();
    }

    // Files are named name.key and name.pem; opening with "wb" replaces earlier files of the same
    // name.
    Identity id{m_folder + QLatin1Char('/') + name + QStringLiteral(".key"),
                m_folder + QLatin1Char('/') + name + QStringLiteral(".pem")};
    BioPtr keyOut(BIO_new_file(QFile::encodeName(id.key).constData(), "wb"));
    BioPtr certOut(BIO_new_file(QFile::encodeName(id.certificate).constData(), "wb"));
    // The private key is written without a cipher.
    if (!keyOut || !certOut
        || !PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)
        || !PEM_write_bio_X509(certOut.get(), cert.get())) {
        m_lastError = openSslError("write");
        return Identity();
    }
    return id;
}

Identity CertificateFactory::selfSigned(const QString &name, const QString &commonName,
                                        const QStringList &extensions)
{
    return make(name, commonName, extensions, nullptr);
}

Identity CertificateFactory::loopbackServer(const QString &name)
{
    return make(name, QStringLiteral("127.0.0.1"),
                {QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("extendedKeyUsage=serverAuth")},
                nullptr);
}

Identity CertificateFactory::authority(const QString &name, const QString &commonName)
{
    return make(name, commonName,
                {QStringLiteral("basicConstraints=critical,CA:TRUE"),
                 QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                nullptr);
}

Identity CertificateFactory::issued(const QString &name, const QString &commonName, const Identity &issuer)
{
    return make(name, commonName,
                {QStringLiteral("basicConstraints=CA:FALSE"), QStringLiteral("keyUsage=critical,digitalSignature"),
                 QStringLiteral("extendedKeyUsage=codeSigning")},
                &issuer);
}

// Builds the signer's command line, adding --chain and --output only when given, with the file
// last. Output and error streams are merged into errors. True only when the process ends within 60
// seconds, exits normally and returns 0.
bool signFile(const Identity &signer, const QString &file, const QString &output, QString *errors,
              const QString &chain)
{
    QStringList arguments = {QStringLiteral("--key"), signer.key, QStringLiteral("--cert"), signer.certificate};
    if (!chain.isEmpty())
        arguments << QStringLiteral("--chain") << chain;
    if (!output.isEmpty())
        arguments << QStringLiteral("--output") << output;
    arguments << file;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(SIGNER_PATH), arguments);
    const bool finished = process.waitForFinished(60000);
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAll()) + process.errorString();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Removes any earlier copy first because QFile::copy does not overwrite.
bool trustCertificate(const Identity &identity, const QString &fileName)
{
    const QString target = platform::systemRootPath(QStringLiteral("trust/") + fileName);
    QFile::remove(target);
    return QFile::copy(identity.certificate, target);
}

QByteArray certificateDer(const Identity &identity)
{
    X509Ptr cert = readCertificate(identity.certificate);
    unsigned char *der = nullptr;
    // i2d_X509 allocates der itself; a size of 0 or less, or a missing certificate, gives an empty
    // array.
    const int size = cert ? i2d_X509(cert.get(), &der) : -1;
    if (size <= 0)
        return QByteArray();
    const QByteArray out(reinterpret_cast<const char *>(der), size);
    // The bytes were copied into out, so the OpenSSL buffer can be freed.
    OPENSSL_free(der);
    return out;
}

QByteArray embeddedSignature(const Identity &signer, const QByteArray &content)
{
    X509Ptr cert = readCertificate(signer.certificate);
    KeyPtr key = readKey(signer.key);
    BioPtr data(BIO_new_mem_buf(content.constData(), int(content.size())));
    if (!cert || !key || !data)
        return QByteArray();
    // CMS_BINARY signs the bytes as they are, without line ending translation, and with no
    // detached flag the content is carried inside the signature.
    CmsPtr cms(CMS_sign(cert.get(), key.get(), nullptr, data.get(), CMS_BINARY));
    unsigned char *der = nullptr;
    const int size = cms ? i2d_CMS_ContentInfo(cms.get(), &der) : -1;
    if (size <= 0)
        return QByteArray();
    const QByteArray out(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return out;
}

} // namespace signingfixture
