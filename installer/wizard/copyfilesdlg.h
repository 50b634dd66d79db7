#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>

class CMarlAnimationWidget;
class CWindowFadeEffect;

// The splash shown while the controller copies the installer's resources
// out of the payload: the product's splash picture with a small wait
// animation in its lower right corner. It fades in when shown and hides as
// soon as the copy has finished, which ends a modal run at once.
//
// The slots are meant for the controller's filecopyStart(uint),
// filecopyProgress(uint) and filecopyFinished(bool). filecopyFinished
// arrives from a controller slot while the dialog's modal loop runs, and the
// controller goes on reporting to the opener from there, before the modal
// loop has returned: the opener must not rely on anything after exec()
// beyond deleting the dialog.
class CCopyFilesDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CCopyFilesDlg(QWidget *parent = nullptr);
    ~CCopyFilesDlg() override;

public slots:
    // The dialog shows no count: both only take the controller's report.
    void start(uint files);
    void progress(uint filesCopied);
    void filecopyDone();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CCopyFilesDlg)

    CMarlAnimationWidget *m_animation = nullptr;
    CWindowFadeEffect *m_fadeEffect = nullptr;
    QPixmap m_splash;
    QList<QPixmap> m_frames;
};
