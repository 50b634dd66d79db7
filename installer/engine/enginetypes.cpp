#include "enginetypes.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

void CAutoResetEvent::Set()
{
    QMutexLocker lock(&m_mutex);
    m_signalled = true;
    m_condition.wakeOne();
}

bool CAutoResetEvent::Wait(unsigned long msecs)
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline{qint64(msecs)};
    while (!m_signalled) {
        if (!m_condition.wait(&m_mutex, deadline))
            break;
    }
    const bool signalled = m_signalled;
    m_signalled = false;
    return signalled;
}
