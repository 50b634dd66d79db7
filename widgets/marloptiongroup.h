#pragma once

#include <QWidget>

#include <memory>

class CMarlOptionGroupPrivate;
class QAbstractButton;

// A segmented control: a row of checkable, mutually exclusive push buttons
// without gaps, drawn by the style as one bar with first, middle and last
// segments. A click on a segment checks it and reports its index; keyboard
// focus enters the group as one stop and lands on the checked segment.
class CMarlOptionGroup : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
public:
    // A count of two or more creates the segments and checks the first.
    explicit CMarlOptionGroup(QWidget *parent = nullptr, int count = 2);
    ~CMarlOptionGroup() override;

    // "marl.commonuilibrary.optiongroup".
    QString qstyleRole() const;

    // Grows or shrinks the row to n segments; a count below 2, or the
    // present count, leaves the group as it is.
    void setButtonCount(int n);
    int count() const;
    // The segment at index, for its text and icon; null when there is none.
    QAbstractButton *button(int index) const;
    // Clicks the segment at index when it exists.
    void clickButton(int index);
    // The first checked segment, or -1.
    int currentIndex() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void selected(int buttonId);

protected:
    bool event(QEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlOptionGroup)
    friend class CMarlOptionGroupPrivate;
    std::unique_ptr<CMarlOptionGroupPrivate> d;
};
