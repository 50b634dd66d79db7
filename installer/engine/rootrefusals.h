#pragma once

#include "platform/gate/sysroot.h"

#include <QCoreApplication>
#include <QString>

// The installer's words for what keeps a run from using the system root:
// the root that cannot be made or used, its lock file, its system.ini and
// the folders of its layout (program files, common application data, the
// temporary folder). The platform answers the cause (the entry at fault,
// what stands there, the error, the rights needed); the words are made
// here, in the run's language, in the form every refusal takes: "<path>
// <what is wrong>; <what to do>." The system's own error texts (strerror)
// stay as the system gives them.
class CRootRefusals
{
    Q_DECLARE_TR_FUNCTIONS(CRootRefusals)
public:
    // The cause in words; empty for none.
    static QString Text(const platform::EntryCause &cause);

private:
    static QString Bare(const platform::EntryCause &cause);
    static QString Rights(const platform::EntryCause &cause);
    static QString FolderRemedy(const platform::EntryCause &cause);
    static QString EntryKind(int mode);
    static QString Refusal(const QString &path, const QString &wrong, const QString &remedy);
};
