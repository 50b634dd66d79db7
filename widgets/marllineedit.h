#pragma once

#include <QIcon>
#include <QWidget>

#include <memory>

class CLineEditWidget;
class CMarlLineEditPrivate;
class CMarlSecondaryButton;
class QLineEdit;

// A one-line text field made of a search icon (shown in the filter look), a
// frameless inner line edit and an icon button (hidden until it has an
// icon). The composite draws the field's panel, so that the style gives the
// whole row one frame, and a grey guide text over the empty field.
class CMarlLineEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(Qt::Alignment iconAlignment READ iconAlignment WRITE setIconAlignment)
    Q_PROPERTY(bool iconAutoHide READ iconAutoHide WRITE setIconAutoHide)
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(QString guideText READ guideText WRITE setGuideText)
    Q_PROPERTY(bool showGuideTextOnce READ showGuideTextOnce WRITE setShowGuideTextOnce)
    Q_PROPERTY(QString text READ text WRITE setText USER true)
    Q_PROPERTY(QString inputMask READ inputMask WRITE setInputMask)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool filterLook READ filterLook WRITE setFilterLook)
public:
    explicit CMarlLineEdit(QWidget *parent = nullptr);
    ~CMarlLineEdit() override;

    // "marl.commonuilibrary.lineedit.iconized".
    QString qstyleRole() const;

    QLineEdit *lineEdit() const;
    // The application connects the button's clicked signal.
    CMarlSecondaryButton *iconButton() const;

    // AlignLeft when the icon button stands before the text, else AlignRight.
    Qt::Alignment iconAlignment() const;
    void setIconAlignment(Qt::Alignment alignment);
    // With auto-hide on, a button with an icon shows only while there is text.
    bool iconAutoHide() const;
    void setIconAutoHide(bool on);
    QIcon icon() const;
    void setIcon(const QIcon &icon);
    QSize iconSize() const;
    void setIconSize(const QSize &size);
    QString guideText() const;
    void setGuideText(const QString &text);
    // The guide text goes for good once the user has typed or composed text.
    bool showGuideTextOnce() const;
    void setShowGuideTextOnce(bool on);
    QString text() const;
    // A non-empty text is shown from its beginning.
    void setText(const QString &text);
    QString inputMask() const;
    void setInputMask(const QString &mask);
    bool isReadOnly() const;
    void setReadOnly(bool on);
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    bool filterLook() const;
    void setFilterLook(bool on);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Only while an input method composes text: the text followed by the
    // text being composed.
    void inputTextChanged(const QString &strInputText);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onTextInputted(const QString &text);

private:
    Q_DISABLE_COPY(CMarlLineEdit)
    friend class CMarlLineEditPrivate;
    std::unique_ptr<CMarlLineEditPrivate> d;
};
