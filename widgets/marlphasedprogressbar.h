#pragma once

#include <QMap>
#include <QProgressBar>
#include <QStringList>

#include <memory>

class CMarlPhasedProgressBarPrivate;

// A fixed sequence of named phases shown as a row of segments, one per unit
// of the range, with a text above each segment; drawn entirely by the style
// (role "progressbar.phased"). Phase i (counted from 0) is the value
// minimum + i; the bar's current phase is value - minimum.
class CMarlPhasedProgressBar : public QProgressBar
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(Color color READ color WRITE setColor)
    Q_PROPERTY(QStringList phaseList READ phaseList WRITE setPhaseList)
public:
    enum Color {
        Dark = 0,
        Light = 1
    };
    Q_ENUM(Color)

    explicit CMarlPhasedProgressBar(QWidget *parent = nullptr);
    ~CMarlPhasedProgressBar() override;

    QString qstyleRole() const;

    void setColor(Color color);
    Color color() const;

    // Inserts or replaces the text of one phase.
    void setPhaseText(int phase, const QString &text);
    // Empty when the phase has no text.
    QString phaseText(int phase) const;
    // Replaces every text by the list's items (item i for phase i); an empty
    // list changes nothing.
    void setPhaseList(const QStringList &texts);
    // The texts in ascending phase order, without gaps.
    QStringList phaseList() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlPhasedProgressBar)
    // Widens a toolkit size hint to room for every phase's text.
    QSize widenedHint(const QSize &hint) const;
    std::unique_ptr<CMarlPhasedProgressBarPrivate> d;
};
