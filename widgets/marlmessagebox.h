#pragma once

#include "widgets/marldialog.h"

#include <QMap>
#include <QPixmap>
#include <QSignalMapper>
#include <QStringList>

class CMarlAnimationWidget;
class CMarlCheckBox;
class CMarlOverlappingLabel;
class CMarlProgressBar;
class CMarlTextBrowser;
class QAbstractButton;
class QHBoxLayout;
class QLabel;

// The widget set's modal message: a frameless dialog with the dialog title
// bar, a header line, the message text, an optional picture column, an
// optional check box by which the user suppresses the box in future, a row
// of standard buttons chosen by a QMessageBox::StandardButton mask, and a
// progress area for boxes that report a running task.
//
// exec() returns the value of the standard button that closed the box, the
// role of a button added with addButton(), or 0 when the box was rejected
// (the title bar's close button, Escape, reject() from outside). Help never
// closes the box.
//
// The text is plain unless the caller asks for rich text (setTextFormat):
// a message that comes from outside the program shows as it stands, and a
// link in it opens nothing. Its paragraphs read in the box's layout
// direction, and a plain text keeps its paths, codes and file names, and
// the names the caller gives (setNamesKeptWhole), each in one left-to-right
// run that no line ends inside while it fits on a line of the box (a longer
// one breaks between its words, a path after its separators).
// The box grows with its text as far as its screen allows; a longer text
// scrolls, and the keyboard stops at it to scroll it.
//
// Suppression options: 1 (and any value outside 2 to 4) has no check box
// and is never stored; 2, 3 and 4 show the check box and keep its state in
// the application's settings, group "Common/CommonMessageBox". The caller of
// options 2 to 4 sets the check box's text.
class CMarlMessageBox : public CMarlDialog
{
    Q_OBJECT
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString header READ header WRITE setHeader)
public:
    // The picture beside the message, and what a screen reader hears of it.
    // An error or a warning is announced as an alert.
    enum IconKind {
        NoIcon = 0,
        Question = 1,
        Warning = 2,
        Critical = 3,
        Information = 4
    };

    enum SuppressOption {
        NoSuppression = 1,
        DeleteItemSuppression = 2,
        DeleteItemGroupSuppression = 3,
        CopyingFromDeviceSuppression = 4
    };

    // Empty header and text, no buttons, option 1.
    explicit CMarlMessageBox(QWidget *parent = nullptr);
    CMarlMessageBox(const QString &header, const QString &text, const int &buttons, const int &option,
                    QWidget *parent = nullptr);
    // An IconKind other than NoIcon shows the style's standard picture for
    // it, named after the kind ("Error", "Warning", "Information",
    // "Question", translated in the context "Message box icon"); any other
    // kind shows none.
    CMarlMessageBox(int iconKind, const QString &header, const QString &text, const int &buttons,
                    const int &option, QWidget *parent = nullptr);
    ~CMarlMessageBox() override;

    int iconKind() const { return m_iconKind; }

    // The body's text as set; text() answers the text shown (rich text
    // without its markup).
    void setText(const QString &text);
    QString text() const;
    // Names that a plain text keeps in one run each (a product's name),
    // besides its paths.
    void setNamesKeptWhole(const QStringList &names);
    QStringList namesKeptWhole() const { return m_namesKeptWhole; }
    // Qt::PlainText (the default), Qt::RichText, Qt::MarkdownText, or
    // Qt::AutoText to let the text decide; applies to the text shown.
    void setTextFormat(Qt::TextFormat format);
    Qt::TextFormat textFormat() const { return m_textFormat; }
    void setHeader(const QString &header);
    QString header() const;
    // Shows the picture column; pixmap() is null when no picture was set.
    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const;
    // Only rich text has links (true after construction).
    void setOpenExternalLinks(bool open);
    bool openExternalLinks() const;

    // A caller-made button at the start or the end of the row; clicking it
    // closes the box with role.
    void addButton(QAbstractButton *button, int role, bool atStart);
    // The button made for a standard-button value, or null.
    QAbstractButton *button(int standardButton) const;
    // The standard-button value of a button the box made, or 0.
    int standardButton(QAbstractButton *button) const;
    int standardButtons() const { return m_standardButtons; }
    // The box's own buttons in ascending standard-button order.
    QList<QAbstractButton *> buttons() const;
    void setDefaultButton(const int &standardButton);
    // False when there is no such gradient button.
    bool setButtonPositive(const int &standardButton, bool positive);

    void setCheckBoxVisible(bool visible);
    bool isCheckBoxVisible() const;
    void setCheckBoxText(const QString &text);
    QString checkBoxText() const;
    void setCheckBoxChecked(bool checked);
    bool isCheckBoxChecked() const;

    // The progress area, for boxes that report a running task.
    // Starts the wait animation and shows the progress bar for the caller to
    // drive.
    CMarlProgressBar *showProgressBar();
    // Moves the message beside the running wait animation.
    void showBusy();
    // Full progress bar, the animation hidden, the done picture shown.
    void showDone();
    // Fixes the height to what the layout needs at the preferred width.
    void adjustHeightForWidth();

    // Whether the user asked never to see boxes of this option again; always
    // false for options outside 2 to 4.
    static bool isSuppressed(const int &option);
    // Does nothing for options outside 2 to 4.
    static void setSuppressed(const int &option, bool suppressed);

    // Runs a box (option 1) with keyboard focus on the default button and
    // answers exec()'s result.
    static int execModal(QWidget *parent, const QString &header, const QString &text, const int &buttons,
                         int defaultButton);
    static int execModalWithPixmap(QWidget *parent, const QString &header, const QString &text,
                                   const int &buttons, int defaultButton, const QPixmap &pixmap);
    // Opens a box that deletes itself when closed and returns at once.
    static void showNonModal(QWidget *parent, const QString &header, const QString &text, const int &buttons,
                             int defaultButton, const QPixmap &pixmap, int titleBarColor);

