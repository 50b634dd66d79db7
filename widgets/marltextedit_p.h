/*
 * Holds the private state of CMarlTextEdit beside the shared widget state: background, auto-resize
 * and composing flags, a guide text, and a stored connection.
 */
#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QMetaObject>
#include <QString>

class CMarlTextEdit;

class CMarlTextEditPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlTextEditPrivate(CMarlTextEdit *edit);

    bool backgroundVisible = true;
    bool autoResize = false;
    bool preEdit = false;           // an input method is composing text
    QString guideText;
    QMetaObject::Connection autoResizeConnection;
};
