#pragma once

#include <QProgressBar>

#include <memory>

class CMarlProgressBarPrivate;

// An ordinary progress bar that turns busy (indeterminate, animated by the
// style) when its value has not changed for busyTimeout seconds. The style
// draws it by its role and counts a range of 0 to 0 as busy as well.
class CMarlProgressBar : public QProgressBar
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(int busyTimeout READ busyTimeout WRITE setBusyTimeout)
    Q_PROPERTY(bool isBusy READ isBusy)
public:
    explicit CMarlProgressBar(QWidget *parent = nullptr);
    ~CMarlProgressBar() override;

    // Subclasses may publish another role.
    virtual QString qstyleRole() const;

    // Seconds; 0 or less disables the busy timer.
    int busyTimeout() const;
    // True when the value has not changed for the busy timeout.
    bool isBusy() const;

public slots:
    void setBusyTimeout(int iTimeout);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlProgressBar)
    std::unique_ptr<CMarlProgressBarPrivate> d;
};
