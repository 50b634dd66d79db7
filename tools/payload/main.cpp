// makepayload: appends the payload marker and a 7z archive of a folder to a
// built program, making an installer that carries its payload.

#include "payloadwriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Reads program, folder and output as positional arguments plus an optional --store, and passes
// them to WritePayloadProgram. Exits with 2 on a wrong argument count, 1 on a write failure and 0
// on success.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes <output> as <program> followed by the payload marker and a 7z archive of <folder>."));
    parser.addHelpOption();
    const QCommandLineOption store(QStringLiteral("store"),
                                   QStringLiteral("Store the files without compression."));
    parser.addOption(store);
    parser.addPositionalArgument(QStringLiteral("program"), QStringLiteral("The built program."));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The payload folder."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The installer to write."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // showHelp prints the usage and ends the process with code 2, so nothing below runs with the
    // wrong count.
    if (args.size() != 3)
        parser.showHelp(2);

    QString error;
    // --store writes the files uncompressed; otherwise they are LZMA-compressed.
    const auto compression = parser.isSet(store) ? CPayloadWriter::Compression::Copy
                                                 : CPayloadWriter::Compression::Lzma;
    // On failure the writer leaves its reason in error, which is printed.
    if (!WritePayloadProgram(args.at(0), args.at(1), args.at(2), compression, &error)) {
        std::fprintf(stderr, "makepayload: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
