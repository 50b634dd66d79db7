/*
 * Command-line front end with two modes: with --new-certificate it makes a key and a self-signed
 * certificate, otherwise it signs one file with CFileSigner. Both modes need --key and --cert.
 * Missing options, or anything but exactly one file when signing, print the help text and exit
 * with 2. A failed operation prints its error and exits with 1, and success exits with 0.
 */
#include "certificatemaker.h"
#include "filesigner.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// signer --key <key.pem> --cert <cert.pem> [--chain <certs.pem>] [--output <file>] <file>
// signer --new-certificate <common name> --key <key.pem> --cert <cert.pem>
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("signer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Appends a CMS signature over the whole file, in the form the installer's trust check reads."));
    parser.addHelpOption();
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("PEM private key of the signer."),
                                       QStringLiteral("file"));
    const QCommandLineOption certOption(QStringLiteral("cert"),
                                        QStringLiteral("The signer's certificate (PEM or DER)."),
                                        QStringLiteral("file"));
    const QCommandLineOption chainOption(QStringLiteral("chain"),
                                         QStringLiteral("Further PEM certificates to carry in the signature."),
                                         QStringLiteral("file"));
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          QStringLiteral("Where to write the signed file (default: in place)."),
                                          QStringLiteral("file"));
    const QCommandLineOption newCertificateOption(
        QStringLiteral("new-certificate"),
        QStringLiteral("Make a new key and a self-signed code-signing certificate for the name instead of signing."),
        QStringLiteral("common name"));
    parser.addOptions({keyOption, certOption, chainOption, outputOption, newCertificateOption});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The file to sign."));
    // process() itself handles --help and reports unknown options, exiting before the checks
    // below.
    parser.process(app);

    // The certificate mode is checked first, so it wins over signing and any positional file is
    // ignored.
    if (parser.isSet(newCertificateOption)) {
        if (!parser.isSet(keyOption) || !parser.isSet(certOption)) {
            std::fputs(qPrintable(parser.helpText()), stderr);
            return 2;
        }
        QString error;
        // 3650 days gives a validity of ten 365-day years.
        if (!MakeSigningCertificate(parser.value(newCertificateOption), 3650, parser.value(keyOption),
                                    parser.value(certOption), &error)) {
            std::fprintf(stderr, "signer: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    const QStringList files = parser.positionalArguments();
    if (files.size() != 1 || !parser.isSet(keyOption) || !parser.isSet(certOption)) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    // An unset --chain or --output gives an empty string, which means no extra certificates or
    // signing in place.
    CFileSigner signer(parser.value(keyOption), parser.value(certOption), parser.value(chainOption));
    if (!signer.Sign(files.first(), parser.value(outputOption))) {
        std::fprintf(stderr, "signer: %s\n", qPrintable(signer.error()));
        return 1;
    }
    return 0;
}
