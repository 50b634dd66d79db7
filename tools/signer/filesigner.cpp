/*
 * Produces a signed copy of a file. It loads the key, the certificate and an optional chain
 * through OpenSSL, then streams the input into a detached binary CMS SignedData. It then copies
 * the input into a QSaveFile and appends the DER signature and the trailer that
 * platform::signatureTrailer builds from the signature's length. The input is read twice, once to
 * sign and once to copy, so the signature covers the copied bytes only while the file stays
 * unchanged between the two reads.
 */
#include "filesigner.h"

#include "platform/trust/trust.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// These deleters let unique_ptr release each OpenSSL object on every early return; the stack
// deleter also frees every certificate pushed onto it.
struct BioFree { void operator()(BIO *b) const { BIO_free_all(b); } };
struct CmsFree { void operator()(CMS_ContentInfo *c) const { CMS_ContentInfo_free(c); } };
struct X509Free { void operator()(X509 *x) const { X509_free(x); } };
struct KeyFree { void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); } };
struct CertStackFree { void operator()(STACK_OF(X509) *s) const { sk_X509_pop_free(s, X509_free); } };

using BioPtr = std::unique_ptr<BIO, BioFree>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertStackPtr = std::unique_ptr<STACK_OF(X509), CertStackFree>;

// Takes the earliest error in OpenSSL's queue and clears the rest, so a later message cannot pick
// up stale errors. It returns an empty string when the queue is empty, otherwise the text in
// parentheses, ready to append.
QString openSslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code)
        return QString();
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QStringLiteral(" (") + QString::fromLatin1(text) + QLatin1Char(')');
}

BioPtr openForReading(const QString &path)
{
    return BioPtr(BIO_new_file(QFile::encodeName(path).constData(), "rb"));
}

X509Ptr readCertificate(const QString &path)
{
    BioPtr bio = openForReading(path);
    if (!bio)
        return nullptr;
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (cert)
        return cert;
    // The PEM attempt left an error and moved the file position, so the error is cleared and the
    // file rewound before the DER reader starts at the first byte.
    ERR_clear_error();
    BIO_reset(bio.get());
    return X509Ptr(d2i_X509_bio(bio.get(), nullptr));
}

} // namespace

CFileSigner::CFileSigner(const QString &keyFile, const QString &certificateFile, const QString &chainFile)
    : m_keyFile(keyFile)
    , m_certificateFile(certificateFile)
    , m_chainFile(chainFile)
{
}

// Records the message with any queued OpenSSL error and returns false, so each check in Sign can
// end with a single return.
bool CFileSigner::fail(const QString &message)
{
    m_error = message + openSslError();
    return false;
}

bool CFileSigner::Sign(const QString &input, const QString &output)
{
    m_error.clear();
    const QString target = output.isEmpty() ? input : output;

    KeyPtr key;
    if (BioPtr bio = openForReading(m_keyFile))
        key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return fail(QStringLiteral("cannot read the private key %1").arg(m_keyFile));
    X509Ptr cert = readCertificate(m_certificateFile);
    if (!cert)
        return fail(QStringLiteral("cannot read the certificate %1").arg(m_certificateFile));
    // X509_check_private_key returns 1 only when the certificate's public key matches the key.
    if (X509_check_private_key(cert.get(), key.get()) != 1)
        return fail(QStringLiteral("the certificate %1 does not belong to the key %2").arg(m_certificateFile, m_keyFile));

    CertStackPtr chain(sk_X509_new_null());
    if (!m_chainFile.isEmpty()) {
        BioPtr bio = openForReading(m_chainFile);
        if (!bio)
            return fail(QStringLiteral("cannot read the chain %1").arg(m_chainFile));
        // Reading stops once no further certificate can be read. The end of the file leaves an
        // error in the queue, which is cleared so it does not tag later messages.
        while (X509 *extra = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
            sk_X509_push(chain.get(), extra);
        ERR_clear_error();
        if (sk_X509_num(chain.get()) == 0)
            return fail(QStringLiteral("no certificate in the chain %1").arg(m_chainFile));
    }

    // The content is streamed from the file: installers are large.
    BioPtr content = openForReading(input);
    if (!content)
        return fail(QStringLiteral("cannot read %1").arg(input));
    // CMS_DETACHED leaves the content out of the SignedData, and CMS_BINARY stops line-ending
    // translation, so the signature covers the file's exact bytes.
    CmsPtr cms(CMS_sign(cert.get(), key.get(), chain.get(), content.get(), CMS_BINARY | CMS_DETACHED));
    if (!cms)
        return fail(QStringLiteral("cannot sign %1").arg(input));
    unsigned char *der = nullptr;
    const int derSize = i2d_CMS_ContentInfo(cms.get(), &der);
    if (derSize <= 0)
        return fail(QStringLiteral("cannot encode the signature of %1").arg(input));
    const QByteArray block(reinterpret_cast<const char *>(der), derSize);
    OPENSSL_free(der);

    QFile source(input);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(input));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        // An empty chunk before atEnd() means a read error; cancelWriting discards the temporary
        // file, so the target is left as it was.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return fail(QStringLiteral("cannot copy %1 to %2").arg(input, target));
        }
    }
    const QByteArray trailer = platform::signatureTrailer(quint32(block.size()));
    if (out.write(block) != block.size() || out.write(trailer) != trailer.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    if (target != input)
        QFile::setPermissions(target, QFileInfo(input).permissions());
    return true;
}
