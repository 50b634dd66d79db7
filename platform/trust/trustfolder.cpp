#include "platform/trust/trustfolder.h"

#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/session/session.h"

#include <QByteArrayList>
#include <QFile>

#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace platform {
namespace {

// The most one file of the folder may hold: a PEM bundle of every authority
// a system trusts is a few hundred KiB, one certificate a few KiB.
constexpr qint64 kFileMaxBytes = 1024 * 1024;
// The most entries the folder may hold: a folder of anchors holds a few,
// a copy of a system's whole hashed folder of authorities a few hundred.
// A folder with more is not read at all (none of its certificates is
// trusted), so that what is trusted never depends on which of its entries
// a listing happened to give first.
constexpr int kMaxEntries = 512;

void trace(const QString &text)
{
    session()->OutputDebugString(QStringLiteral("Trust: ") + text + QLatin1Char('\n'));
}

// The names in the folder, by name, at most kMaxEntries of them; false
// when it cannot be read or holds more (tooMany set then).
bool entryNames(const QString &folder, QByteArrayList *names, bool *tooMany)
{
    *tooMany = false;
    const confined::HeldFile held = confined::openFolder(folder);
    const bool listed = held.isOpen() && confined::list(held.handle(), [names, tooMany](const QByteArray &name, mode_t) {
        if (names->size() == kMaxEntries) {
            *tooMany = true;
            return false;
        }
        names->append(name);
        return true;
    });
    std::sort(names->begin(), names->end());
    return listed && !*tooMany;
}

} // namespace

void addTrustFolderCertificates(X509_STORE *store)
{
    // The root's own folder: its plain files only, none reached through a
    // link, none read in a way that can wait, none beyond its bound.
    const QString folder = systemRootPath(QStringLiteral("trust"));
    QByteArrayList names;
    bool tooMany = false;
    if (!entryNames(folder, &names, &tooMany)) {
        if (tooMany)
            trace(QStringLiteral("the folder %1 holds more than %2 entries; none of its certificates is trusted")
                      .arg(folder)
                      .arg(kMaxEntries));
        return;
    }
    for (const QByteArray &name : std::as_const(names)) {
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(name);
        QByteArray bytes;
        if (!confined::readFile(path, &bytes, kFileMaxBytes)) {
            if (errno == EFBIG)
                trace(QStringLiteral("%1 is larger than the %2 MiB a certificate file holds; its certificates are "
                                     "not trusted")
                          .arg(path)
                          .arg(kFileMaxBytes / (1024 * 1024)));
            continue;
        }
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
