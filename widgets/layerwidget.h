#pragma once

#include <QWidget>

// The translucent layer that dims a standard window's content while a modal
// window blocks it.
class CLayerWidget : public QWidget
{
public:
    explicit CLayerWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
