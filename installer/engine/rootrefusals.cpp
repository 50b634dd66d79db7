/*
 * Every refusal is worded by the platform's functions, which take the translator below, so each
 * piece they produce comes from the run's catalogue under the context "CRootRefusals".
 */
#include "rootrefusals.h"

#include "platform/system/refusaltext.h"

#include <QCoreApplication>

namespace {

// A piece of a refusal in the run's language, as its catalogue gives it.
QString translated(const char *source, const char *comment)
{
    // Where no installed catalogue has the source text, Qt returns it unchanged.
    return QCoreApplication::translate("CRootRefusals", source, comment);
}

} // namespace

QString CRootRefusals::Text(const platform::EntryCause &cause)
{
    return platform::causeText(cause, &translated);
}

QString CRootRefusals::Refusal(const QString &path, const QString &wrong, const QString &remedy)
{
    return platform::refusalText(path, wrong, remedy, &translated);
}

QString CRootRefusals::FolderRemedy(const QString &path)
{
    return platform::folderRemedy(path, &translated);
}

QString CRootRefusals::FolderRemoval(const QString &path)
{
    return platform::folderRemoval(path, &translated);
}
