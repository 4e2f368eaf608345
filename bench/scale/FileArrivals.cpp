/*
 * Turns the inotify events of one folder into the time at which a name ending in ".txt" was first
 * seen. The constructor sets the watch; poll() empties the descriptor without blocking, and the
 * time it keeps stands until reset().
 */
#include "FileArrivals.h"

#include "MonotonicClock.h"

#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace kestrum::bench {

FileArrivals::FileArrivals(const QString& folder)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd >= 0)
        m_watch = inotify_add_watch(m_fd, folder.toLocal8Bit().constData(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
}

FileArrivals::~FileArrivals()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FileArrivals::poll()
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            return;
        // One time serves the whole batch: the moment it was read, not the moment the kernel
        // queued each event.
        const qint64 now = monotonicNs();
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            const char* name = event->len ? event->name : "";
            const size_t size = std::strlen(name);
            // QSaveFile writes an unnamed file and links it in when complete
            // (IN_CREATE), or renames a temporary one into place (IN_MOVED_TO).
            if (!m_firstNs && size > 4 && std::strcmp(name + size - 4, ".txt") == 0)
                m_firstNs = now;
            // Records differ in length; len counts the name's null padding too, so this lands on
            // the next header.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace kestrum::bench
