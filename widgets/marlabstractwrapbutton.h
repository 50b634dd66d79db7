#pragma once

#include <QAbstractButton>
#include <QStyle>

#include <memory>

class CMarlAbstractWrapButtonPrivate;
class QStyleOptionButton;

// Base of the widget set's check box and radio button. The text lives in a
// child label beside the indicator that wraps words and shows rich text and
// links; the button takes its height for a width from that label, keeps the
// indicator level with the first line of text, and treats a click on plain
// text as a click on the button. A subclass names the indicator to draw and
// its size and says how far the label stands from the left edge.
class CMarlAbstractWrapButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit CMarlAbstractWrapButton(QWidget *parent = nullptr);
    ~CMarlAbstractWrapButton() override;

    // The label's text; QAbstractButton's own text stays empty.
    virtual void setText(const QString &text);
    QString text() const;

    void setWordWrap(bool wrap);
    bool wordWrap() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    virtual void initStyleOption(QStyleOptionButton *option) const;

signals:
    void linkActivated(const QString &link);
    void linkHovered(const QString &link);

protected:
    // Distance from the button's left edge (less the focus margin) to the
    // label: indicator, spacing and icon.
    virtual int labelIndent() const = 0;
    virtual QSize indicatorSize() const = 0;
    // Space between the indicator and the icon.
    virtual int iconLabelSpacing() const = 0;
    virtual QStyle::PrimitiveElement indicatorElement() const = 0;

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlAbstractWrapButton)
    friend class CMarlAbstractWrapButtonPrivate;
    std::unique_ptr<CMarlAbstractWrapButtonPrivate> d;
};
