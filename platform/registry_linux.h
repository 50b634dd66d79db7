#pragma once

#include "registry.h"

#include <QHash>
#include <QMutex>

#include <memory>
#include <vector>

namespace platform {

// Registry stand-in. Each hive is one JSON file under <root>/registry/:
// HKLM.json, and HKCU-<user>.json for every user identity (the calling
// thread's identity, see Session). Every change re-reads the file under a
// lock file and replaces it atomically, so two processes never lose a write.
class LinuxRegistry final : public Registry
{
public:
    LinuxRegistry();
    ~LinuxRegistry() override;

    long RegCreateKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result,
                        bool *created = nullptr) override;
    long RegOpenKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result) override;
    long RegCloseKey(RegKey key) override;
    long RegQueryValueEx(RegKey key, const QString &valueName, quint32 *type, QByteArray *data) override;
    long RegSetValueEx(RegKey key, const QString &valueName, quint32 type, const QByteArray &data) override;
    long RegDeleteValue(RegKey key, const QString &valueName) override;
    long RegDeleteKey(RegKey key, const QString &subKey) override;
    long RegDeleteTree(RegKey key, const QString &subKey) override;
    long RegEnumKeyEx(RegKey key, quint32 index, QString *name) override;
    long RegEnumValue(RegKey key, quint32 index, QString *name, quint32 *type = nullptr,
                      QByteArray *data = nullptr) override;

    struct Node;
    struct Hive;

private:
    struct OpenKey
    {
        QString hiveFile;
        QStringList path;
        quint32 access = 0;
        bool machine = false;
    };

    // Resolves a handle plus a relative path; false for an unknown handle.
    bool resolve(RegKey key, const QString &subKey, OpenKey *out, long *error);
    Hive &hive(const QString &file);
    // Reads the hive file when it changed; false when it cannot be read.
    bool refresh(Hive &h);
    bool save(Hive &h);
    template<typename Change>
    long modify(const QString &hiveFile, Change change);

    QMutex m_mutex;
    QHash<RegKey, OpenKey> m_open;
    RegKey m_nextHandle = 0x1000;
    std::vector<std::unique_ptr<Hive>> m_hives;
};

} // namespace platform
