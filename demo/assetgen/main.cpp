// demoassets: turns the demo suite's readable sources into the forms the
// payload carries.
//
//   demoassets utf16 <input> <output>
//       UTF-8 text in, UTF-16LE out with a byte-order mark and CR LF line
//       ends (the form of the configuration files and teaser texts).
//   demoassets teaser <name> <output.png> [--rtl]
//       draws one teaser picture; --rtl gives its right-to-left form.

#include "teaserart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "demoassets: %s\n", qPrintable(message));
    return 1;
}

bool makeParentFolder(const QString &path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

int toUtf16(const QString &input, const QString &output)
{
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(input));
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(in.readAll());
    if (decoder.hasError())
        return fail(QStringLiteral("%1 is not UTF-8").arg(input));
    // A source saved with a byte-order mark must not get a second one.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(text);
    if (!makeParentFolder(output))
        return fail(QStringLiteral("cannot make the folder of %1").arg(output));
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}

int drawTeaser(const QString &name, const QString &output, bool rightToLeft)
{
    QImage image;
    if (!teaserart::paint(name, rightToLeft, &image))
        return fail(QStringLiteral("unknown teaser picture %1 (known: %2)")
                        .arg(name, teaserart::names().join(QStringLiteral(", "))));
    if (!makeParentFolder(output))
        return fail(QStringLiteral("cannot make the folder of %1").arg(output));
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: demoassets utf16 <input> <output>\n"
                         "       demoassets teaser <name> <output.png> [--rtl]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // The pictures hold no text, so painting them needs no GUI application.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("utf16"))
        return toUtf16(args.at(1), args.at(2));
    if ((args.size() == 3 || args.size() == 4) && args.at(0) == QLatin1String("teaser")) {
        const bool rightToLeft = args.size() == 4 && args.at(3) == QLatin1String("--rtl");
        if (args.size() == 4 && !rightToLeft)
            return usage();
        return drawTeaser(args.at(1), args.at(2), rightToLeft);
    }
    return usage();
}
