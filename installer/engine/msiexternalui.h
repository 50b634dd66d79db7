#pragma once

#include <QString>

// The external user-interface handler that the package handler registers
// with Windows Installer. Windows Installer calls it on the worker thread
// that made the call; the context is the handler's worker.
class CMsiExternalUI
{
public:
    // Errors and warnings go to the window and wait for its answer;
    // files-in-use messages are ignored (and ask for a restart); progress
    // and action starts feed the progress model, and the answer to every
    // progress message carries a cancel request back.
    static int Handler(void *context, quint32 messageType, const QString &message);

    // Splits an error or warning text: a leading "1: ID" followed by digits
    // gives the id (0 without digits) and the text after the digits;
    // otherwise the id is -1 and the text is the whole trimmed message.
    static void ParseUserMessage(const QString &message, int &id, QString &text);
};
