#pragma once

#include "platform/registry/registrynode.h"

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

    // Whether the folder holds hive files to import (none when it does not
    // exist): ERROR_SUCCESS with found set, or the error that keeps the
    // folder from being read (registryFileError), problem() saying why.
    long scan(bool *found);

    // Reads every hive file: ERROR_SUCCESS, or the error that keeps one from
    // being read, and nothing is imported then: ERROR_REGISTRY_CORRUPT for
    // a file that is no hive (an empty one included, and one larger than an
    // older build ever wrote, which is not read), the file's own error
    // (registryFileError) when the folder or the file cannot be read.
    long read();
    const std::vector<Hive> &hives() const { return m_hives; }
    // What read() found wrong, for the trace.
    QString problem() const { return m_problem; }

    // After the import committed: each hive file in the folder is kept as
    // .json.bak (or .json.bak2, ... when that exists), the older build's
    // lock files go. Answers what could not be renamed.
    QStringList keepAside();

private:
    // The hive files of the folder; the error, with m_problem, when it
    // cannot be listed.
    long listHiveFiles(QStringList *files);

    QString m_folder;
    std::vector<Hive> m_hives;
    QString m_problem;
};

// The Windows error for the errno of a failed stat, open or read of the
// registry's files and folder: ERROR_ACCESS_DENIED (5) for EACCES, EPERM,
// EROFS and EISDIR (a folder where a file belongs, as Windows answers when
// such a folder is opened), ERROR_DISK_FULL (112) for ENOSPC and EDQUOT,
// ERROR_REGISTRY_IO_FAILED (1016) for every other cause (a file where the
// folder belongs, ENOTDIR, among them).
long registryFileError(int error);

} // namespace platform
