/*
 * Maps Windows Installer messages to the content of a message box and maps the box's result back.
 * messageText takes the installer's own template for ids 25000 to 25017 and fills it from the
 * record with fillRecordFields; any other id keeps the record text. buttonSet reads the type's low
 * four bits into standard buttons, and the mask and default-button functions build on it.
 * windowsAnswer and closedBoxAnswer turn the pressed button, or none, into a Windows answer, and
 * iconKind picks the picture. Each function depends only on its arguments.
 */
#include "installermessagetable.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

#include <iterator>

namespace {

using Table = CInstallerMessageTable;

// The low four bits of a Windows Installer message type: the button set.
constexpr uint ButtonSetMask = 0xF;
// The index of the set whose Ignore button windowsAnswer answers as Continue.
constexpr uint ButtonSetRetryIgnoreCancel = 6;
// MB_ICONERROR to MB_ICONINFORMATION: the picture a message asks for.
constexpr uint IconMask = 0xF0;
// The kinds of a message (the top byte of its type) that have a picture of
// their own.
constexpr uint KindError = 0x01000000;
// iconKind compares the kind as a whole, so only exactly 0x01000000 or 0x02000000 selects these
// pictures; a value with any other bits set gets the information picture.
constexpr uint KindWarning = 0x02000000;
// The message box's pictures (CMarlMessageBox::IconKind).
constexpr int PictureQuestion = 1;
constexpr int PictureWarning = 2;
constexpr int PictureCritical = 3;
constexpr int PictureInformation = 4;
// MB_DEFBUTTON1 to MB_DEFBUTTON4: which button of the set is the default.
constexpr uint DefaultButtonMask = 0xF00;
// Example: MB_DEFBUTTON2 is 0x100, which this shift turns into index 1, the second button of the
// set.
constexpr uint DefaultButtonShift = 8;

// Ids of the installer's own Windows Installer messages.
constexpr int FirstOwnMessage = 25000;
// The bounds are inclusive; OwnMessages holds one entry per id, 18 in all, indexed by the id minus
// 25000.
constexpr int LastOwnMessage = 25017;

struct OwnMessage
{
    const char *text;
    const char *comment;
};

// The entries must stay in id order, because entry i is the message of id 25000 + i. The third
// macro argument is the translator comment that messageText passes to translate().
const OwnMessage OwnMessages[LastOwnMessage - FirstOwnMessage + 1] = {
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "You do not have sufficient privileges to complete this installation for all users of the "
                        "computer. Log on as an administrator and then retry this installation.",
                        ""),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "The existing version of [2] on the PC cannot be updated using this update package. "
                        "Installation cannot continue.",
                        "[2] = Name of the product"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow", "Given path is not valid. Please choose another path.", ""),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "The selected language is different from the language used when [2] was originally "
                        "installed. Select the same language that was used in the first installation or start the "
                        "installation from Control Panel => Add/Remove Programs.",
                        "[2] = Name of the product"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "The language in this update installation is different from the language used in the "
                        "original installation. Installation cannot continue.",
                        ""),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "[2] installation requires that [3] [4] or later is installed before you can continue.",
                        "[2] = Name of the product"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "[2] requires Internet Explorer version 6.0. Update your Internet Explorer version and then "
                        "restart the [2] installation.",
                        "[2] = Name of the product"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "This operating system is not supported. Installation will not continue. Please refer to the "
                        "user's guide for supported operating systems.",
                        ""),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "This version of [2] is already installed on this PC. Installation cancelled.",
                        "[2] = Name of the product"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "Installation found [2] on this computer. Because [3] and [2] cannot function flawlessly in "
                        "the same computer, installation was cancelled. To use [3] in this computer, first uninstall "
                        "[2].",
                        "[2] = Name of the product blocking the installation, [3] = Name of the product being "
                        "installed"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "The version of [2] already installed on this computer is newer than the one you are trying "
                        "to install. Installation will not continue.",
                        "[2] = Name of the product"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "Another version of [2] has been detected. Please remove it before continuing.",
                        "[2] = Name of the product"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow", "Installation was unable to uninstall the previous version of [2].",
                        "[2] = Name of the product"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "Hardware installation wizard is open. You must close (cancel) the wizard before continuing. "
                        "Click OK after closing the wizard, or click Cancel to cancel this installation.",
                        ""),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "The USB cable requires at least Service Pack 3 for Windows 2000 or Service Pack 1 for "
                        "Windows XP. You must update the Windows Service Pack or the USB cable connection will not "
                        "work. Newest Microsoft Service Pack can be downloaded from Microsoft web page.",
                        ""),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "The installation has detected a [2] phone connected to your PC via cable. Please disconnect "
                        "the cable from your PC before continuing.",
                        "[2] = Name of the product"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "This version of [2] cannot be used with the currently installed version of [3]. Update or "
                        "uninstall [3] before trying to install [2] again.",
                        "[2] = Name of the product being installed, [3] = Name of the product blocking the "
                        "installation"),
    QT_TRANSLATE_NOOP3("CInstallerMainWindow",
                        "[2] requires [3] in order to function properly. Are you sure you want to continue "
                        "uninstalling [3]?",
                        "[2] = Name of the product, [3] = Name of the product required to be installed"),
};

