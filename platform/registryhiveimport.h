#pragma once

#include "registrynode.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {

// The hive files that builds before the registry database wrote: one JSON
// file per hive in the registry folder, HKLM.json and HKCU-<user>.json,
// each {"name", "values": [...], "keys": [...]} with values as
// {"name", "type", "text" | "dword" | "hex"}. The database imports them once,
// in the transaction that makes its tables; the files stay where they are
// until that transaction committed and are then kept beside the database
// as .json.bak.
class RegistryHiveImport
{
public:
    struct Hive
    {
        QString name; // "HKLM", "HKCU-<user>"
        std::unique_ptr<RegistryNode> root;
    };

    explicit RegistryHiveImport(const QString &folder);

    // Whether the folder holds hive files to import.
    static bool pending(const QString &folder);

    // Reads every hive file: ERROR_SUCCESS, or ERROR_REGISTRY_CORRUPT when
    // one cannot be read or is damaged (nothing is imported then). An empty
    // file holds no keys.
    long read();
    const std::vector<Hive> &hives() const { return m_hives; }
    // What read() found wrong, for the trace.
    QString problem() const { return m_problem; }

    // After the import committed: each hive file in the folder is kept as
    // .json.bak (or .json.bak2, ... when that exists), the older build's
    // lock files go. Answers what could not be renamed.
    QStringList keepAside();

private:
    QString m_folder;
    std::vector<Hive> m_hives;
    QString m_problem;
};

} // namespace platform
