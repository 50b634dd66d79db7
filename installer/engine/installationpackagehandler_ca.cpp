#include "installationpackagehandler.h"
#include "installationpackagehandler_p.h"

#include "customactionprocess.h"

#include "config/trace.h"
#include "platform/errors.h"
#include "platform/session/session.h"
#include "platform/system/system.h"

#include <QFileInfo>

namespace {

// The wait is cut into slices so that a shutdown is noticed.
constexpr int kWaitSliceMs = 200;

} // namespace

QString CInstallationPackageHandler::QuoteArgument(const QString &argument)
{
    QString quoted(QLatin1Char('"'));
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // 2n+1 backslashes and a quote read back as n backslashes and a quote.
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\')) + QLatin1Char('"');
        } else {
            quoted += QString(backslashes, QLatin1Char('\\')) + c;
        }
        backslashes = 0;
    }
    // Backslashes before the closing quote are doubled so that it closes.
    quoted += QString(backslashes * 2, QLatin1Char('\\')) + QLatin1Char('"');
    return quoted;
}

void CInstallationPackageHandler::SplitCommandLine(const QString &commandLine, QString &program,
                                                   QStringList &arguments)
{
    program.clear();
    arguments.clear();
    const qsizetype length = commandLine.size();
    qsizetype i = 0;
    while (i < length && commandLine.at(i).isSpace())
        ++i;
    // The program: up to the closing quote, or up to the first blank.
    if (i < length && commandLine.at(i) == QLatin1Char('"')) {
        const qsizetype closing = commandLine.indexOf(QLatin1Char('"'), i + 1);
        const qsizetype end = closing < 0 ? length : closing;
        program = commandLine.mid(i + 1, end - i - 1);
        i = closing < 0 ? length : closing + 1;
    } else {
        const qsizetype start = i;
        while (i < length && !commandLine.at(i).isSpace())
            ++i;
        program = commandLine.mid(start, i - start);
    }

    // The arguments, by the C runtime's rules: blanks separate outside
    // quotes; 2n backslashes and a quote give n backslashes and open or
    // close a quote; 2n+1 backslashes and a quote give n backslashes and a
    // quote; "" inside quotes gives a quote.
    while (true) {
        while (i < length && commandLine.at(i).isSpace())
            ++i;
        if (i >= length)
            break;
        QString argument;
        bool quoted = false;
        while (i < length) {
            const QChar c = commandLine.at(i);
            if (c.isSpace() && !quoted)
                break;
            if (c == QLatin1Char('\\')) {
                qsizetype backslashes = 0;
                while (i < length && commandLine.at(i) == QLatin1Char('\\')) {
                    ++backslashes;
                    ++i;
                }
                if (i < length && commandLine.at(i) == QLatin1Char('"')) {
                    argument.append(QString(backslashes / 2, QLatin1Char('\\')));
                    if (backslashes % 2) {
                        argument.append(QLatin1Char('"'));
                        ++i;
                    }
                } else {
                    argument.append(QString(backslashes, QLatin1Char('\\')));
                }
                continue;
            }
            if (c == QLatin1Char('"')) {
                if (quoted && i + 1 < length && commandLine.at(i + 1) == QLatin1Char('"')) {
                    argument.append(QLatin1Char('"'));
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            argument.append(c);
            ++i;
        }
        arguments.append(argument);
    }
}

void CInstallationPackageHandler::ReportNotStarted(const QString &origin, const QString &program, uint code)
{
    platform::session()->OutputDebugString(QStringLiteral("%1 the program %2 could not be started: %3 (%4)\n")
                                               .arg(origin, program,
                                                    platform::system()->FormatMessage(code).trimmed())
                                               .arg(code));
}

void CPackageHandlerWorker::ExecCA(const QString &commandLine)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::_ExecCA()"));
    TraceLine(QStringLiteral("Command line: ") + commandLine);
    QString program;
    QStringList arguments;
    CInstallationPackageHandler::SplitCommandLine(commandLine, program, arguments);

    // Abandoned, not stopped, once the wait is over or the worker is asked
    // to quit: it runs on, past the installer's end if need be.
    const CCustomActionProcess::Outcome run = CCustomActionProcess::Run(
        program, arguments, m_caTimeoutMs, kWaitSliceMs, [this] { return bool(m_quit); });
    if (run.startError != 0) {
        // Reported as the action's end with the system's reason (never 0: the
        // program has not run), so the operation goes on. The reason is
        // always written, since nothing else tells of it.
        const uint code = QFileInfo::exists(program) ? uint(platform::ERROR_ACCESS_DENIED)
                                                     : uint(platform::ERROR_FILE_NOT_FOUND);
        TraceLine(QStringLiteral("Custom action could not be started: ") + program + QStringLiteral(": ")
                  + qt_error_string(run.startError));
        CInstallationPackageHandler::ReportNotStarted(QStringLiteral("CInstallationPackageHandler::_ExecCA()"),
                                                      program, code);
        trace.SetResult(code);
        emit caComplete(code);
        return;
    }
    if (run.released > 0) {
        TraceLine(QStringLiteral("Custom action still running, not waiting for it any longer."));
        m_abandoned.push_back(run.released);
    }
    trace.SetResult(run.code);
    emit caComplete(run.code);
}

void CPackageHandlerWorker::ReapAbandoned()
{
    CCustomActionProcess::Reap(m_abandoned);
}
