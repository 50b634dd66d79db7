#pragma once

#include "installerwizardpage.h"

#include <QString>

#include <functional>

class QLabel;
class QTextBrowser;
class QUrl;

// Page 3 of an install: the licence agreement in the run's language, read
// from the unpacked payload, with a link that saves it as a UTF-8 text file.
// The frame labels Next "I accept" here. For Arabic and Hebrew the text is
// loaded only once the page is visible, with Next disabled until then.
class CLicensePage : public CInstallerWizardPage
{
    Q_OBJECT
public:
    // Asks for the file to save the licence to; answers an empty name when
    // the user cancels.
    using FileChooser = std::function<QString(const QString &defaultFile, const QString &filter)>;

    // folder ends with a separator; prefix and format name the licence file
    // (prefix + language code + "." + format).
    CLicensePage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip, const QString &folder,
                 const QString &prefix, const QString &format);
    ~CLicensePage() override;

    // The licence file for a language code: empty when the configured parts
    // do not make one file name.
    QString eulaFilePath(const QString &languageCode);
    QString loadedPath() const { return m_loadedPath; }
    QString loadedLanguage() const { return m_loadedLanguage; }
    QTextBrowser *browser() const { return m_browser; }
    QLabel *saveLabel() const { return m_saveLabel; }

    // Replaces the save dialog (tests).
    void setFileChooser(FileChooser chooser);

    void retranslate() override;
    void pageShown() override;

public slots:
    void initializePage() override;
    void cleanupPage() override;
    void setVisible(bool visible) override;
    void loadEulaFile();
    void linkClicked(const QUrl &url);
    void onSaveAsTextFile();

private:
    Q_DISABLE_COPY(CLicensePage)
    static bool loadsLate(const QString &languageCode);
    QString languageCode() const;
    void load(const QString &path);

    QLabel *m_introLabel = nullptr;
    QTextBrowser *m_browser = nullptr;
    QLabel *m_saveLabel = nullptr;
    QString m_eulaFolder;
    QString m_eulaPrefix;
    QString m_eulaFormat;
    QString m_loadedPath;
    QString m_loadedLanguage;
    FileChooser m_fileChooser;
};
