#include "e2esuite.h"

#include "suitefixture.h"

#include <QProcessEnvironment>

namespace e2esuite {

QString buildInstaller(const QString &workFolder, QString *error)
{
    suitefixture::Suite suite(workFolder);
    if (!suitefixture::buildTwoPackageSuite(suite, error))
        return QString();
    return suite.makePayloadProgram(error, QStringLiteral(INSTALLER_PROGRAM), workFolder + QStringLiteral("/setup"));
}

void start(QProcess &process, const QString &program, const QString &systemRoot, const QStringList &arguments,
           const QProcessEnvironment &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("INSTALLER_SYSROOT"), systemRoot);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(environment);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
}

RunResult run(const QString &program, const QString &systemRoot, const QStringList &arguments, int timeoutMs)
{
    RunResult result;
    QProcess process;
    start(process, program, systemRoot, arguments);
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace e2esuite
