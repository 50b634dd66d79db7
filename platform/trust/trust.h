#pragma once

#include <QByteArray>
#include <QString>

// The trust service: WinVerifyTrust with the generic verification action
// and the signer-name calls on the certificate it hands out.
//
// Signed files on this system carry their signature at the end:
//
//     <content> <signature block> <trailer>
//
// The signature block is a detached CMS (PKCS#7) SignedData in DER form over
// every byte of <content>. The trailer is kSignatureTrailerSize bytes: the
// twelve bytes of kSignatureMagic followed by the size of the signature block
// as an unsigned 32-bit little-endian number. tools/signer writes this form.
namespace platform {

using HRESULT = qint32;

// Answers of WinVerifyTrust, as the real call gives them.
constexpr HRESULT TRUST_E_PROVIDER_UNKNOWN = HRESULT(0x800B0001u);
constexpr HRESULT TRUST_E_SUBJECT_FORM_UNKNOWN = HRESULT(0x800B0003u);
constexpr HRESULT TRUST_E_NOSIGNATURE = HRESULT(0x800B0100u);
constexpr HRESULT CERT_E_EXPIRED = HRESULT(0x800B0101u);
constexpr HRESULT CERT_E_UNTRUSTEDROOT = HRESULT(0x800B0109u);
constexpr HRESULT CERT_E_CHAINING = HRESULT(0x800B010Au);
constexpr HRESULT TRUST_E_FAIL = HRESULT(0x800B010Bu);
constexpr HRESULT CERT_E_WRONG_USAGE = HRESULT(0x800B0110u);
constexpr HRESULT TRUST_E_NO_SIGNER_CERT = HRESULT(0x80096002u);
constexpr HRESULT TRUST_E_CERT_SIGNATURE = HRESULT(0x80096004u);
constexpr HRESULT TRUST_E_BAD_DIGEST = HRESULT(0x80096010u);
constexpr HRESULT CRYPT_E_FILE_ERROR = HRESULT(0x80092003u);

// Name types of CertGetNameStringW.
enum : quint32 {
    CERT_NAME_EMAIL_TYPE = 1,
    CERT_NAME_SIMPLE_DISPLAY_TYPE = 4,
    CERT_NAME_FRIENDLY_DISPLAY_TYPE = 5,
};

constexpr char kSignatureMagic[] = "CMSSIGNATURE"; // twelve bytes, no terminator written
constexpr int kSignatureMagicSize = 12;
constexpr int kSignatureTrailerSize = kSignatureMagicSize + 4;

// The trailer that follows a signature block of blockSize bytes.
QByteArray signatureTrailer(quint32 blockSize);

// The signer's certificate as the helper calls hand it out (a duplicated
// certificate context): its DER encoding. Owned by whoever holds the value.
struct CertificateContext
{
    QByteArray encoded;
    bool isNull() const { return encoded.isEmpty(); }
};

class Trust
{
public:
    virtual ~Trust() = default;

    // WinVerifyTrust with WINTRUST_ACTION_GENERIC_VERIFY_V2 on a file, no
    // user interface, no revocation checks. 0 when the file ends with a
    // signature over all of its content that verifies and whose signer chains
    // to a trusted certificate; otherwise one of the status codes above
    // (TRUST_E_NOSIGNATURE for a file without a usable signature block,
    // TRUST_E_BAD_DIGEST when the content or the signature was changed,
    // CERT_E_UNTRUSTEDROOT / CERT_E_CHAINING when the signer is not trusted,
    // CRYPT_E_FILE_ERROR when the file cannot be read).
    // signer (optional) receives the first signer's certificate whenever the
    // block names one whose signature was checked (also for answers other
    // than 0, as the provider data does), else a null context.
    virtual HRESULT WinVerifyTrust(const QString &filePath, CertificateContext *signer) = 0;

    // CertGetNameStringW on the certificate's subject; empty when the
    // certificate does not parse or carries no such name.
    virtual QString CertGetNameString(const CertificateContext &certificate, quint32 type) = 0;
};

// The process-wide trust service. setTrust replaces it (tests); nullptr
// puts the stand-in back.
Trust *trust();
void setTrust(Trust *replacement);

} // namespace platform
