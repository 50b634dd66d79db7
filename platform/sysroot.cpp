#include "sysroot.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>

namespace platform {
namespace {

QMutex g_rootMutex;
QString g_explicitRoot;
QString g_preparedRoot;
// Starts at 1, so a cache whose generation starts at 0, as LinuxSession's does, sees a mismatch
// and rebuilds on first use.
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
    // Precedence runs from the path given to setSystemRoot, to the environment variable made
    // absolute, to the folder under the home directory.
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
    // An existing system.ini is never overwritten, so edits to it survive. If the open fails, no
    // file is written, and it is not retried until the root changes.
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
    // Comparing with the last prepared root catches both a setSystemRoot call and a changed
    // environment variable.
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
