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
// It gives way to the run's own language: once the window installs or
// removes a catalogue of its own (it sets the run's language, or none),
// this one is removed, so that the run then speaks as the window chose.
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
    // Whether the catalogue is installed (until the window's own language).
    bool IsApplied() const { return m_applied; }

    // The catalogue "installer_2_5_<code>.qm" of the language, from the
    // payload of the program file, else from the Installer/Language/
    // folder beside it; empty when neither has it.
    static QByteArray ReadCatalogue(uint language, const QString &programFile, const QString &programFolder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Withdraw();

    QTranslator m_translator;
    // The bytes the translator reads where they lie.
    QByteArray m_catalogue;
    bool m_applied = false;
    // Set while this object itself changes the application's translators.
    bool m_changing = false;
};
