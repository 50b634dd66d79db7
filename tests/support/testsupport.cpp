#include "testsupport.h"

#include "platform/sysroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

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

QByteArray icfBytes(const QStringList &lines, bool withBom)
{
    return utf16le(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), withBom);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

bool runWixl(const QString &workFolder, const QString &wxsFile, const QStringList &defines, const QString &output,
             QString *error)
{
    const QString wixl = QStandardPaths::findExecutable(QStringLiteral("wixl"));
    if (wixl.isEmpty()) {
        *error = QStringLiteral("wixl not found");
        return false;
    }
    QStringList arguments;
    for (const QString &define : defines)
        arguments << QStringLiteral("-D") << define;
    arguments << QStringLiteral("-o") << output << wxsFile;
    QProcess process;
    process.setWorkingDirectory(workFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(wixl, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("wixl failed: %1").arg(QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

QStringList storedRegistryRows(const QString &systemRoot, const QString &hive)
{
    QStringList rows;
    const QString name = QStringLiteral("testsupport-registry-rows");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(systemRoot + QStringLiteral("/registry/registry.db"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery keys(db);
            keys.prepare(QStringLiteral("SELECT path FROM registry_keys WHERE hive = ? ORDER BY fold"));
            keys.addBindValue(hive);
            if (keys.exec()) {
                while (keys.next())
                    rows << keys.value(0).toString();
            }
            QSqlQuery values(db);
            values.prepare(QStringLiteral("SELECT k.path, v.name, v.text FROM registry_values v LEFT JOIN "
                                          "registry_keys k ON k.hive = v.hive AND k.fold = v.fold WHERE v.hive = ? "
                                          "ORDER BY v.fold, v.position"));
            values.addBindValue(hive);
            if (values.exec()) {
                while (values.next())
                    rows << QStringLiteral("%1: %2 = %3")
                                .arg(values.value(0).toString(), values.value(1).toString(),
                                     values.value(2).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace testsupport
