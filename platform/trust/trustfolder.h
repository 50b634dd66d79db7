#pragma once

#include <openssl/x509.h>

namespace platform {

// Adds every certificate of the system root's trust/ folder (PEM files with
// any number of certificates, or DER) to store: the one store of trusted
// certificates of the machine, for signatures and for https servers alike.
// A file larger than 1 MiB is not read (its certificates are not trusted),
// nor is a folder of more than 512 entries (none of it is trusted); the
// debug output says so.
void addTrustFolderCertificates(X509_STORE *store);

} // namespace platform