// The buttons of each Windows message-box type (the low four bits), in
// Windows' own order (the order the default-button bits count in); 0 ends
// a set. Type 6 is Cancel, Try Again, Continue.
const int ButtonSets[][3] = {
    {QMessageBox::Ok, 0, 0},
    {QMessageBox::Ok, QMessageBox::Cancel, 0},
    {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
    {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
    {QMessageBox::Yes, QMessageBox::No, 0},
    {QMessageBox::Retry, QMessageBox::Cancel, 0},
    {QMessageBox::Cancel, QMessageBox::Retry, QMessageBox::Ignore},
};
// Keeps the table's last row at index 6, so the Continue rule in windowsAnswer and the range check
// in buttonSet stay in step with the table.
static_assert(std::size(ButtonSets) == ButtonSetRetryIgnoreCancel + 1);

// Windows' answer for each button a box may show.
struct ButtonAnswer
{
    int button;
    int answer;
};
const ButtonAnswer ButtonAnswers[] = {
    {QMessageBox::Ok, Table::IdOk},       {QMessageBox::Cancel, Table::IdCancel}, {QMessageBox::Abort, Table::IdAbort},
    {QMessageBox::Retry, Table::IdRetry}, {QMessageBox::Ignore, Table::IdIgnore}, {QMessageBox::Yes, Table::IdYes},
    {QMessageBox::No, Table::IdNo},       {QMessageBox::Close, Table::IdClose},   {QMessageBox::Help, Table::IdHelp},
};

} // namespace

QString CInstallerMessageTable::messageText(int id, const QString &recordText)
{
    // Example: id 25001 selects entry 1, the update-package message, and its [2] is filled from
    // the record's field 2.
    if (id >= FirstOwnMessage && id <= LastOwnMessage) {
        const OwnMessage &message = OwnMessages[id - FirstOwnMessage];
        const QString translated = QCoreApplication::translate("CInstallerMainWindow", message.text, message.comment);
        return fillRecordFields(translated, recordText);
    }
    // Id -1, or a message of the package's own: its text as Windows
    // Installer gave it.
    return recordText;
}

QString CInstallerMessageTable::fillRecordFields(const QString &textTemplate, const QString &recordText)
{
    QStringList values;
    // Fields are read from 2 upwards, and the loop stops at the first number the record lacks, so
    // with only fields 2 and 4 just [2] is filled. Example: "1: 25001 2: Suite " gives one value,
    // "Suite ", which runs to the end of the text because no "3: " follows.
    for (int n = 2;; ++n) {
        const QString key = QStringLiteral("%1: ").arg(n);
        const qsizetype start = recordText.indexOf(key);
        if (start < 0)
            break;
        const qsizetype valueStart = start + key.size();
        const qsizetype next = recordText.indexOf(QStringLiteral("%1: ").arg(n + 1));
        values << (next < 0 ? recordText.mid(valueStart) : recordText.mid(valueStart, next - valueStart));
    }
    QString filled = textTemplate;
    // Replacing from the highest number down means a value put in for a lower placeholder is not
    // scanned again for the higher placeholders, which are already replaced.
    for (qsizetype i = values.size() - 1; i >= 0; --i)
        filled.replace(QStringLiteral("[%1]").arg(i + 2), values.at(i));
    return filled;
}

QList<int> CInstallerMessageTable::buttonSet(uint type)
{
    const uint set = type & ButtonSetMask;
    QList<int> buttons;
    // Sets 7 to 15 have no row, so they give an empty list here, and a mask of 0 and a default of
    // 0 in the functions built on this one.
    if (set >= std::size(ButtonSets))
        return buttons;
    for (const int button : ButtonSets[set]) {
        // Zero pads the shorter rows and is skipped, so the OK-only set gives a list of one
        // button.
        if (button != 0)
            buttons << button;
    }
    return buttons;
}

int CInstallerMessageTable::buttonsForMessageType(uint type)
{
    int buttons = 0;
    // Example: type 0x24 has set 4, which gives Yes | No.
    for (const int button : buttonSet(type))
        buttons |= button;
    return buttons;
}

int CInstallerMessageTable::defaultButtonForMessageType(uint type)
{
    const QList<int> set = buttonSet(type);
    const int index = int((type & DefaultButtonMask) >> DefaultButtonShift);
    // Example: type 0x103 has set 3 (Yes, No, Cancel) and index 1, so No is the default. Type
    // 0x301 asks for index 3 of OK, Cancel and falls back to OK. An unknown set falls back to 0.
    return set.value(index, set.value(0, 0));
}

int CInstallerMessageTable::closedBoxAnswer(uint type)
{
    const int buttons = buttonsForMessageType(type);
    // Cancel is checked first, so Yes, No, Cancel answers IdCancel. Yes, No gives IdNo, and Abort,
    // Retry, Ignore gives IdAbort.
    if (buttons & QMessageBox::Cancel)
        return IdCancel;
    if (buttons & QMessageBox::No)
        return IdNo;
    if (buttons & QMessageBox::Abort)
        return IdAbort;
    if (buttons == QMessageBox::Ok)
        return IdOk;
    // Reached only when the set is unknown and the mask is 0, since each known set matches one of
    // the checks above.
    return IdCancel;
}

int CInstallerMessageTable::windowsAnswer(int button, uint type)
{
    // 0 is what the dialog's exec() returns on rejection, so a box closed without a button gets
    // the type's closed-box answer.
    if (button == 0)
        return closedBoxAnswer(type);
    // Ignore stands for Continue in the set Cancel, Try Again, Continue.
    if (button == QMessageBox::Ignore && (type & ButtonSetMask) == ButtonSetRetryIgnoreCancel)
        return IdContinue;
    for (const ButtonAnswer &entry : ButtonAnswers) {
        if (entry.button == button)
            return entry.answer;
    }
    // A button the table lacks, such as Save or Apply, answers IdOk.
    return IdOk;
}


int CInstallerMessageTable::iconKind(uint kind, uint type)
{
    // The icon bits win over the kind: a warning-kind message whose type carries 0x10 shows the
    // critical picture.
    switch (type & IconMask) {
    case 0x10:
        return PictureCritical;
    case 0x20:
        return PictureQuestion;
    case 0x30:
        return PictureWarning;
    case 0x40:
        return PictureInformation;
    default:
        break;
    }
    if (kind == KindError)
        return PictureCritical;
    if (kind == KindWarning)
        return PictureWarning;
    // Used for any other kind, including 0, when the icon bits are 0 or above 0x40.
    return PictureInformation;
}
