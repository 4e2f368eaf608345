// One user action against a running application, measured from outside:
// runs a command (an argument vector, no shell; e.g. xdotool or a D-Bus
// call) while a StallProbe pings one of the application's windows, then
// waits until the screen has not changed for a while with the main thread
// answering. Prints the action's longest main-thread stall and the time
// from the command's start to the screen's last change.
//
// Usage: bench_stallwatch --display :N --window ID [--quiet 1000]
//                         [--timeout 120] [--label TEXT] [--pid PID] -- command args...
// With --pid, also the main thread's CPU time over the action (the wait
// for the screen to be still included).
#include "AppWindows.h"
#include "MonotonicClock.h"
#include "StallProbe.h"

#include <QCommandLineParser>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <unistd.h>

using namespace kestrum::bench;

namespace {

// CPU time of one thread (user + system), in ms; -1 when unknown.
double threadCpuMs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = file.readAll();
    // Fields after the command name, which may hold blanks: state is the 3rd.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption displayOption(QStringLiteral("display"), QStringLiteral("X display"),
                                           QStringLiteral("name"));
    const QCommandLineOption windowOption(QStringLiteral("window"), QStringLiteral("a window of the application"),
                                          QStringLiteral("id"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("still for this long, ms"),
                                         QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"), QStringLiteral("longest wait, s"),
                                           QStringLiteral("s"), QStringLiteral("120"));
    const QCommandLineOption labelOption(QStringLiteral("label"), QStringLiteral("name of the action"),
                                         QStringLiteral("text"), QStringLiteral("action"));
    const QCommandLineOption pidOption(QStringLiteral("pid"), QStringLiteral("the application (its main thread's CPU)"),
                                       QStringLiteral("pid"), QStringLiteral("0"));
    parser.addOptions({displayOption, windowOption, quietOption, timeoutOption, labelOption, pidOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("the action"));
    parser.process(app);
    const QStringList command = parser.positionalArguments();
    bool idOk = false;
    const uint32_t window = parser.value(windowOption).toUInt(&idOk, 0);
    if (!parser.isSet(displayOption) || !idOk || command.isEmpty()) {
        std::fprintf(stderr, "usage: bench_stallwatch --display :N --window ID -- command args...\n");
        return 2;
    }
    const QByteArray display = parser.value(displayOption).toUtf8();
    AppWindows windows(display);
    StallProbe probe(display);
    if (!windows.ok() || !probe.ok()) {
        std::fprintf(stderr, "cannot watch %s\n", display.constData());
        return 1;
    }
    probe.setTarget(window);
    QThread::msleep(50);
    const int quietMs = parser.value(quietOption).toInt();
    const qint64 timeoutNs = parser.value(timeoutOption).toLongLong() * 1'000'000'000;

    const qint64 pid = parser.value(pidOption).toLongLong();
    AppWindows::Pixels reference = windows.grab(windows.root());
    const double cpuBefore = threadCpuMs(pid);
    probe.beginStep();
    const qint64 start = monotonicNs();
    QProcess action;
    action.setProcessChannelMode(QProcess::ForwardedChannels);
    action.start(command.first(), command.mid(1));
    if (!action.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(command.first()));
        return 1;
    }
    qint64 changed = 0;
    qint64 quietFrom = start;
    bool finished = false;
    bool timedOut = false;
    probe.beginWindow();
    for (;;) {
        QThread::msleep(15);
        const qint64 now = monotonicNs();
        if (!finished && action.waitForFinished(0))
            finished = true;
        if (now - start > timeoutNs) {
            timedOut = true;
            break;
        }
        const AppWindows::Pixels pixels = windows.grab(windows.root());
        if (pixels.isValid() && AppWindows::differs(reference, pixels)) {
            reference = pixels;
            changed = now;
            quietFrom = now;
            probe.beginWindow();
            continue;
        }
        if (!finished || now - quietFrom < qint64(quietMs) * 1'000'000)
            continue;
        // A frozen screen does not change either: still only while answering.
        if (probe.windowLongestMs() >= 100) {
            quietFrom = now;
            probe.beginWindow();
            continue;
        }
        break;
    }
    if (!finished)
        action.waitForFinished(-1);
    const double cpuAfter = threadCpuMs(pid);
    std::printf("%s\tstall %.1f ms\tsettled %.0f ms%s\tmain CPU %.0f ms\tpings %d\n",
                qPrintable(parser.value(labelOption)), probe.longestMs(), changed ? (changed - start) / 1e6 : 0.0,
                timedOut ? " (timed out)" : "", cpuBefore >= 0 && cpuAfter >= 0 ? cpuAfter - cpuBefore : -1.0,
                probe.answered());
    std::fflush(stdout);
    return action.exitCode();
}
