#include "platform/trust/trustfolder.h"

#include "platform/gate/sysroot.h"

#include <QDir>
#include <QFile>

#include <openssl/err.h>
#include <openssl/pem.h>

namespace platform {

void addTrustFolderCertificates(X509_STORE *store)
{
    const QDir dir(systemRootPath(QStringLiteral("trust")));
    const QStringList files = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const bool pem = bytes.contains("-----BEGIN");
        BIO *bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
        while (bio) {
            X509 *cert = pem ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : d2i_X509_bio(bio, nullptr);
            if (!cert)
                break;
            X509_STORE_add_cert(store, cert);
            X509_free(cert);
        }
        BIO_free(bio);
    }
    ERR_clear_error(); // the end of a file leaves a "no start line" or a decoding error
}

} // namespace platform
