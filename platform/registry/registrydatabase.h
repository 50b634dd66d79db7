#pragma once

#include "platform/registry/registrynode.h"

#include <QString>

#include <functional>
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
// (registry/HKLM.json, ...): they are imported once, when the database is
// made (RegistryHiveImport), and kept beside it renamed to .json.bak once it
// is in place. A new database is made under a name of its own and put in
// place whole, so that what stands at registry.db is always the database:
// only "no such file" there (in a folder that can be read) is a root
// without one. A file that is not a database (an empty one included) or
// whose check fails is damaged and kept as it is: every call answers
// ERROR_REGISTRY_CORRUPT until the file changes. A database or folder that
// cannot be read answers its own error (registryFileError): 5 when access
// is denied (a folder in the database's place included), 1016 for other
// causes (a file in the folder's place). SQLite writes the database, its
// log, its shared-memory index and its journal in place: one of them with
// another name (a hard link), or anything but a plain file at the name of
// the log, the index or the journal (also where no database is there yet,
// for a new one would meet it), answers 5 before anything is opened or
// written, and the file layer refuses such a file when SQLite opens it
// (registryfilelayer.h). The database keeps a write-ahead log; one that
// cannot (another journal mode) is not used and answers
// ERROR_REGISTRY_IO_FAILED.
//
// Errors: ERROR_DISK_FULL (112) when the disk has no room, ERROR_ACCESS_DENIED
// (5) when the file or its folder cannot be opened or written,
// ERROR_REGISTRY_CORRUPT (1015), ERROR_BUSY (170) when another process's
// write transaction did not end in time (30 s; 2 s on the thread of a
// graphical application's event loop, which must not stand still that
// long), ERROR_REGISTRY_IO_FAILED (1016) for other failures.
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
    // is left as it is: absent() tells, and every hive reads as empty. With
    // create, such a root gets its database.
    long open(bool create);
    bool absent() const;
    // Why the last open failed, in words for a person that name the file
    // and what stands there; empty after a success.
    QString problem() const;
    // Counts the times a database was opened: cached hives are stale when
    // it moved.
    quint64 openCount() const;
    // Changes whenever another connection (another process) committed:
    // what was read before may be stale.
    long dataVersion(qint64 *version);
    // Reads one hive into root (emptied first, and empty after a failure),
    // its keys and values in one read transaction.
    long loadHive(const QString &hive, RegistryNode *root);
    // Tests: runs in loadHive between reading the keys and the values, where
    // another process's commit must not tear the hive apart. An empty
    // function removes it.
    static void setBetweenReadsHook(std::function<void()> hook);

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
