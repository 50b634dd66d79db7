#include "testsupport.h"

#include "platform/sysroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

TempSystemRoot::TempSystemRoot()
{
    platform::setSystemRoot(m_dir.path());
    platform::systemRoot(); // lays out the folders and system.ini
}

TempSystemRoot::~TempSystemRoot()
{
    platform::setSystemRoot(QString());
}

void TempSystemRoot::writeSystemIni(const QByteArray &contents) const
{
    writeFile(filePath(QStringLiteral("system.ini")), contents);
}

QByteArray utf16le(const QString &text, bool withBom)
{
    QByteArray out;
    if (withBom) {
        out.append(char(0xFF));
        out.append(char(0xFE));
    }
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace testsupport
