/*
 * Checks the signature appended to a file, and reads subject names from the signer's certificate,
 * using OpenSSL. WinVerifyTrust reads the trailer, parses the DER SignedData before it and takes
 * the first signer's certificate. It then streams the content ahead of the block through a custom
 * BIO into CMS_verify, and finally builds the chain against the trust-folder store in verifyChain.
 * The unique_ptr deleters free each OpenSSL object on every return path. CertGetNameString parses
 * the DER kept in a CertificateContext again.
 */
#include "platform/trust/trust_linux.h"

#include "platform/trust/trustfolder.h"

#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstdint>

#include <unistd.h>
#include <memory>

namespace platform {
namespace {

// A signature block is a few kilobytes (signer info and a short chain); the
// limit only keeps a forged trailer from making us allocate without bound.
constexpr quint32 kMaxSignatureBlock = 4 * 1024 * 1024;

struct BioFree { void operator()(BIO *b) const { BIO_free_all(b); } };
struct CmsFree { void operator()(CMS_ContentInfo *c) const { CMS_ContentInfo_free(c); } };
struct X509Free { void operator()(X509 *x) const { X509_free(x); } };
struct StoreFree { void operator()(X509_STORE *s) const { X509_STORE_free(s); } };
struct StoreCtxFree { void operator()(X509_STORE_CTX *c) const { X509_STORE_CTX_free(c); } };
// pop_free releases every certificate reference as well as the stack, matching what CMS_get1_certs
// hands out.
struct CertStackFree { void operator()(STACK_OF(X509) *s) const { sk_X509_pop_free(s, X509_free); } };

using BioPtr = std::unique_ptr<BIO, BioFree>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using StorePtr = std::unique_ptr<X509_STORE, StoreFree>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, StoreCtxFree>;
using CertStackPtr = std::unique_ptr<STACK_OF(X509), CertStackFree>;

// A read-only BIO over the first bytes of an open file, so that the content
// before the signature block is digested as a stream (installers are large).
struct LimitedSource
{
    // Not owned; it points at the QFile of the WinVerifyTrust call that set it up.
    QFile *file = nullptr;
    // Bytes still allowed before the signature block starts.
    qint64 remaining = 0;
    // Set on a short or failed read, so that the caller reports a file error instead of a bad
    // digest.
    bool failed = false;
};

int limitedRead(BIO *bio, char *out, int size)
{
    auto *source = static_cast<LimitedSource *>(BIO_get_data(bio));
    // With no retry flag, a 0 return reads as the end of the data rather than "try again".
    BIO_clear_retry_flags(bio);
    // Example: with 1000 bytes left and a request for 4096, this reads 1000, and the next call
    // answers 0 (end).
    if (!source || source->remaining <= 0 || size <= 0)
        return 0;
    const qint64 got = source->file->read(out, qMin<qint64>(size, source->remaining));
    if (got <= 0) {
        // The file is shorter than it was a moment ago, or unreadable.
        source->failed = true;
        return -1;
    }
    source->remaining -= got;
    return int(got);
}

long limitedCtrl(BIO *bio, int cmd, long, void *)
{
    auto *source = static_cast<LimitedSource *>(BIO_get_data(bio));
    switch (cmd) {
    case BIO_CTRL_EOF:
        // End of data is reported once the limit is used up, not at the real end of the file.
        return (!source || source->remaining <= 0) ? 1 : 0;
    case BIO_CTRL_FLUSH:
        return 1;
    default:
        return 0;
    }
}

int limitedCreate(BIO *bio)
{
    // The data pointer is attached after BIO_new with BIO_set_data.
    BIO_set_init(bio, 1);
    return 1;
}

const BIO_METHOD *limitedMethod()
{
    // Made once on first use and shared by every BIO of this kind; m stays null if BIO_meth_new
    // fails.
    static BIO_METHOD *method = [] {
        BIO_METHOD *m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "limited file");
        if (m) {
            BIO_meth_set_read(m, limitedRead);
            BIO_meth_set_ctrl(m, limitedCtrl);
            BIO_meth_set_create(m, limitedCreate);
        }
        return m;
    }();
    return method;
}

X509Ptr certificateFromDer(const QByteArray &der)
{
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    // A malformed DER gives null, which CertGetNameString turns into an empty name.
    return X509Ptr(d2i_X509(nullptr, &p, long(der.size())));
}

// Every certificate of the trust folder.
StorePtr trustedStore()
{
    // A new store for each check, so certificates added to the folder count on the next call.
    StorePtr store(X509_STORE_new());
    if (!store)
        return store;
    addTrustFolderCertificates(store.get());
    // Any certificate placed in the folder is an anchor, not only roots.
    X509_VERIFY_PARAM_set_flags(X509_STORE_get0_param(store.get()), X509_V_FLAG_PARTIAL_CHAIN);
    return store;
}

HRESULT statusForChainError(int error)
{
    switch (error) {
    // Any error not listed, such as an issuer missing from the trust folder, answers
    // CERT_E_CHAINING.
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return CERT_E_UNTRUSTEDROOT;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return CERT_E_EXPIRED;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return TRUST_E_CERT_SIGNATURE;
    case X509_V_ERR_INVALID_PURPOSE:
        return CERT_E_WRONG_USAGE;
    default:
        return CERT_E_CHAINING;
    }
}

// Windows accepts a signer without usage extensions; one that lists them
// must allow signatures and code signing.
bool allowsCodeSigning(X509 *cert)
{
    const uint32_t keyUsage = X509_get_key_usage(cert);
    // UINT32_MAX means the certificate has no key usage extension; only a present one is checked
    // for digital signature.
    if (keyUsage != UINT32_MAX && !(keyUsage & KU_DIGITAL_SIGNATURE))
        return false;
    if (!(X509_get_extension_flags(cert) & EXFLAG_XKUSAGE))
        return true;
    // With extended usages listed, code signing or "any extended usage" must be among them.
    return (X509_get_extended_key_usage(cert) & (XKU_CODE_SIGN | XKU_ANYEKU)) != 0;
}

HRESULT verifyChain(X509 *signerCert, STACK_OF(X509) *untrusted)
{
    StorePtr store = trustedStore();
    StoreCtxPtr ctx(X509_STORE_CTX_new());
    if (!store || !ctx || !X509_STORE_CTX_init(ctx.get(), store.get(), signerCert, untrusted))
        return TRUST_E_FAIL;
    // The error is read before the queue is cleared. The context's error code stays after
    // ERR_clear_error, which only empties the thread's error queue.
    const int ok = X509_verify_cert(ctx.get());
    const int error = X509_STORE_CTX_get_error(ctx.get());
    ERR_clear_error();
    if (ok != 1)
        return statusForChainError(error);
    // Usage is checked only after the chain passes, so an untrusted signer reports the chain error
    // even when its usage is also wrong.
    return allowsCodeSigning(signerCert) ? HRESULT(0) : CERT_E_WRONG_USAGE;
}

QString nameEntry(X509_NAME *name, int nid)
{
    // Only the first entry of that kind is used; -1 starts the search at the beginning.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return QString();
    ASN1_STRING *data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char *utf8 = nullptr;
    // Converts any ASN.1 string type to UTF-8; a negative length means it could not.
    const int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0)
        return QString();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

} // namespace

