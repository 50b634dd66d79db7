/*
 * Holds the process-wide System service and expands %NAME% references in text against the process
 * environment. system() and setSystem() both go through one ProcessWide object that has
 * LinuxSystem as its second type. ExpandEnvironmentStrings scans left to right, copying literal
 * text and replacing each known reference.
 */
#include "platform/system/system.h"

#include "platform/system/system_linux.h"
#include "platform/processwide.h"

#include <QProcessEnvironment>

namespace platform {
namespace {
ProcessWide<System, LinuxSystem> g_service;
}

System *system() { return g_service.get(); }
void setSystem(System *replacement) { g_service.replace(replacement); }

QString ExpandEnvironmentStrings(const QString &text)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QStringList names = environment.keys();
    QString result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), pos);
        // Example: in "a%HOME%b", open is 1 and closing is 6, so the name is "HOME". Without a
        // second '%', the rest of the text is copied unchanged.
        const qsizetype closing = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        if (open < 0 || closing < 0) {
            result += text.mid(pos);
            break;
        }
        result += text.mid(pos, open - pos);
        const QString name = text.mid(open + 1, closing - open - 1);
        QString found;
        bool known = false;
        // An empty name, as in "%%", is never known.
        if (!name.isEmpty() && environment.contains(name)) {
            found = environment.value(name);
            known = true;
        } else if (!name.isEmpty()) {
            for (const QString &candidate : names) {
                if (candidate.compare(name, Qt::CaseInsensitive) == 0) {
                    found = environment.value(candidate);
                    known = true;
                    break;
                }
            }
        }
        if (known) {
            result += found;
            pos = closing + 1;
        } else {
            // Keep the "%" and look for a reference starting at the next one.
            result += text.mid(open, closing - open);
            // Example: in "%X%HOME%" with X unknown, "%X" is copied and the '%' at closing then
            // opens %HOME%.
            pos = closing;
        }
    }
    return result;
}

} // namespace platform
