#pragma once

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>
#include <QRect>

class CWindowFadeEffect;
class QScreen;

// The widget set's tip window: a style-drawn label (translucent where the
// display blends translucent windows) that places itself next to the mouse,
// hides on user input or when it expires, and deletes itself once hidden. At
// most one is current (instance()).
class CMarlToolTipLabel : public QLabel
{
    Q_OBJECT
public:
    // Replaces (deletes) the current tip and becomes the current one.
    CMarlToolTipLabel(const QString &text, QWidget *parent);
    ~CMarlToolTipLabel() override;

    // The current tip, or null. A tip leaves this place when it is hidden.
    static CMarlToolTipLabel *instance();

    // Shows text centred on centre for msecs milliseconds (at most as long
    // as the expiry time of any tip).
    static void showTimedText(const QString &text, const QPoint &centre, int msecs, bool fadeIn,
                              bool deleteWhenHidden);

    // Milliseconds after which a tip with this text expires.
    static int expireTimeout(const QString &text);

    void setTipRect(QWidget *widget, const QRect &rect);
    void reuseTip(const QString &text);
    void restartExpireTimer();
    bool tipChanged(const QPoint &pos, const QString &text, QObject *widget) const;
    void placeTip(const QPoint &globalPos, QWidget *widget);
    QScreen *tipScreen(const QPoint &globalPos, QWidget *widget) const;
    bool isFadingOut() const;
    bool isFadingIn() const;

    bool isTimedTip() const { return m_timedTip; }
    QWidget *tipWidget() const { return m_tipWidget; }
    QRect tipRect() const { return m_tipRect; }

public slots:
    void onHideTip();
    void onShowTip();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlToolTipLabel)

    static CMarlToolTipLabel *s_instance;

    QBasicTimer m_expireTimer;
    bool m_timedTip = false;
    bool m_deleteWhenHidden = false;
    CWindowFadeEffect *m_fadeEffect = nullptr;
    QRect m_tipRect;
    QPointer<QWidget> m_tipWidget;
};
