/*
 * Keeps one child process running behind a socket pair and puts texts through it one at a time,
 * each ended by a NUL. filter() starts a child if none is up, hands the text to exchange() and
 * stops the child when that fails, so the rest of a broken answer cannot be taken for the next
 * one. start(), stop() and exchange() take no lock themselves; their callers hold m_mutex, which
 * guards the pid, the socket and the counters.
 */
#include "FilterProcess.h"

#include "ChildSpawn.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>


namespace kestrum {

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline)
{
    // Clamped at zero because poll() takes a negative timeout as "wait forever".
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<long long>(0, left));
}

} // namespace

FilterProcess::FilterProcess(QString program, QStringList arguments, ProcessLimits limits,
                             std::chrono::milliseconds idleLifetime)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_limits(limits)
    , m_idle(idleLifetime, [this] {
        // The same mutex as in filter(), so a child is not stopped in the middle of an exchange.
        std::lock_guard lock(m_mutex);
        stop();
    })
{ }

FilterProcess::~FilterProcess()
{
    std::lock_guard lock(m_mutex);
    m_closing = true;
    stop();
}

bool FilterProcess::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_pid > 0;
}

int FilterProcess::starts() const
{
    std::lock_guard lock(m_mutex);
    return m_starts;
}

std::optional<QByteArray> FilterProcess::filter(const QByteArray& input)
{
    // A NUL inside would split the text: the child would see two texts and owe two answers.
    if (input.contains('\0'))
        return std::nullopt;
    // Declared before the lock and so destroyed after it: the use ends with m_mutex already
    // released, the mutex the idle callback takes.
    const IdleRelease::Use use(m_idle);
    std::lock_guard lock(m_mutex);
    if (m_closing || (m_pid <= 0 && !start()))
        return std::nullopt;
    std::optional<QByteArray> answer = exchange(input + '\0');
    if (!answer)
        stop();
    return answer;
}

bool FilterProcess::start()
{
    // One stream socket serves both directions; pair[1] becomes the child's stdin and stdout. The
    // dup2 copies lose the close-on-exec flag, the originals keep it.
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A child that stays up must not keep our other files open.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    pid_t pid = -1;
    const int error = childspawn::spawn(&pid, m_program, m_arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    // With our copy of pair[1] closed, the child's end is the only one left, so its exit makes
    // recv() return 0.
    if (error != 0) {
        ::close(pair[0]);
        return false;
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    // Set only after a successful spawn; after a failure m_pid stays -1 and the next filter()
    // tries again.
    m_pid = pid;
    m_socket = pair[0];
    ++m_starts;
    return true;
}

void FilterProcess::stop()
{
    if (m_pid <= 0)
        return;
    // End of input ends a filter; one that does not end soon is killed.
    ::shutdown(m_socket, SHUT_WR);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(200);
    // Zero means the child still runs; its pid or an error ends the loop. Waiting also reaps the
    // child, so no zombie remains.
    while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            break;
        }
        ::usleep(2000);
    }
    ::close(m_socket);
    m_socket = -1;
    m_pid = -1;
}

std::optional<QByteArray> FilterProcess::exchange(const QByteArray& request)
{
    // One deadline covers the whole exchange, however many polls it takes.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_limits.timeoutMs);
    qsizetype written = 0;
    QByteArray answer;
    char buffer[65536];
    for (;;) {
        // POLLOUT is asked for only while bytes remain, since a writable socket would otherwise
        // wake poll() at once and spin the loop. Reading goes on during sending, or both sides
        // could block on full buffers.
        pollfd fd{m_socket, short(POLLIN | (written < request.size() ? POLLOUT : 0)), 0};
        const int ready = ::poll(&fd, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt; // timed out, or poll failed
        if ((fd.revents & POLLOUT) != 0) {
            // MSG_NOSIGNAL: a child that died must not take us with SIGPIPE.
            const ssize_t n =
                ::send(m_socket, request.constData() + written, size_t(request.size() - written), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return std::nullopt;
            if (n > 0)
                written += n;
        }
        if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n == 0)
                return std::nullopt; // the child ended
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                return std::nullopt;
            }
            answer.append(buffer, n);
            // The closing NUL counts too: with a limit of 10, an answer of 10 bytes plus its NUL
            // is refused.
            if (answer.size() > m_limits.maxOutputBytes)
                return std::nullopt;
            const qsizetype end = answer.indexOf('\0');
            if (end >= 0) {
                // Anything after the NUL, or before all was sent, is out of turn.
                if (end != answer.size() - 1 || written < request.size())
                    return std::nullopt;
                answer.chop(1);
                return answer;
            }
        }
    }
}

} // namespace kestrum
