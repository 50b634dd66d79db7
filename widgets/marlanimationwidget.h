#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <memory>

class CMarlAnimationWidgetPrivate;

// Plays a list of pictures as a looping animation at a fixed frame rate.
// Given no pictures it plays the current style's wait animation, so a caller
// that only needs a standard wait indicator passes an empty list and calls
// start(). It does not start by itself; while stopped it shows the picture
// it stopped on (the first one at first).
class CMarlAnimationWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int frameRate READ frameRate WRITE setFrameRate)
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
public:
    explicit CMarlAnimationWidget(QWidget *parent = nullptr, const QList<QPixmap> &frames = QList<QPixmap>());
    ~CMarlAnimationWidget() override;

    // Frames per second, at least 1; 12 by default.
    int frameRate() const;
    void setFrameRate(int framesPerSecond);

    void addFrame(const QPixmap &frame);
    int frameCount() const;
    // Stops the animation and empties the list; the next style change loads
    // the style's wait animation again.
    void clearFrames();

    // Index of the picture shown.
    int currentFrame() const;
    bool isRunning() const;

    QString qstyleRole() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Continues from the picture showing; does nothing without pictures.
    void start();
    void stop();

signals:
    // The last picture has been shown and the animation wraps to the first.
    void loopCompleted();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onFrameChange();

private:
    Q_DISABLE_COPY(CMarlAnimationWidget)
    friend class CMarlAnimationWidgetPrivate;
    std::unique_ptr<CMarlAnimationWidgetPrivate> d;
};
