#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestrum {

struct ProcessLimits {
    int timeoutMs = 10000;
    qint64 maxOutputBytes = 4 * 1024 * 1024;
};

struct ProcessResult {
    bool started = false;
    bool timedOut = false;
    bool outputTooLarge = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    // Ran to the end on its own and exited with 0.
    bool ok() const { return started && !timedOut && !outputTooLarge && !crashed && exitCode == 0; }
};

// Runs a child process without a shell: a fixed program path, an argument
// vector, `input` on stdin. The child is killed when it runs past the time
// limit or writes more than the output limit. The child runs under the
// C.UTF-8 locale, whatever the locale of this process. Blocking; call it off
// the main thread. Safe from any thread.
ProcessResult runBoundedProcess(const QString& program, const QStringList& arguments,
                                const QByteArray& input, const ProcessLimits& limits = {});

} // namespace kestrum
