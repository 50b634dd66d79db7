#pragma once

#include "widgets/marlwizardbuttons.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class CInstallerUtils;
class CInstallerWizardPage;
class CMarlPhasedProgressBar;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// Page ids of the installer's wizard; 5 and 6 are never used.
enum installerPageId_t {
    PAGE_LANGUAGE = 0,
    PAGE_WELCOME = 1,
    PAGE_DOWNLOAD = 2,
    PAGE_LICENSE = 3,
    PAGE_MAINTENANCE = 4,
    PAGE_PROGRESS = 7,
    PAGE_COMPLETE = 8
};

// The page container of the main window: a header with the current page's
// title, a step bar that numbers the steps of the operation, the page area
// in which one page is visible, and the wizard button row. It moves between
// its pages by id, builds each page's button row by operation type, lets
// Return, Enter and Escape act on the buttons (as an event filter on its
// parent), relays the controller's progress to the pages and tells the main
// window through its signals what the user decided.
//
// Next on the welcome page (id 1) leads to the download page only when that
// page is a CWelcomePage whose download choice is taken; Finish reports the
// restart choice of a CCompletePage at id 8.
class CInstallerWizard : public QFrame
{
    Q_OBJECT
public:
    enum Direction {
        Backward = 0,
        Forward = 1
    };
    Q_ENUM(Direction)

    explicit CInstallerWizard(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~CInstallerWizard() override;

    // Builds the widgets; the argument (the graphics folder) is not used.
    virtual void initUi(const QString &graphicFolder);

    // Registers a page under an id (replacing an earlier one) and makes it a
    // child of the page area.
    virtual void setPage(int id, CInstallerWizardPage *page);
    // Registers a page under the highest id plus 1 (0 for the first).
    int addPage(CInstallerWizardPage *page);
    CInstallerWizardPage *page(int id) const;
    int currentId() const;
    // The start id when set, else the lowest registered id, else -1.
    int startId() const;
    // Only an id with a registered page is taken.
    void setStartId(int id);
    // Ids of the pages entered, in order; Back drops the last one.
    QList<int> history() const;

    virtual int nextId() const;
    virtual int prevId() const;
    virtual void clearHistory();

    // Phase i of the step bar gets "<i + 1>. <name i>".
    void setSteps(const QStringList &names);
    void setStepCount(int count);
    int stepCount() const;
    void setStepsVisible(bool visible);
    QStringList stepNames() const;

    void setOperType(int type);
    int operType() const;
    void setRebootRequired(bool required);
    bool rebootRequired() const;
    void setLanguage(int languageId, const QString &languageCode);
    int languageId() const;
    QString languageCode() const;
    QString unpackFolder() const;
    void setHeaderText(const QString &text);

    // Makes a page current like switchToPage forward, but without the
    // operation and web-update signals; answers false.
    bool setCurrentPage(int id);

    // Forwarders to the button row.
    void setButton(int which, QAbstractButton *button);
    QAbstractButton *button(int which) const;
    void setButtonText(int which, const QString &text);
    QString buttonText(int which) const;
    // The state set here holds while the current page stays current, also
    // when the frame applies the page again.
    void setButtonEnabled(int which, bool enabled);
    void setButtonVisible(int which, bool visible);
    void setDefaultButton(int which);
    void setButtonLayout(const QList<int> &layout);
    void setButtonFocus(int which);
    void hideButtonKeepSpace(int which);

    // Applies the current page to the frame: header, button row, step bar
    // and the page's button settings.
    virtual void applyCurrentPage();

    void setVisible(bool visible) override;

signals:
    void currentIdChanged(int id);
    void rejected();
    // Escape: the user wants to leave, as with the window's close button.
    void closeRequested();
    void accepted(bool rebootRequired, bool rebootChosen);
    void startOperation();
    void checkWebUpdate();
    void download();
    void updateTeasers();
    void progressReset(uint minimum, uint maximum);
    void progress(uint value);
    void finish();

public slots:
    void cancelClicked();
    void backClicked();
    virtual void nextClicked();
    virtual void finishClicked();
    virtual void helpClicked();
    virtual void setUnpackFolder(const QString &folder);
    void restart();
    virtual void operationProgressReset(uint minimum, uint maximum);
    virtual void operationProgress(uint value);
    virtual void operationFinished();
    virtual void switchToPage(int id, CInstallerWizard::Direction direction);
    void switchToPage(int id);
    virtual void handleButtonClicked(CMarlWizardButtons::WizardButton which);
    virtual void customButtonClicked(CMarlWizardButtons::WizardButton which);

protected:
    virtual void setupButtons(int id);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Leaves the current page and makes id current with its buttons;
    // answers whether the new page is one that is passed over.
    bool enterPage(int id, Direction direction);
    Q_DISABLE_COPY(CInstallerWizard)

    QWidget *createCentralWidget();
    // Enables or disables a button of the row and remembers it for the
    // current page.
    void setRowButtonEnabled(int which, bool enabled);
    // Leaves the current page: hides it and forgets its row states.
    void leaveCurrentPage(Direction direction);
    bool hasEarlierShownPage(int id) const;
    // A text of the row that the frame sets for the page being entered;
    // translated again when the language changes.
    void setFrameText(CInstallerWizardPage *target, int which, const char *source);
    static bool offersRepair(const CInstallerWizardPage *target);
    // After a language change: the current page's row in the new language,
    // the frame's texts for it included.
    void retranslateCurrentPage();

    // Shows the header's text in the header's width: elided where it is
    // wider, with the whole text as its tooltip.
    void fitHeader();

    int m_operType = 0;
    QLabel *m_header = nullptr;
    // The header's whole text.
    QString m_headerText;
    CMarlWizardButtons *m_buttons = nullptr;
    CMarlPhasedProgressBar *m_stepBar = nullptr;
    QFrame *m_pageArea = nullptr;
    QFrame *m_centralWidget = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
    QHBoxLayout *m_centralLayout = nullptr;
    QString m_unpackFolder;
    QMap<int, CInstallerWizardPage *> m_pages;
    int m_startId = -1;
    int m_currentId = -1;
    QList<int> m_history;
    CInstallerUtils *m_utils = nullptr;
    bool m_rebootRequired = false;
    QString m_languageCode;
    int m_languageId = 0;
    bool m_welcomeVisited = false;
    // Enabled states set on the row while the current page is current;
    // applied again after every rebuild of the row for that page.
    QMap<int, bool> m_rowEnabled;
    // Source texts of the frame's own button texts for the current page.
    QMap<int, const char *> m_frameTexts;
    QPointer<QWidget> m_filteredParent;
};
