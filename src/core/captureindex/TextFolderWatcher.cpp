/*
 * Collects the names of changed files in one folder from a non-blocking inotify queue. The
 * constructor opens the queue and sets the watch; each drain() empties the queue and sets the
 * watch again if it is gone. Whenever events may have been missed, drain() reports `lost` besides
 * the names it did get.
 */
#include "TextFolderWatcher.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace kestrum {
namespace {

constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
// IN_ONLYDIR makes setting the watch fail when the path is not a folder.
constexpr uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

TextFolderWatcher::TextFolderWatcher(const QString& folder)
    : m_folder(folder)
    , m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    addWatch();
}

TextFolderWatcher::~TextFolderWatcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TextFolderWatcher::addWatch()
{
    if (m_fd < 0)
        return false;
    m_watch = inotify_add_watch(m_fd, QFile::encodeName(m_folder).constData(), kFileEvents | kFolderEvents);
    return m_watch >= 0;
}

TextFolderWatcher::Changes TextFolderWatcher::drain()
{
    Changes changes;
    if (m_fd < 0) {
        changes.lost = true;
        return changes;
    }
    const bool hadWatch = m_watch >= 0;
    QSet<QString> seen;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        // An empty queue ends the loop here, since the non-blocking read fails instead of waiting.
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                changes.lost = true;
                continue;
            }
            // A watch follows a moved folder, not its path, so it is removed by hand. That queues
            // an IN_IGNORED, which this loop still reads before addWatch() runs below, so it
            // cannot clear the new watch.
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The folder went away or was replaced: what it holds now is unknown.
                if (event->mask & IN_MOVE_SELF)
                    inotify_rm_watch(m_fd, event->wd);
                m_watch = -1;
                changes.lost = true;
                continue;
            }
            if (event->len == 0)
                continue;
            const QString name = QFile::decodeName(event->name);
            if (!seen.contains(name)) {
                seen.insert(name);
                changes.names.append(name);
            }
        }
    }
    // Even when the new watch succeeds, changes made while there was none are unknown.
    if (!hadWatch || m_watch < 0) {
        if (m_watch < 0)
            addWatch();
        changes.lost = true;
    }
    return changes;
}

} // namespace kestrum
