#pragma once

#include <QSet>
#include <QString>

// Records and enumerations shared by the configuration model and its users.

// The pages and dialogs a run may show, from the SILENT command-line key.
// Without the key every letter flag is set and silent is clear.
struct installerSilentMode_t
{
    bool silent = false; // "1": no user interface at all
    bool G = true;       // language page
    bool E = true;       // error messages
    bool W = true;       // welcome page
    bool L = true;       // licence page
    bool R = true;
    bool M = true;
    bool P = true;       // progress page
    bool F = true;       // completion page
    bool I = true;
    bool T = true;
    bool C = true;       // copy-files dialog
};

// The platform a package or custom action is made for.
enum platform_t {
    PLATFORM_UNKNOWN = 0,
    PLATFORM_32 = 1,
    PLATFORM_64 = 2,
};

// Windows versions as the configuration names them.
enum targetOs_t {
    TARGET_OS_OTHER = 0,
    TARGET_OS_WIN2000 = 1,
    TARGET_OS_WINXP = 2,
    TARGET_OS_WINVISTA = 3,
    TARGET_OS_WIN7 = 4,
};

// One custom-action program run before or after the packages.
struct customActionInfo_t
{
    QString affectedPackage;        // AFFECTEDPKG
    QString affectedProductCode;    // filled when the actions are fitted to the system
    QString executionPhases;        // EXECUTE
    QString fileName;               // FILENAME
    QString commandLine;            // COMMANDLINE
    QString acceptedReturnValues;   // ACCEPTEDRETURNVALUES
    QString ignoreReturnValue;      // IGNORERETURNVALUE
    QString errorId;                // ERRORID
    QString folder;                 // set by the controller when it plans the step
    platform_t platform = PLATFORM_UNKNOWN;
    QSet<int> targetOSs;            // targetOs_t values
    int estimatedDuration = 0;      // seconds
    bool ignoreInRebootCase = false;
    QString componentProductCode;
    QString componentCode;
};
