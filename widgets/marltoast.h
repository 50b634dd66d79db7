#pragma once

#include "widgets/marlpopupwidget.h"

// A pop-up panel drawn with the style's toast background, for short notices.
class CMarlToast : public CMarlPopupWidget
{
    Q_OBJECT
public:
    explicit CMarlToast(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlToast)
};
