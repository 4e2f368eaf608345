#include "BoundedProcess.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

namespace kestrum {

ProcessResult runBoundedProcess(const QString& program, const QStringList& arguments,
                                const QByteArray& input, const ProcessLimits& limits)
{
    ProcessResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The tools read and write UTF-8 whatever our locale is; a locale that is
    // not installed makes some of them abort, so they never see the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(environment);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(limits.timeoutMs))
        return result;
    result.started = true;

    QDeadlineTimer deadline(limits.timeoutMs);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();

    auto drain = [&] {
        result.standardOutput += process.readAllStandardOutput();
        result.standardError += process.readAllStandardError();
        if (result.standardOutput.size() + result.standardError.size() > limits.maxOutputBytes)
            result.outputTooLarge = true;
    };

    while (process.state() != QProcess::NotRunning) {
        const int left = int(qMax<qint64>(0, deadline.remainingTime()));
        if (left == 0) {
            result.timedOut = true;
            break;
        }
        process.waitForReadyRead(qMin(left, 100));
        drain();
        if (result.outputTooLarge)
            break;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    drain();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    return result;
}

} // namespace kestrum
