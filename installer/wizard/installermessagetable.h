#pragma once

#include <QList>
#include <QString>

// The tables that turn Windows Installer's messages into the window's
// message boxes and the boxes' answers back into Windows' answers: the
// installer's own message texts (ids 25000 to 25017), the button set of
// each message type with its default button, and the answer of each button
// and of a box closed without one. Plain functions of their arguments; no
// window is involved.
class CInstallerMessageTable
{
public:
    // Windows dialog answers.
    enum answer_t {
        IdOk = 1,
        IdCancel = 2,
        IdAbort = 3,
        IdRetry = 4,
        IdIgnore = 5,
        IdYes = 6,
        IdNo = 7,
        IdClose = 8,
        IdHelp = 9,
        IdContinue = 11,
    };

    // The text a message of id shows: recordText as it came for id -1 and
    // for a message of the package's own, the installer's own template,
    // translated in the window's context and filled from the record, for
    // ids 25000 to 25017.
    static QString messageText(int id, const QString &recordText);
    // Fills "[2]", "[3]", ... of textTemplate with the record's fields (each
    // written as its number, a colon, a blank and its value; a value runs to
    // the next field's key and keeps its trailing blank). A field the record
    // lacks leaves its placeholder.
    static QString fillRecordFields(const QString &textTemplate, const QString &recordText);

    // The standard buttons (QMessageBox::StandardButton) of a Windows
    // message-box type (its low four bits), in Windows' order; none for a
    // set the box does not know.
    static QList<int> buttonSet(uint type);
    // The same as a mask.
    static int buttonsForMessageType(uint type);
    // The button Return presses: the one the type's MB_DEFBUTTONn bits
    // name, the first of the set without bits or when the set is shorter.
    static int defaultButtonForMessageType(uint type);
    // The answer of a box closed without a button (its close button,
    // Escape, closed from outside): Cancel where the set has it, else the
    // set's negative answer (No, Abort); OK for the set that has only OK.
    static int closedBoxAnswer(uint type);
    // Windows' answer for the button that closed the box (0: none).
    static int windowsAnswer(int button, uint type);
    // The picture of the box that shows a message (a CMarlMessageBox icon
    // kind, which also makes an error or a warning an alert for a screen
    // reader): the one the type's MB_ICON bits ask for, else that of the
    // message's kind (the top byte of its type: an error or a warning),
    // else the information picture.
    static int iconKind(uint kind, uint type);
};
