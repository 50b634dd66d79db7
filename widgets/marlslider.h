#pragma once

#include <QPixmap>
#include <QSlider>

#include <memory>

class CMarlSliderPrivate;

// A slider with a picture at each end (for instance a quiet and a loud
// speaker). The style draws the pictures and lays the groove out between
// them by reading the two pixmap properties; a press on a picture moves the
// slider to its minimum or maximum.
class CMarlSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(QPixmap maximumIcon READ maximumIcon WRITE setMaximumIcon)
    Q_PROPERTY(QPixmap minimumIcon READ minimumIcon WRITE setMinimumIcon)
public:
    explicit CMarlSlider(QWidget *parent = nullptr);
    ~CMarlSlider() override;

    // "marl.commonuilibrary.slider".
    QString qstyleRole() const;

    // Writing an icon only stores it: set the icons before showing the
    // slider, or repaint it.
    QPixmap maximumIcon() const;
    void setMaximumIcon(const QPixmap &icon);
    QPixmap minimumIcon() const;
    void setMinimumIcon(const QPixmap &icon);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlSlider)
    std::unique_ptr<CMarlSliderPrivate> d;
};
