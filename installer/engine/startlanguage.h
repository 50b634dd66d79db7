#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTranslator>

// The language a run speaks from its start, before the window sets the
// run's own: what the run says before then (a system root that cannot be
// made or used, a folder of its layout, its lock file, the window's own
// words around them, an initialisation error) is in the language the
// command line names, where the run's kind lets the command line choose
// (CInstallationSettings::StartLanguage). The installer's catalogue for
// it is read from the payload (or, for a program without one, from the
// language folder beside it) into memory: nothing under the system root,
// which may be what cannot be used, is read for it.
//
// It gives way to the run's own language: once the run knows what it does
// (the controller reports the operation, or the installed language), the
// program withdraws it (Withdraw), and the window sets the language the
// run's kind calls for, or none.
class CStartLanguage : public QObject
{
public:
    explicit CStartLanguage(QObject *parent = nullptr);
    ~CStartLanguage() override;
    CStartLanguage(const CStartLanguage &) = delete;
    CStartLanguage &operator=(const CStartLanguage &) = delete;

    // Installs the catalogue of the language the arguments (program path
    // first) name, and the writing direction of that language. False, with
    // nothing installed, where they name none or the program carries no
    // catalogue for it.
    bool Apply(const QStringList &arguments);
    // The same with the catalogue read from the payload of programFile or
    // the folder beside it (see ReadCatalogue).
    bool Apply(const QStringList &arguments, const QString &programFile, const QString &programFolder);
    // Whether the catalogue is installed.
    bool IsApplied() const { return m_applied; }
    // Removes the catalogue; the writing direction is the window's to set.
    void Withdraw();

    // The catalogue "installer_2_5_<code>.qm" of the language, from the
    // payload of the program file, else from the Installer/Language/
    // folder beside it; empty when neither has it.
    static QByteArray ReadCatalogue(uint language, const QString &programFile, const QString &programFolder);

private:
    QTranslator m_translator;
    // The bytes the translator reads where they lie.
    QByteArray m_catalogue;
    bool m_applied = false;
};
