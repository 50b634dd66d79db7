#pragma once

#include <openssl/x509.h>

namespace platform {

// Adds every certificate of the system root's trust/ folder (PEM files with
// any number of certificates, or DER) to store: the one store of trusted
// certificates of the machine, for signatures and for https servers alike.
void addTrustFolderCertificates(X509_STORE *store);

} // namespace platform
