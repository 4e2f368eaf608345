#pragma once

#include <QString>
#include <QtGlobal>

namespace kestrum::bench {

// Notes when text files arrive in a folder (linked in, renamed into it or
// written in place), through inotify.
class FileArrivals {
public:
    explicit FileArrivals(const QString& folder);
    ~FileArrivals();
    FileArrivals(const FileArrivals&) = delete;
    FileArrivals& operator=(const FileArrivals&) = delete;

    bool ok() const { return m_fd >= 0 && m_watch >= 0; }
    int fd() const { return m_fd; }
    // Reads the pending events: the time of the first ".txt" arrival since
    // the last reset() is kept.
    void poll();
    void reset() { m_firstNs = 0; }
    qint64 firstArrivalNs() const { return m_firstNs; }

private:
    int m_fd = -1;
    int m_watch = -1;
    qint64 m_firstNs = 0;
};

} // namespace kestrum::bench
