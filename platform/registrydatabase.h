#pragma once

#include "registrynode.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform {

// The registry stand-in's storage: one SQLite database per system root,
// <root>/registry/registry.db, through Qt SQL's SQLite driver. Every hive
// ("HKLM", "HKCU-<user>") lives in it, and so do the Windows Installer
// stand-in's product records and rollback journal, which are registry keys:
// one SQL transaction can span hives, a failed write rolls back whole, and
// SQLite's locking keeps two processes from losing each other's writes.
//
//   registry_keys(hive, fold, path)    one row per key; path with '\'
//                                      between its parts, fold the same
//                                      case-folded (the lookup key)
//   registry_values(hive, fold, position, name, type, data, text)
//                                      the values of a key in the order
//                                      they were made; data as Windows
//                                      stores it, text a readable form
//                                      (strings, DWORDs) for people
//
// A root written by an older build keeps each hive as a JSON file
// (registry/HKLM.json, ...): they are imported once, in one transaction,
// and kept beside the database renamed to .json.bak. A database that is
// damaged (not a database, or its check fails) is kept as it is: every call
// answers ERROR_REGISTRY_CORRUPT until the file changes.
//
// Not thread-safe: the registry stand-in calls it under its own lock.
class RegistryDatabase
{
public:
    RegistryDatabase();
    ~RegistryDatabase();
    RegistryDatabase(const RegistryDatabase &) = delete;
    RegistryDatabase &operator=(const RegistryDatabase &) = delete;

    // Opens the database of the current system root when it is not open
    // (or the root changed). ERROR_SUCCESS or a Windows error. Without
    // create, a root that has no database yet (nor hive files to import)
    // is left as it is: absent() tells, and every hive reads as empty.
    long open(bool create);
    bool absent() const;
    // Counts the times a database was opened: cached hives are stale when
    // it moved.
    quint64 openCount() const;
    // Changes whenever another connection (another process) committed:
    // what was read before may be stale.
    long dataVersion(qint64 *version);
    // Reads one hive into root (emptied first).
    long loadHive(const QString &hive, RegistryNode *root);

    // A write transaction, taken at once (other writers wait for it).
    long begin();
    long commit();
    void rollback();
    // Writes the part of the hive that touch names, as root holds it now.
    long write(const QString &hive, RegistryNode &root, const RegistryTouch &touch);

    // The database file of the current root.
    static QString databasePath();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
