#pragma once

#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace kestrum::bench {

// The real `kestrum` binary run as a user runs it, with the given
// environment (private home and folders), its output in a log file.
class AppProcess {
public:
    AppProcess(QString program, QProcessEnvironment environment, QString logFile);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    bool start();
    // Asks it to quit (SIGTERM) and waits; killed after 20 s.
    void stop();
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }

    // Resident memory (VmRSS) in KiB; -1 when unknown.
    long residentKiB() const { return statusKiB("VmRSS:"); }
    // Its anonymous part (heap, stacks), without mapped files.
    long anonymousKiB() const { return statusKiB("RssAnon:"); }
    // User and system CPU time used so far, in milliseconds.
    qint64 cpuMs() const;
    // The same per thread (thread id -> ms), leaving out the main thread and
    // Qt's X event reader: the harness's pings keep those two busy.
    QHash<qint64, qint64> workerCpuMs() const;
    // The main thread's CPU time so far, in milliseconds.
    qint64 mainThreadCpuMs() const;

private:
    long statusKiB(const char* field) const;

    QString m_program;
    QProcessEnvironment m_environment;
    QString m_log;
    QProcess m_process;
};

} // namespace kestrum::bench
