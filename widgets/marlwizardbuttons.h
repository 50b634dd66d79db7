#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QTimer;

// The row of push buttons at the bottom of a wizard: up to ten buttons in
// fixed slots (five standard ones and five free for the application), laid
// out from a list of slot ids with stretches and spacings between them. A
// click is reported as buttonClicked with the slot id; a click that follows
// the previous one within half the double-click time is dropped, so that a
// hasty double click on Next does not move a wizard two pages on.
//
// Every function that takes a slot id ignores ids outside 0..9 (returning
// null, false or an empty string) and creates the button of an empty slot on
// the spot, unless it says otherwise. Buttons are children of the row and
// stay hidden until a layout names them.
class CMarlWizardButtons : public QWidget
{
    Q_OBJECT
public:
    enum WizardButton {
        CancelButton = 0,
        BackButton = 1,
        NextButton = 2,
        ExitButton = 3,
        HelpButton = 4,
        // 5 to 9: custom buttons without a default text.
        // Layout items only:
        Stretch = 10,       // a stretch
        Spacing = 11        // a spacing of 25 pixels
    };
    Q_ENUM(WizardButton)

    static constexpr int ButtonCount = 10;

    // The parent is the start of the tab order and the target of
    // connectButton; it sees the row's events first (event filter).
    explicit CMarlWizardButtons(QWidget *parent = nullptr);
    ~CMarlWizardButtons() override;

    QAbstractButton *button(int which);
    void setButtonText(int which, const QString &text);
    QString buttonText(int which);
    void setButtonVisible(int which, bool visible);
    void setButtonEnabled(int which, bool enabled);
    // Focuses an existing, enabled button; creates none.
    void setButtonFocus(int which);
    // Makes the button the default push button (and, for a gradient
    // button, Positive). A rebuild of the layout changes it again.
    void setDefaultButton(int which);
    // Rebuilds the row from slot ids and the items Stretch and Spacing; -1
    // is skipped. Afterwards Next and Exit are Positive, every other button
    // Negative, and Exit is the default button.
    //
    // A button that this function, hideButtonKeepSpace or setButtonVisible
    // hides never keeps the keyboard focus: it goes to the first shown,
    // enabled button of the row, or nowhere when there is none.
    void setButtonLayout(const QList<int> &layout);
    // Hides a button of the row without letting the other buttons move.
    void hideButtonKeepSpace(int which);
    // Puts a caller-made button into a slot (hidden, a child of the row).
    // Its clicks are not reported through buttonClicked.
    void setButton(int which, QAbstractButton *button);
    // Connects the clicked() of a standard button (ids 0 to 4) to a member
    // of the parent given to the constructor.
    void connectButton(int which, const char *member);
    // Keeps the picture and fixes the row's width to it; the row does not
    // draw it.
    void setBackground(const QPixmap &pixmap, int number);

signals:
    void buttonClicked(CMarlWizardButtons::WizardButton which);

protected slots:
    void emitButtonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlWizardButtons)

    static bool isValidId(int which) { return which >= 0 && which < ButtonCount; }
    // The button of a valid slot, created when the slot is empty; null for
    // an invalid id.
    QAbstractButton *ensureButton(int which);
    void applyDefaultText(int which);
    // When a hidden button of the row has its window's keyboard focus,
    // passes the focus on (see setButtonLayout).
    void passFocusFromHiddenButton();

    QAbstractButton *m_buttons[ButtonCount] = {};
    QHBoxLayout *m_layout = nullptr;
    QWidget *m_owner = nullptr;
    int m_defaultButton = NextButton;
    QTimer *m_clickTimer = nullptr;
    int m_guardInterval = 0;
    QPixmap m_background;
    int m_backgroundNumber = 0;
};
