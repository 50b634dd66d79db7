#pragma once

#include "config/settingstypes.h"

#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QVector>
#include <QWaitCondition>

class QPixmap;

// An auto-reset event: Set releases one waiter, or the next Wait when
// nobody waits yet.
class CAutoResetEvent
{
public:
    void Set();
    // false when msecs passed without Set.
    bool Wait(unsigned long msecs);

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
    bool m_signalled = false;
};

// One Windows Installer error or warning on its way from the package
// handler's worker to the window, which answers it.
struct errorInfo_t
{
    int id = -1;          // message number, -1 when the text carries none
    QString text;         // the message text without its id
    CAutoResetEvent event;
    uint buttons = 0;     // message type without its top byte
    int result = 0;       // the answer, written before event is set
};

// One teaser ready for the progress page.
struct teaserUiInfo_t
{
    QPixmap *picture = nullptr;
    QPixmap *pictureRtl = nullptr;
    QMap<int, QString> texts;
};

// One step of the controller's operation list.
struct operationInfo_t
{
    QString productCode;                // empty for a custom-action step
    customActionInfo_t customAction;    // default for a package step
};

Q_DECLARE_METATYPE(errorInfo_t *)
Q_DECLARE_METATYPE(teaserUiInfo_t *)