HRESULT LinuxTrust::WinVerifyTrust(const QString &filePath, CertificateContext *signer)
{
    // Cleared first so every early return leaves a null context.
    if (signer)
        *signer = CertificateContext();

    // Only a plain file is read, opened without waiting on a fifo (and,
    // under the root, without following a link at its name).
    const confined::HeldFile held = confined::openPlain(filePath);
    QFile file;
    if (!held.isOpen() || !confined::openOnDescriptor(file, held.handle(), QIODevice::ReadOnly))
        return CRYPT_E_FILE_ERROR;
    const qint64 size = file.size();
    // A file shorter than the 16-byte trailer cannot hold a signature.
    if (size < kSignatureTrailerSize)
        return TRUST_E_NOSIGNATURE;
    if (!file.seek(size - kSignatureTrailerSize))
        return CRYPT_E_FILE_ERROR;
    const QByteArray trailer = file.read(kSignatureTrailerSize);
    if (trailer.size() != kSignatureTrailerSize)
        return CRYPT_E_FILE_ERROR;
    if (!trailer.startsWith(QByteArray(kSignatureMagic, kSignatureMagicSize)))
        return TRUST_E_NOSIGNATURE;
    const quint32 blockSize = qFromLittleEndian<quint32>(trailer.constData() + kSignatureMagicSize);
    // Example: a 10000-byte file with blockSize 3000 gives contentSize 10000 - 16 - 3000 = 6984. A
    // zero size, or one larger than the bytes before the trailer, is no signature.
    if (blockSize == 0 || blockSize > kMaxSignatureBlock || blockSize > size - kSignatureTrailerSize)
        return TRUST_E_NOSIGNATURE;
    const qint64 contentSize = size - kSignatureTrailerSize - blockSize;

    if (!file.seek(contentSize))
        return CRYPT_E_FILE_ERROR;
    const QByteArray block = file.read(blockSize);
    // blockSize is at most 4 MiB here, so it fits in an int.
    if (block.size() != int(blockSize))
        return CRYPT_E_FILE_ERROR;

    // Only a detached SignedData counts: an embedded one would sign its own
    // copy of some content instead of the bytes of this file.
    const auto *p = reinterpret_cast<const unsigned char *>(block.constData());
    CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, long(block.size())));
    // The DER must use the whole block: trailing bytes, another content type or embedded content
    // all count as no signature.
    if (!cms || p != reinterpret_cast<const unsigned char *>(block.constData()) + block.size()
        || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || CMS_is_detached(cms.get()) != 1) {
        ERR_clear_error();
        return TRUST_E_NOSIGNATURE;
    }
    STACK_OF(CMS_SignerInfo) *signerInfos = CMS_get0_SignerInfos(cms.get());
    if (!signerInfos || sk_CMS_SignerInfo_num(signerInfos) < 1)
        return TRUST_E_NOSIGNATURE;

    // The certificate reported and checked is the one that the signer
    // identifier names and whose key the signature check uses, not merely
    // some certificate carried in the block.
    CMS_set1_signers_certs(cms.get(), nullptr, 0);
    // Drops any error left by matching signers to the carried certificates; a signer that matched
    // none leaves signerCert null below.
    ERR_clear_error();
    X509 *signerCert = nullptr;
    // Only the first signer's certificate is taken for reporting and for the chain check.
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signerInfos, 0), nullptr, &signerCert, nullptr, nullptr);
    if (!signerCert)
        return TRUST_E_NO_SIGNER_CERT;
    // Filled in before the digest and chain checks, so callers also get the certificate with
    // TRUST_E_BAD_DIGEST or a chain error.
    if (signer) {
        unsigned char *der = nullptr;
        const int length = i2d_X509(signerCert, &der);
        if (length > 0)
            signer->encoded = QByteArray(reinterpret_cast<const char *>(der), length);
        OPENSSL_free(der);
    }

    // Back to the start, so that the content is digested from its first byte up to contentSize.
    if (!file.seek(0))
        return CRYPT_E_FILE_ERROR;
    LimitedSource source{&file, contentSize, false};
    BioPtr content(BIO_new(limitedMethod()));
    if (!content)
        return TRUST_E_FAIL;
    // source lives on this stack frame and is used only while content exists within this call.
    BIO_set_data(content.get(), &source);
    // CMS_BINARY digests the bytes unchanged, without newline translation.
    // CMS_NO_SIGNER_CERT_VERIFY leaves the chain to verifyChain, with its own store and usage
    // rules.
    const int verified = CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr,
                                    CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY);
    ERR_clear_error();
    // Checked before the result, so a file that shrank while being read reports CRYPT_E_FILE_ERROR
    // rather than TRUST_E_BAD_DIGEST.
    if (source.failed)
        return CRYPT_E_FILE_ERROR;
    if (verified != 1)
        return TRUST_E_BAD_DIGEST;

    // The block's own certificates serve only as untrusted intermediates; the anchors come from
    // the trust folder.
    CertStackPtr carried(CMS_get1_certs(cms.get()));
    return verifyChain(signerCert, carried.get());
}

QString LinuxTrust::CertGetNameString(const CertificateContext &certificate, quint32 type)
{
    // Errors from a failed parse are cleared so none are left queued for later OpenSSL calls.
    X509Ptr cert = certificateFromDer(certificate.encoded);
    ERR_clear_error();
    if (!cert)
        return QString();
    X509_NAME *subject = X509_get_subject_name(cert.get());
    switch (type) {
    case CERT_NAME_EMAIL_TYPE:
        return nameEntry(subject, NID_pkcs9_emailAddress);
    case CERT_NAME_SIMPLE_DISPLAY_TYPE:
    case CERT_NAME_FRIENDLY_DISPLAY_TYPE:
        // Tried in this order, and the first non-empty entry wins. Example: a subject with only O
        // and an email address gives the O entry.
        for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
            const QString text = nameEntry(subject, nid);
            if (!text.isEmpty())
                return text;
        }
        return QString();
    default:
        // Any other name type gives an empty name.
        return QString();
    }
}

} // namespace platform
