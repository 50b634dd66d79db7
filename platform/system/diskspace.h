#pragma once

#include <QtGlobal>

class QString;

// The disk's write limit: writes that can be made to fail as on a full
// disk, so that tests reach every "disk full" path without root and without
// filling a real file system. "[disk] writeLimit=N" in the system root's
// system.ini (or setDiskWriteLimit) lets one process write N bytes; after
// that every further write fails with ENOSPC. The bytes the file gate
// writes are charged here (this file sets itself as the gate's write
// charge, confined::setWriteCharge, in every program it is part of; see
// there for what it leaves out: the package log and the session log,
// written through their descriptors), and so are writes the gate does not
// make itself: the registry's database and the cabinet library's
// extraction. Without a limit nothing is counted.
namespace platform {

// Charges bytes about to be written; false with errno set to ENOSPC once
// the limit would be passed (the bytes are not charged then).
bool chargeDiskWrite(qint64 bytes);

// The process's own limit in bytes, over system.ini's; a negative value
// goes back to system.ini's. Resets what was written so far.
void setDiskWriteLimit(qint64 bytes);
// The bytes charged since the limit was last set, while one is in force.
qint64 diskBytesWritten();

// The Windows error for the errno of a failed write or create: 112 (the
// disk is full) for ENOSPC and EDQUOT, 5 for EACCES, EPERM and EROFS,
// otherwise 29 (a write fault).
long writeErrorFromErrno(int error);

// "Error writing to file" texts name the system error: "System error 112.
// There is not enough space on the disk." for a full disk, empty for the
// other errors (their own message says enough).
QString systemErrorSuffix(long windowsError);

} // namespace platform
