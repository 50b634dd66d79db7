#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class CMarlRadioButton;
class QLabel;

class CInstallerUtils;
class CInstallerWizard;
class QBoxLayout;
class QLayout;
class QVBoxLayout;

// Base of every page of the installer's wizard. Besides its contents a page
// tells the wizard frame what to show while it is current: the header title,
// the step-bar phase it belongs to and whether the step bar shows, whether
// it is passed over, its default button, and its own texts, enabled states
// and visibility of the frame's buttons. The frame calls the hooks below
// when it enters and leaves the page.
//
// Button ids are CMarlWizardButtons::WizardButton values.
class CInstallerWizardPage : public QWidget
{
    Q_OBJECT
public:
    // The page has no parent until the frame registers it (setPage).
    CInstallerWizardPage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip);
    ~CInstallerWizardPage() override;

    // Shown in the frame's header while the page is current; on the current
    // page the header changes at once.
    void setTitle(const QString &title);
    QString title() const;
    // Stored only; on the current page the frame applies the page again.
    void setSubTitle(const QString &subTitle);
    QString subTitle() const;

    // Entries of the page's button maps. They take effect the next time the
    // frame applies the page (updateWizardButtons, or entering the page).
    void setButtonText(int button, const QString &text);
    void setButtonEnabled(int button, bool enabled);
    // Only false entries act: they hide the button and keep its space.
    void setButtonVisible(int button, bool visible);

    // The page's button row, filled by the frame when it enters the page.
    void setButtonList(const QList<int> &buttons);
    QList<int> buttonList() const;

    // The button the frame makes default and focuses, and that Return
    // presses; -1 for none (Return is then swallowed).
    void setDefaultButton(int button);
    int defaultButton() const;
    bool isSkipped() const;
    int stepIndex() const { return m_stepIndex; }
    bool showsSteps() const { return m_showSteps; }

    // Applies the page's button settings to the frame at once.
    void updateWizardButtons();

    virtual void refreshButtonStates();
    // Run by the frame instead of showing a page that is passed over.
    virtual void pageSkipped();
    // Run by the frame after the page became current and was applied.
    virtual void pageShown();
    // Every page translates its own texts on a language change.
    virtual void retranslate() = 0;
    // Items a page adds in front of the button row that the frame builds.
    virtual void buttonLayout(QList<int> &items);
    virtual void layoutDirectionChanged(Qt::LayoutDirection direction);

    // Whether the frame has this page current.
    bool isCurrentPage() const;

signals:
    void enableWizardButton(int button, bool enable);

public slots:
    virtual void wuResult(bool updateFound);
    virtual void wuProgress(int percent);
    virtual void wuFinished(int status);
    virtual void wuEstimatedTimeLeft(int hours, int minutes, int seconds);
    // Run by the frame before the page becomes visible.
    virtual void initializePage();
    // Run by the frame after the page was hidden on leaving it.
    virtual void cleanupPage();
    CInstallerWizard *wizard() const;

protected:
    void changeEvent(QEvent *event) override;
    // Takes every item out of a page's layout, last first, for a page that
    // lays itself out anew; nested layouts go, their widgets stay children
    // of the page.
    static void takeAllItems(QLayout *layout);
    // A column without margins or spacing, for a page's own layouts.
    static QVBoxLayout *newColumn();
    // Adds column to row between two spacers that share what room the
    // column leaves, so that it stands in the middle of the row.
    static void addCentredColumn(QBoxLayout *row, QLayout *column);
    // A label of the page for text in one of the style's font roles
    // ("common.wizard.body.normal"), its lines wrapped where wrap says.
    QLabel *newTextLabel(const QString &fontRole, bool wrap = true, Qt::Alignment alignment = {});
    // A label of the page that shows one of the style's standard pictures
    // (SP_InstallerSplitter) at the picture's own size.
    QLabel *newPictureLabel(int standardPixmap);
    // A radio button of the page whose text wraps, in the bold body font.
    CMarlRadioButton *newChoiceButton();
    // Shows text in label with each path, code, and each of names (the
    // product's name), in one run that no line ends inside while it fits on
    // a line of the label (a longer one breaks between its words, a path
    // after its separators), and that keeps its order in a right-to-left
    // paragraph. A screen reader hears the text without the marks that keep
    // the runs.
    static void showText(QLabel *label, const QString &text, const QStringList &names);
    // The text a label shows, without those marks.
    static QString shownText(const QLabel *label);

    // The frame reads and sets these directly (setPage, applyCurrentPage).
    friend class CInstallerWizard;

    CInstallerUtils *m_utils = nullptr;
    CInstallerWizard *m_wizard = nullptr;
    QString m_title;
    QString m_subTitle;
    QMap<int, QString> m_buttonTexts;
    QMap<int, bool> m_buttonEnabled;
    QMap<int, bool> m_buttonVisible;
    QList<int> m_buttonList;
    bool m_skip = false;
    int m_stepIndex = -1;
    bool m_showSteps = false;
    int m_defaultButton = 2; // CMarlWizardButtons::NextButton

private:
    Q_DISABLE_COPY(CInstallerWizardPage)
};
