#pragma once

#include <QWidget>

#include <memory>

class CMarlTextLabelPrivate;

// One text drawn by the style (CE_MarlTextLabel): elided at the right, or
// with fade set faded out where it does not fit, optionally with a shadow.
// With fadeTextToolTip set, a text that does not fit shows whole as a tip.
// "XXXX" stands in for an empty text when the label measures itself.
class CMarlTextLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText USER true)
    Q_PROPERTY(bool fade READ fade WRITE setFade)
    Q_PROPERTY(bool shadow READ shadow WRITE setShadow)
    Q_PROPERTY(bool fadeTextToolTip READ fadeTextToolTip WRITE setFadeTextToolTip)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
public:
    explicit CMarlTextLabel(QWidget *parent = nullptr);
    ~CMarlTextLabel() override;

    QString qstyleRole() const;

    QString text() const;
    void setText(const QString &text);
    bool fade() const;
    bool shadow() const;
    bool fadeTextToolTip() const;
    void setFadeTextToolTip(bool enabled);
    // Alignment and text flags handed to the style.
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    // Opacity of the whole label, 1.0 at first; takes effect at the next
    // paint.
    double opacity() const;
    void setOpacity(double opacity);

    QSize sizeHint() const override;
    // With fade on, the width of "XX": the text may fade out to two
    // characters.
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

public slots:
    void setShadow(bool bEnabled);
    void setFade(bool bEnabled);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlTextLabel)
    std::unique_ptr<CMarlTextLabelPrivate> d;
};
