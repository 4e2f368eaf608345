#pragma once

#include <QString>
#include <QVariantMap>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrum {

// Writes the preferences file on a thread of its own, in the order the
// changes were made. Writing it means an fsync, which takes tens of
// milliseconds while the disk is busy: never on the thread that changed a
// preference.
class SettingsFileWriter {
public:
    // The one writer of `filePath` in this process, shared by everyone who
    // holds that file open, so that one of them reading it after another
    // wrote sees those writes once flush() returns.
    static std::shared_ptr<SettingsFileWriter> forFile(const QString& filePath);

    explicit SettingsFileWriter(QString filePath);
    // Writes what is still waiting first.
    ~SettingsFileWriter();
    SettingsFileWriter(const SettingsFileWriter&) = delete;
    SettingsFileWriter& operator=(const SettingsFileWriter&) = delete;

    void write(const QVariantMap& values);
    void remove(const QString& key);
    void clear();
    // Returns once every change handed over so far is in the file.
    void flush();

private:
    struct Change {
        bool clearAll = false;
        QVariantMap values;
        QString removed;
    };
    void hand(Change change);
    void run();

    const QString m_filePath;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Change> m_waiting;
    quint64 m_handed = 0;
    quint64 m_written = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace kestrum
