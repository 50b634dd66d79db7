#pragma once

#include "platform/gate/sysroot.h"

#include <QString>

// The installer's words for what keeps a run from using the system root:
// the root that cannot be made or used, its lock file, its system.ini and
// the folders of its layout (program files, common application data, the
// temporary folder). The platform answers the cause (the entry at fault,
// what stands there, the error, the rights needed) and composes the
// sentence, in the form every refusal takes: "<path> <what is wrong>;
// <what to do>."; each piece of it is in the run's language here, from the
// catalogue's context "CRootRefusals". The system's own error texts
// (strerror) stay as the system gives them.
class CRootRefusals
{
public:
    // The cause in words; empty for none.
    static QString Text(const platform::EntryCause &cause);
    // A refusal the installer words itself, in the same form: wrong and
    // remedy in the run's language already.
    static QString Refusal(const QString &path, const QString &wrong, const QString &remedy);
    // What becomes of the folder at path once what stands in its place is
    // removed; and "remove it" with that.
    static QString FolderRemedy(const QString &path);
    static QString FolderRemoval(const QString &path);
};
