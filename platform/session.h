#pragma once

#include <QString>
#include <QStringList>

// The session service: the desktop session the program runs in, the user
// identities and the debugger output.
namespace platform {

class Session
{
public:
    virtual ~Session() = default;

    // OutputDebugStringW: the text as given, nothing appended.
    virtual void OutputDebugString(const QString &text) = 0;

    // The identity the calling thread acts as: the desktop user while the
    // thread impersonates it, otherwise the user the program runs as.
    // Chooses whose HKEY_CURRENT_USER the registry uses.
    virtual QString CurrentIdentity() = 0;
};

Session *session();
void setSession(Session *replacement);

// Collects the debugger output written through the session stand-in while
// it exists (tests). Captures may nest; each sees every text.
class DebugOutputCapture
{
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture &) = delete;
    DebugOutputCapture &operator=(const DebugOutputCapture &) = delete;

    // Every text in the order written.
    QStringList texts() const;
    // The output joined and split into lines (without the line feeds).
    QStringList lines() const;
    void clear();

private:
    friend void deliverDebugOutput(const QString &text);
    void append(const QString &text);
    struct Private;
    Private *d;
};

// Hands a debugger text to the active captures; used by the stand-in.
void deliverDebugOutput(const QString &text);

} // namespace platform
