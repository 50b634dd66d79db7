#pragma once

#include "platform/session/session.h"
#include "platform/trust/trust.h"

#include <QMap>
#include <QObject>
#include <QString>

// Language codes and names, processes at the desktop user's level,
// signatures. Token and process results are HRESULTs: 0 for success, a
// Windows error e as 0x80070000 | e.
class CInstallerUtils : public QObject
{
    Q_OBJECT
public:
    CInstallerUtils();
    ~CInstallerUtils() override;

    // The signer's display name in the maker's code-signing certificates.
    static QString ManufacturerSignerName();

    // The file-name code of a Windows language identifier ("eng", "ger",
    // "chi-sc"), empty for an identifier outside the table.
    virtual QString GetLanguageCode(quint32 languageId) const;
    // Whether the language is written from right to left (Arabic, Hebrew).
    static bool IsRightToLeftLanguage(quint32 languageId);
    // The language's English name through the translation catalogue
    // (context "CInstallerUtils"); "English (UK)" outside the table.
    virtual QString GetLanguageName(qint32 languageId) const;

    // The licence text's file name: prefix, language code and format, where
    // an empty format means ".htm" and a format without a leading "." gets
    // one. Both the unpack list and the licence page take the name from
    // here. Empty (with a trace line) when the result would not be one plain
    // path component.
    static QString GetEulaFileName(const QString &prefix, const QString &languageCode, const QString &format);

    // The integrity level of a process; high (0x3000) whenever it cannot be
    // read. 0x80070057 without an output.
    static platform::HRESULT GetProcessIL(quint32 processId, quint32 *level);
    static platform::HRESULT SetPrivilege(platform::HANDLE token, const QString &name, quint32 attributes);
    // Removes the privileges a medium-level process does not hold; answers
    // the result of the first removal.
    static platform::HRESULT ReducePrivilegesForMediumIL(platform::HANDLE token);

    // Makes the calling thread act as the desktop shell's user (so that the
    // per-user registry writes that follow reach that user) when the
    // installer runs elevated and the shell does not. True also when no
    // impersonation was needed or possible; false when the impersonation
    // call itself failed (before Vista: when no shell token was found).
    virtual bool ImpersonateExplorerUser();
    virtual bool RevertImpersonation();

    // 1 when the file's signature verifies against the trusted certificates,
    // 0 when no trust provider answered, 2 otherwise. verified (optional)
    // is set only for 1. signer (optional) receives the signer's certificate
    // whenever the signature named one (also for a failed verification).
    // The stand-in for WinVerifyTrust has no user interface, so the window
    // and user-interface arguments of the Windows form are left out.
    virtual int VerifyFileSignature(const QString &path, bool *verified, platform::CertificateContext *signer);
    // A verified signature whose signer's display name is the maker's,
    // without regard to case.
    virtual bool IsSignedByManufacturer(const QString &path);

    // Starts a program at the desktop user's (medium) level when the
    // installer runs elevated and the shell at medium; otherwise an ordinary
    // start. info receives the process; the caller owns its handles. The
    // program starts in currentDirectory (empty: the installer's current
    // folder); the installer's own current folder is never changed.
    static platform::HRESULT CreateProcessWithExplorerIL(const QString &exe, const QString &cmdLine,
                                                         platform::ProcessInformation *info,
                                                         const QString &currentDirectory = QString());

private:
    QMap<quint32, QString> m_languageCodes;
};