private slots:
    void onButtonClicked(QWidget *button);
    void onButtonClicked(int role);
    void onCheckBoxStateChanged(int state);

private:
    Q_DISABLE_COPY(CMarlMessageBox)

    void init(int iconKind, const QString &header, const QString &text, int buttons, int option);
    // Builds the children; answers the layouts the initialisation fills.
    void buildForm(QHBoxLayout **contentLayout, QHBoxLayout **progressLayout);
    void addStandardButtons(int buttons);
    void addStandardButton(int standardButton);
    void showText(CMarlTextBrowser *browser, const QString &text);
    // The text as the box shows it, without what it added to keep runs
    // whole: what text() answers and a screen reader reads.
    QString shownText(const CMarlTextBrowser *browser, const QString &text) const;
    // Keeps the box on its screen: the text grows no further than the
    // screen's height leaves it beside the rest of the box.
    void limitTextToScreen();
    void positionAtConstruction();

    CMarlOverlappingLabel *m_header = nullptr;
    CMarlTextBrowser *m_text = nullptr;
    QLabel *m_icon = nullptr;
    QWidget *m_iconHolder = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    CMarlCheckBox *m_checkBox = nullptr;
    int m_suppressOption = NoSuppression;
    CMarlProgressBar *m_progressBar = nullptr;
    CMarlAnimationWidget *m_animation = nullptr;
    QLabel *m_doneLabel = nullptr;
    CMarlTextBrowser *m_sideText = nullptr;
    int m_standardButtons = 0;
    QMap<int, QAbstractButton *> m_buttons;
    // Owned by value: no parent, never deleted by hand.
    QSignalMapper m_mapper;
    int m_iconKind = 0;
    Qt::TextFormat m_textFormat = Qt::PlainText;
    QString m_rawText;
    // What the body shows (empty while the message stands beside the wait
    // animation).
    QString m_bodyText;
    QStringList m_namesKeptWhole;
    bool m_built = false;
};
