// The progress messages of Windows Installer and the progress model: the
// input is a run of messages, one a line. A line "A" is an action start,
// "I" an INITIALIZE (the model starts again), anything else a progress
// message text. After each the bar must stand within 0..total.

#include "fuzzsupport.h"

#include "engine/msiprogressmodel.h"

#include <QObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::setUp();
    CMsiProgressModel model;
    qint64 reportedTotal = 0;
    QObject::connect(&model, &CMsiProgressModel::progressReset, [&](uint total) { reportedTotal = total; });
    QObject::connect(&model, &CMsiProgressModel::progress, [&](uint current, bool) {
        FUZZ_CHECK(qint64(current) <= reportedTotal,
                   QStringLiteral("%1 of %2").arg(current).arg(reportedTotal));
    });

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line == QLatin1String("A")) {
            model.ActionStart();
        } else if (line == QLatin1String("I")) {
            model.Reset();
            reportedTotal = 0;
        } else if (line == QLatin1String("C")) {
            // The answer to a progress message found the cancel flag set.
            model.SetCancelSeen(true);
        } else {
            CMsiProgressModel::message_t message;
            const bool complete = CMsiProgressModel::ParseMessage(line, message);
            // A message without field 1 can be complete with no kind (-1).
            FUZZ_CHECK(!complete || (message.kind >= -1 && message.kind <= 9), line);
            model.ProgressMessage(line);
        }
        FUZZ_CHECK(model.Total() >= 0, QString::number(model.Total()));
        FUZZ_CHECK(model.Position() >= 0 && model.Position() <= model.Total(),
                   QStringLiteral("line %1: %2 of %3").arg(i).arg(model.Position()).arg(model.Total()));
    }
    return 0;
}
