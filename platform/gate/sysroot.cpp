#include "platform/gate/sysroot.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>

namespace platform {
namespace {

QMutex g_rootMutex;
QString g_explicitRoot;
QString g_preparedRoot;
std::atomic<quint64> g_generation{1};

const char kDefaultSystemIni[] =
    "[version]\n"
    "major=6\n"
    "minor=1\n"
    "build=7601\n"
    "servicePack=1\n"
    "productType=1        ; 1 workstation, 2 domain controller, 3 server\n"
    "[system]\n"
    "architecture=amd64   ; amd64 or x86 (a 32-bit Windows)\n"
    "uiLanguage=2057\n"
    "administrator=true\n"
    "portableDevices=true ; the portable-devices COM check succeeds\n"
    "online=true          ; the Internet stand-in may connect\n";

QString resolveRoot()
{
    if (!g_explicitRoot.isEmpty())
        return g_explicitRoot;
    const QString fromEnv = qEnvironmentVariable("INSTALLER_SYSROOT");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QDir(fromEnv).absolutePath());
    return QDir::homePath() + QStringLiteral("/.local/share/installer-sysroot");
}

void prepareLayout(const QString &root)
{
    QDir dir;
    dir.mkpath(root + QStringLiteral("/drive/Program Files"));
    dir.mkpath(root + QStringLiteral("/drive/ProgramData"));
    dir.mkpath(root + QStringLiteral("/drive/Temp"));
    dir.mkpath(root + QStringLiteral("/registry"));
    dir.mkpath(root + QStringLiteral("/trust"));
    const QString ini = root + QStringLiteral("/system.ini");
    if (!QFile::exists(ini)) {
        QSaveFile file(ini);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(kDefaultSystemIni);
            file.commit();
        }
    }
}

} // namespace

QString systemRoot()
{
    QMutexLocker lock(&g_rootMutex);
    const QString root = resolveRoot();
    if (root != g_preparedRoot) {
        prepareLayout(root);
        g_preparedRoot = root;
    }
    return root;
}

QString systemRootPath(const QString &relativePath)
{
    return systemRoot() + QLatin1Char('/') + relativePath;
}

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// NUL, the other C0 controls and DEL: no name the stand-ins write holds one,
// and a NUL would end the name where the system reads it.
bool hasControlCharacter(const QString &path)
{
    return std::any_of(path.cbegin(), path.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

QString toDrivePath(const QString &localPath)
{
    if (localPath.isEmpty() || !QDir::isAbsolutePath(localPath) || localPath.contains(QLatin1Char('\\'))
        || hasControlCharacter(localPath))
        return QString();
    const QString drive = systemRootPath(QStringLiteral("drive"));
    const QString clean = QDir::cleanPath(localPath);
    QString rest;
    if (clean != drive) {
        if (!clean.startsWith(drive) || clean.at(drive.size()) != QLatin1Char('/'))
            return QString();
        rest = clean.mid(drive.size() + 1);
        rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (localPath.endsWith(QLatin1Char('/')))
            rest.append(QLatin1Char('\\'));
    }
    return QStringLiteral("C:\\") + rest;
}

bool hasDriveForm(const QString &path)
{
    return path.size() >= 3 && path.at(0).toUpper() == QLatin1Char('C') && path.at(1) == QLatin1Char(':')
        && isSeparator(path.at(2));
}

QString localDrivePath(const QString &path, QString *why)
{
    auto refused = [why](const QString &reason) {
        if (why)
            *why = reason;
        return QString();
    };
    if (hasControlCharacter(path))
        return refused(QStringLiteral("it holds a control character"));
    // An older build's absolute path is read only as the drive-letter path
    // its cleaned text gives: the same text is then checked and used.
    QString drivePath = path;
    if (QDir::isAbsolutePath(path) && !hasDriveForm(path)) {
        drivePath = toDrivePath(path);
        if (drivePath.isEmpty())
            return refused(QStringLiteral("it lies outside the system root's drive"));
    }
    if (!hasDriveForm(drivePath))
        return refused(QStringLiteral("it is not a path on the system root's drive"));
    // Component by component: ".." may go back up, but never above the drive.
    QStringList parts;
    qsizetype start = 3;
    for (qsizetype i = 3; i <= drivePath.size(); ++i) {
        if (i < drivePath.size() && !isSeparator(drivePath.at(i)))
            continue;
        const QString part = drivePath.mid(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (parts.isEmpty())
                return refused(QStringLiteral("it climbs out of the system root's drive"));
            parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    QString local = systemRootPath(QStringLiteral("drive"));
    if (!parts.isEmpty())
        local += QLatin1Char('/') + parts.join(QLatin1Char('/'));
    if (parts.isEmpty() || isSeparator(drivePath.back()))
        local.append(QLatin1Char('/'));
    return local;
}

void setSystemRoot(const QString &path)
{
    QMutexLocker lock(&g_rootMutex);
    g_explicitRoot = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
    g_preparedRoot.clear();
    ++g_generation;
}

quint64 systemRootGeneration()
{
    return g_generation.load();
}

} // namespace platform
