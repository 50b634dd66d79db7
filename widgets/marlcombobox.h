#pragma once

#include <QComboBox>

#include <memory>

class CMarlComboBoxPrivate;

// The widget set's combo box: it shows a hint text while no item is current,
// draws its popup list with CMarlListPopupDelegate, and Tab or Backtab in the
// popup commits the highlighted row.
class CMarlComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(QString hintText READ hintText WRITE setHintText)
public:
    explicit CMarlComboBox(QWidget *parent = nullptr);
    ~CMarlComboBox() override;

    // "marl.commonuilibrary.combobox".
    QString qstyleRole() const;

    QString hintText() const;
    void setHintText(const QString &text);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlComboBox)
    std::unique_ptr<CMarlComboBoxPrivate> d;
};
