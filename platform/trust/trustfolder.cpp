#include "platform/trust/trustfolder.h"

#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"

#include <openssl/err.h>
#include <openssl/pem.h>

namespace platform {

void addTrustFolderCertificates(X509_STORE *store)
{
    // The root's own folder: its plain files only, none reached through a
    // link, none read in a way that can wait.
    const QString folder = systemRootPath(QStringLiteral("trust"));
    QList<confined::Entry> entries;
    if (!confined::list(folder, &entries))
        return;
    for (const confined::Entry &entry : std::as_const(entries)) {
        QByteArray bytes;
        if (!entry.isFile() || !confined::readFile(folder + QLatin1Char('/') + entry.name, &bytes))
            continue;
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
