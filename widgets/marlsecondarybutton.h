#pragma once

#include <QPushButton>

#include <memory>

class CMarlSecondaryButtonPrivate;

// A push button in one of three looks drawn entirely by the style: a text
// link, a secondary button, or a button with the caller's own icon. It can
// wrap its text, put its icon after the text, opens its menu centred on
// itself and clicks on Return and Enter.
class CMarlSecondaryButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(iconType buttonType READ buttonType WRITE setButtonType)
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(bool invertedLook READ invertedLook WRITE setInvertedLook)
    Q_PROPERTY(QSizePolicy sizePolicy READ sizePolicy WRITE setSizePolicy)
public:
    enum iconType {
        TextLink = 0,
        Secondary = 1,
        UserDefined = 2
    };
    Q_ENUM(iconType)

    explicit CMarlSecondaryButton(QWidget *parent = nullptr);
    ~CMarlSecondaryButton() override;

    // "marl.commonuilibrary.button.secondary" followed by ".textlink",
    // ".default" or ".user".
    QString qstyleRole() const;

    // Takes the look's icon and font role from the style and repolishes.
    void setButtonType(iconType type);
    iconType buttonType() const;

    // Word wrap is the height-for-width flag of the size policy.
    void setWordWrap(bool wrap);
    bool wordWrap() const;

    // The icon follows the text instead of leading it.
    void setInvertedLook(bool inverted);
    bool invertedLook() const;

    // Applies the policy with its height-for-width flag replaced by the
    // current word wrap, so that a size policy never changes word wrap.
    void setSizePolicy(QSizePolicy policy);
    void setSizePolicy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);
    QSizePolicy sizePolicy() const;

    // The icon the style supplies for the text-link and secondary looks and
    // its size.
    QIcon styleIcon() const;
    QSize styleIconSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

signals:
    void menuAboutToShow();
    void menuHidden();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlSecondaryButton)
    friend class CMarlSecondaryButtonPrivate;
    std::unique_ptr<CMarlSecondaryButtonPrivate> d;
};
