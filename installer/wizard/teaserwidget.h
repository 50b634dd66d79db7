#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class FaderWidget;
class QLabel;

// The progress page's column of teasers: a picture, a bold title and a short
// text each, shown in turn for a fixed time with a fade at every change. The
// text is taken in the run's language, else in English (UK), else in the
// lowest language the teaser has.
class CTeaserWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTeaserWidget(QWidget *parent = nullptr);
    ~CTeaserWidget() override;

    // Seconds each teaser stays.
    virtual void setSeconds(int seconds);
    int seconds() const { return m_seconds; }

    // Composes a frame from the picture (with the teaser shadow below it).
    void addPicture(const QPixmap &picture);
    // Language id -> "title;body".
    void addTexts(const QMap<int, QString> &texts);
    // Forgets every teaser and stops the rotation.
    void clear();

    void setLanguageId(int languageId) { m_languageId = languageId; }
    int languageId() const { return m_languageId; }

    int frameCount() const { return int(m_frames.size()); }
    int currentIndex() const { return m_index; }
    bool isRotating() const { return m_timer.isActive(); }
    QString title() const;
    QString text() const;
    QPixmap picture() const;

    // Polishes the labels again after a change of layout direction.
    void repolishLabels();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    virtual void start();
    virtual void stop();

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onFrameChange();
    void onFadeout();
    void fadingDone();

private:
    Q_DISABLE_COPY(CTeaserWidget)
    void fade(double from, double to);

    QList<QPixmap> m_frames;
    int m_seconds = 0;
    int m_index = 0;
    QTimer m_timer;
    QPointer<FaderWidget> m_fader;
    QList<QMap<int, QString>> m_texts;
    bool m_blankBackground = false;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QLabel *m_pictureLabel = nullptr;
    int m_languageId = 0;
};
