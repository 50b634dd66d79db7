#include "rootrefusals.h"

#include "platform/system/refusaltext.h"

#include <QCoreApplication>

namespace {

// A piece of a refusal in the run's language, as its catalogue gives it.
QString translated(const char *source, const char *comment)
{
    return QCoreApplication::translate("CRootRefusals", source, comment);
}

} // namespace

QString CRootRefusals::Text(const platform::EntryCause &cause)
{
    return platform::causeText(cause, &translated);
}
