#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

// Answers every tooltip request that reaches the watched object with the
// widget set's own tip window. Installed once on the application object it
// covers every widget of the process.
class CMarlToolTip : public QObject
{
    Q_OBJECT
public:
    // The watched object becomes the filter's parent.
    explicit CMarlToolTip(QObject *watched);
    ~CMarlToolTip() override;

    // Shows, moves, changes or (with an empty text) hides the shared tip.
    // rect, in widget's coordinates, is the area in which the tip stays while
    // the mouse moves; a null rectangle means none.
    static void showText(const QPoint &globalPos, const QString &text, QWidget *widget,
                         const QRect &rect = QRect());
    static void hideText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlToolTip)
};
