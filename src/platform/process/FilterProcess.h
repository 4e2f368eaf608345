#pragma once

#include "BoundedProcess.h"
#include "platform/IdleRelease.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace kestrum {

// A filter child that keeps running between texts, for tools that answer a
// text ended by a NUL with their output ended by a NUL (Apertium's
// null-flush mode, -z): starting such a tool takes tens of milliseconds, a
// text then a fraction of one. The child is started on first use without a
// shell, under C.UTF-8, with its errors discarded; it is stopped once unused
// for `idleLifetime`, and killed when it overruns the limits, ends or
// answers out of turn (the next text starts a new one). Safe from any
// thread; one text at a time.
class FilterProcess {
public:
    FilterProcess(QString program, QStringList arguments, ProcessLimits limits = {},
                  std::chrono::milliseconds idleLifetime = std::chrono::seconds(30));
    ~FilterProcess();
    FilterProcess(const FilterProcess&) = delete;
    FilterProcess& operator=(const FilterProcess&) = delete;

    // The child's answer to `input`, without its closing NUL; nothing when
    // `input` holds a NUL or the child could not be started or failed.
    std::optional<QByteArray> filter(const QByteArray& input);

    bool isRunning() const;
    // How many children were started so far.
    int starts() const;

private:
    bool start();
    void stop();
    std::optional<QByteArray> exchange(const QByteArray& request);

    const QString m_program;
    const QStringList m_arguments;
    const ProcessLimits m_limits;

    mutable std::mutex m_mutex;
    pid_t m_pid = -1;
    int m_socket = -1; // the child's stdin and stdout
    int m_starts = 0;
    bool m_closing = false;
    // Last: stopped before the child's state it stops goes.
    IdleRelease m_idle;
};

} // namespace kestrum
