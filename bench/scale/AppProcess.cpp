/*
 * Runs a program as a child process and reads its memory and CPU use from Linux's /proc. The
 * launch settings are applied in start(), and the destructor goes through stop(), so the child is
 * asked to end with its owner. The readings look up the current pid each time, so they need a
 * running child; a single figure that can't be read comes back as -1. The CPU readings share one
 * parser and are totals since the start, so a caller needs two of them to get the use over a
 * period.
 */
#include "AppProcess.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <unistd.h>

namespace kestrum::bench {

AppProcess::AppProcess(QString program, QProcessEnvironment environment, QString logFile)
    : m_program(std::move(program))
    , m_environment(std::move(environment))
    , m_log(std::move(logFile))
{
}

AppProcess::~AppProcess()
{
    stop();
}

bool AppProcess::start()
{
    m_process.setProcessEnvironment(m_environment);
    // Both streams append to one file, so neither overwrites the other and a second start() keeps
    // the earlier output.
    m_process.setStandardOutputFile(m_log, QIODevice::Append);
    m_process.setStandardErrorFile(m_log, QIODevice::Append);
    m_process.start(m_program, {});
    return m_process.waitForStarted(10000);
}

void AppProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(20000)) {
        // SIGKILL can't be ignored; the wait after it lets QProcess collect the ended child.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

long AppProcess::statusKiB(const char* field) const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The field includes its colon: from "VmRSS:  5120 kB" the rest trims to "5120 kB", and
        // the first word gives 5120.
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

namespace {

// CPU milliseconds of a /proc stat file, and the thread's name.
qint64 cpuOf(const QString& statPath, QByteArray* name = nullptr)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const qsizetype open = text.indexOf('(');
    // The name may itself hold a ")", so the last one in the text ends it.
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return -1;
    if (name)
        *name = text.mid(open + 1, close - open - 1);
    // The command name may hold spaces: fields are counted after its ")".
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Index 0 is the state, the third field of the file, so utime (14th) and stime (15th) are at
    // 11 and 12.
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong(); // utime, stime
    // Multiplied before dividing to keep the fraction: 250 ticks at 100 per second are 2500 ms.
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace

qint64 AppProcess::cpuMs() const
{
    return cpuOf(QStringLiteral("/proc/%1/stat").arg(pid()));
}

qint64 AppProcess::mainThreadCpuMs() const
{
    // On Linux the main thread's id equals the process id.
    return cpuOf(QStringLiteral("/proc/%1/task/%1/stat").arg(pid()));
}

QHash<qint64, qint64> AppProcess::workerCpuMs() const
{
    QHash<qint64, qint64> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid());
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid.toLongLong() == pid())
            continue;
        QByteArray name;
        const qint64 ms = cpuOf(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"), &name);
        // A thread may end between the listing and the read; its -1 keeps it out of the result.
        if (ms >= 0 && !name.startsWith("QXcbEvent"))
            threads.insert(tid.toLongLong(), ms);
    }
    return threads;
}

} // namespace kestrum::bench
