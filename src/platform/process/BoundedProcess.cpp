#include "BoundedProcess.h"

#include "ChildSpawn.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>


namespace kestrum {

namespace {

using Clock = std::chrono::steady_clock;

void closeBoundedFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

ProcessResult runBoundedProcess(const QString& program, const QStringList& arguments, const QByteArray& input,
                                const ProcessLimits& limits)
{
    ProcessResult result;
    // Spawned, never forked: a fork copies the page tables of this (large)
    // process and holds the allocator's locks meanwhile, so every other
    // thread that allocates waits for it.
    int in[2] = {-1, -1}; // [0] the child's end
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // Input through a pipe (some tools take any other stdin for a file).
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]})
            closeBoundedFd(*fd);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // A child whose reader went away ends as it would in a shell pipeline.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);

    pid_t pid = -1;
    const int error = childspawn::spawn(&pid, program, arguments, &actions, &defaults);
    posix_spawn_file_actions_destroy(&actions);
    closeBoundedFd(in[0]);
    closeBoundedFd(out[1]);
    closeBoundedFd(err[1]);
    if (error != 0) {
        closeBoundedFd(in[1]);
        closeBoundedFd(out[0]);
        closeBoundedFd(err[0]);
        return result;
    }
    result.started = true;
    for (int fd : {in[1], out[0], err[0]})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.timeoutMs);
    const auto remainingMs = [&deadline] {
        return std::max<qint64>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    };
    // A child that stops reading early makes our write fail with EPIPE; its
    // SIGPIPE stays pending on this thread and is taken below, never delivered.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool pipeSignalPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    bool brokenPipe = false;
    qsizetype written = 0;
    if (input.isEmpty())
        closeBoundedFd(in[1]);
    char buffer[65536];
    while (out[0] >= 0 || err[0] >= 0) {
        const qint64 left = remainingMs();
        if (left == 0) {
            result.timedOut = true;
            break;
        }
        pollfd fds[3];
        int n = 0;
        for (int fd : {out[0], err[0]}) {
            if (fd >= 0)
                fds[n++] = {fd, POLLIN, 0};
        }
        if (in[1] >= 0)
            fds[n++] = {in[1], POLLOUT, 0};
        if (::poll(fds, nfds_t(n), int(std::min<qint64>(left, 100))) < 0 && errno != EINTR)
            break;
        if (in[1] >= 0) {
            const ssize_t w = ::write(in[1], input.constData() + written, size_t(input.size() - written));
            if (w > 0)
                written += w;
            if (w < 0 && errno == EPIPE)
                brokenPipe = true;
            if (written == input.size() || (w < 0 && errno != EAGAIN && errno != EINTR))
                closeBoundedFd(in[1]);
        }
        for (int* fd : {&out[0], &err[0]}) {
            while (*fd >= 0) {
                const ssize_t r = ::read(*fd, buffer, sizeof buffer);
                if (r > 0) {
                    (fd == &out[0] ? result.standardOutput : result.standardError).append(buffer, r);
                    continue;
                }
                if (r == 0 || (errno != EAGAIN && errno != EINTR))
                    closeBoundedFd(*fd);
                break;
            }
        }
        if (result.standardOutput.size() + result.standardError.size() > limits.maxOutputBytes) {
            result.outputTooLarge = true;
            break;
        }
    }
    closeBoundedFd(in[1]);
    closeBoundedFd(out[0]);
    closeBoundedFd(err[0]);
    if (brokenPipe && !pipeSignalPending) {
        const timespec now{};
        ::sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    int status = 0;
    // A child that closed its output may still run: it gets what is left of the time.
    while (!result.timedOut && !result.outputTooLarge) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return result;
        if (remainingMs() == 0) {
            result.timedOut = true;
            break;
        }
        ::usleep(1000);
    }
    if (result.timedOut || result.outputTooLarge) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        return result;
    }
    result.crashed = WIFSIGNALED(status);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace kestrum
