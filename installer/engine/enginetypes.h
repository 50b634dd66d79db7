#pragma once

#include "config/settingstypes.h"

#include <QImage>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class QDeadlineTimer;
class QPixmap;

// Windows Installer's "Invalid Drive": a folder the run would make or write
// in is reached through a link that leads out of the root's drive.
constexpr uint ERROR_INSTALL_INVALID_DRIVE = 1327;
// The text that names such a folder (or file), as the person sees it.
QString InvalidDriveText(const QString &path);
// The text that names a file the run could not write, and what stands in
// its way where a folder on the way is none (a plain file, a fifo).
QString UnwrittenFileText(const QString &path);

// A file that holds more than its kind may: Windows' "The file size
// exceeds the limit allowed".
constexpr uint ERROR_FILE_TOO_LARGE = 223;
// Tells that the file at path was not read: it holds more than maxBytes
// bytes, the most a file of its kind (what, in the run's language: "a
// configuration file", "a catalogue", ...) may hold. The line goes to the debug output whatever the trace
// switch says; its text (without the line feed) is answered, for a
// message that names the file.
QString RefuseTooLargeFile(const QString &path, qint64 maxBytes, const QString &what);

// Waits on the application's main thread, where the engine's work is done
// when the system refuses its threads, for what an event of that thread
// brings (a queued slot, the window's answer): serves the thread's events
// until ready() holds or the deadline passes, and answers ready(). It looks
// at ready() after each turn of the events, and at least every few
// milliseconds.
bool ServeEventsUntil(const std::function<bool()> &ready, QDeadlineTimer deadline);
// How many ServeEventsUntil calls the calling thread is in.
int EventWaitDepth();
// Whether the calling thread is the application's main thread.
bool OnMainThread();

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

struct errorInfo_t;

// The answer event of an errorInfo_t. The answering side writes result and
// then calls Set(), once: that hands result to the waiting worker and ends
// the answering side's use of the record (it must not touch it afterwards).
class CAnswerEvent
{
public:
    CAnswerEvent() = default;
    CAnswerEvent(const CAnswerEvent &) = delete;
    CAnswerEvent &operator=(const CAnswerEvent &) = delete;

    void Set();
    // The asking side: true when Set() came within msecs. On the main
    // thread, whose events bring the answer, they are served meanwhile.
    bool Wait(unsigned long msecs);
    // Wakes the asking side without an answer (its owner shuts down).
    void Interrupt();

private:
    friend struct errorInfo_t;
    QMutex m_mutex;
    QWaitCondition m_condition;
    bool m_set = false;
    bool m_interrupted = false;
    errorInfo_t *m_record = nullptr; // a shared record, released by Set()
};

// One Windows Installer error or warning on its way from the package
// handler's worker to the window, which answers it: writes result, then
// calls event.Set().
struct errorInfo_t
{
    int id = -1;          // message number, -1 when the text carries none
    QString text;         // the message text without its id
    CAnswerEvent event;
    uint buttons = 0;     // message type without its top byte
    uint kind = 0;        // its top byte: an error or a warning (0: not known)
    int result = 0;       // the answer, written before event is set

    errorInfo_t() = default;
    errorInfo_t(const errorInfo_t &) = delete;
    errorInfo_t &operator=(const errorInfo_t &) = delete;

    // A record held by the asking worker and by the answering side; it is
    // freed when both have let go: the worker with Release() after its wait
    // (answered or not), the answering side with event.Set(). So an answer
    // that comes after the worker gave up still meets a live record.
    static errorInfo_t *CreateShared();
    void Release();

private:
    std::atomic<int> m_holds{0}; // 0 for a record that is not shared
};

// One teaser ready for the progress page. The controller owns the records
// for the rest of the run. The pictures are decoded images (null when a file
// did not load), so that they can be made off the GUI thread; the progress
// page turns them into pixmaps (QPixmap::fromImage) on the GUI thread.
struct teaserUiInfo_t
{
    QImage picture;           // for left-to-right layouts
    QImage pictureRtl;        // for right-to-left layouts
    QMap<int, QString> texts; // the text lines by number
};

// One step of the controller's operation list.
struct operationInfo_t
{
    QString productCode;                // empty for a custom-action step
    customActionInfo_t customAction;    // default for a package step
};

// What a run does, as the controller reports it (operationTypeDetected), and
// which operation an outcome tells: CInstallationController::operationType,
// the one set of these values.
struct operationTypes_t
{
    enum operationType {
        OPERATION_INIT_FAILED = 0,
        OPERATION_UNPACK_RESOURCES = 1,
        OPERATION_MAINTENANCE = 2,
        OPERATION_INSTALL = 3,
        OPERATION_UNINSTALL = 4,
        OPERATION_REPAIR = 5,
        OPERATION_WEB_UPDATE_CHECK = 6,
    };
};

// What the last install, removal or repair had done when it ended, its
// products named as the user knows them, each list in the order of its
// steps.
struct operationOutcome_t
{
    // OPERATION_INSTALL, OPERATION_UNINSTALL or OPERATION_REPAIR, as the
    // controller started it; OPERATION_INIT_FAILED before any.
    operationTypes_t::operationType operation = operationTypes_t::OPERATION_INIT_FAILED;
    QStringList finished;      // installed, removed or repaired
    QString interrupted;       // the product whose step had begun when it ended
    QStringList notReached;    // the products of the package steps it did not reach
    // A repair's products that are not installed (it had not installed
    // them yet): among interrupted and notReached.
    QStringList missing;
    // Installed products of the suite that the operation leaves alone on
    // purpose: the add-ons a removal keeps.
    QStringList kept;
    bool allFinished = false;  // no package step was left
    bool languageNotStored = false; // an install could not store its language
};

Q_DECLARE_METATYPE(errorInfo_t *)
Q_DECLARE_METATYPE(teaserUiInfo_t *)
