/*
 * Turns Windows Installer's external user-interface callbacks into calls on the package handler
 * worker passed as context. Errors and warnings go to the user, and action and progress messages
 * feed the worker's progress tracker. The return value carries a cancel back to the installer.
 * ParseUserMessage splits a "1: ID<number>" message into its number and the remaining text.
 */
#include "msiexternalui.h"

#include "installationpackagehandler_p.h"

#include "platform/msi/windowsinstaller.h"

void CMsiExternalUI::ParseUserMessage(const QString &message, int &id, QString &text)
{
    const QString trimmed = message.trimmed();
    const QLatin1String prefix("1: ID");
    if (!trimmed.startsWith(prefix)) {
        id = -1;
        text = trimmed;
        return;
    }
    qsizetype end = prefix.size();
    // Only ASCII digits are consumed, since QChar::isDigit also accepts digits from other scripts.
    while (end < trimmed.size() && trimmed.at(end).isDigit() && trimmed.at(end).unicode() < 0x80)
        ++end;
    bool ok = false;
    const int number = trimmed.mid(prefix.size(), end - prefix.size()).toInt(&ok);
    // For example, "1: ID42 Disk full" gives id 42 and text " Disk full" with its leading space
    // kept, while "1: IDx" reads no digits and gives id 0 and text "x".
    id = ok ? number : 0;
    text = trimmed.mid(end);
}

int CMsiExternalUI::Handler(void *context, quint32 messageType, const QString &message)
{
    using namespace platform;
    auto *worker = static_cast<CPackageHandlerWorker *>(context);
    if (!worker)
        return 0;
    switch (messageType & INSTALLMESSAGE_TYPEMASK) {
    case INSTALLMESSAGE_ERROR:
    case INSTALLMESSAGE_WARNING:
        return worker->AskUser(messageType, message);
    case INSTALLMESSAGE_FILESINUSE:
    case INSTALLMESSAGE_RMFILESINUSE:
        // Files in use are answered with ignore so the installation goes on, and a reboot is
        // requested instead.
        emit worker->rebootRequested();
        return IDIGNORE;
    case INSTALLMESSAGE_ACTIONSTART:
        worker->Progress().ActionStart();
        return 0;
    case INSTALLMESSAGE_PROGRESS:
        // A message that cannot be read is answered all the same, so that
        // a cancel still reaches Windows Installer.
        worker->Progress().ProgressMessage(message);
        return worker->IsCancelled() ? IDCANCEL : IDOK;
    case INSTALLMESSAGE_INITIALIZE:
        worker->Progress().Reset();
        return 0;
    case INSTALLMESSAGE_TERMINATE:
        // The cancel flag is cleared at the end of each installer session, so it does not carry
        // into the next.
        worker->ResetCancel();
        worker->Progress().Reset();
        return 0;
    default:
        return 0;
    }
}
