#pragma once

#include <QString>

// Makes a new private key and a self-signed code-signing certificate for
// it, as a maker's demo signer: the certificate goes into a system root's
// trust/ folder, the key signs the files the demo serves. The key file is
// readable by its owner only.
bool MakeSigningCertificate(const QString &commonName, int validDays, const QString &keyFile,
                            const QString &certificateFile, QString *error);
