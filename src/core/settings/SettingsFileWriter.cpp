/*
 * Queues preference changes from several threads and lets one worker thread apply them to a
 * QSettings object. One mutex guards the queue, the stop flag and two counters: changes handed
 * over and changes processed. Comparing the counters is how flush() knows when to return. The file
 * work runs with the mutex released, so callers can keep queueing meanwhile.
 */
#include "SettingsFileWriter.h"

#include <QFileInfo>
#include <QHash>
#include <QSettings>

namespace kestrum {

std::shared_ptr<SettingsFileWriter> SettingsFileWriter::forFile(const QString& filePath)
{
    static std::mutex mutex;
    // Weak pointers let a writer end with its last holder; the absolute path as key makes relative
    // and absolute spellings share one writer.
    static QHash<QString, std::weak_ptr<SettingsFileWriter>> writers;
    const QString key = QFileInfo(filePath).absoluteFilePath();
    std::lock_guard lock(mutex);
    std::shared_ptr<SettingsFileWriter> writer = writers.value(key).lock();
    if (!writer) {
        writer = std::make_shared<SettingsFileWriter>(filePath);
        writers.insert(key, writer);
    }
    return writer;
}

// The thread starts inside the initialiser list and uses the other members at once, so m_thread
// must stay the last member declared.
SettingsFileWriter::SettingsFileWriter(QString filePath)
    : m_filePath(std::move(filePath))
    , m_thread([this] { run(); })
{
}

SettingsFileWriter::~SettingsFileWriter()
{
    {
        // Setting the flag under the mutex keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SettingsFileWriter::write(const QVariantMap& values)
{
    hand({false, values, {}});
}

void SettingsFileWriter::remove(const QString& key)
{
    hand({false, {}, key});
}

void SettingsFileWriter::clear()
{
    hand({true, {}, {}});
}

void SettingsFileWriter::hand(Change change)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(change));
        ++m_handed;
    }
    m_wake.notify_one();
}

void SettingsFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    // Changes handed over after this point are not waited for, so steady writes from other threads
    // cannot hold the caller forever.
    const quint64 target = m_handed;
    m_done.wait(lock, [&] { return m_written >= target; });
}

void SettingsFileWriter::run()
{
    // Made on this thread: the object is used here only.
    QSettings settings(m_filePath, QSettings::IniFormat);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
        if (m_waiting.empty())
            return; // stopping, all written
        // Everything waiting goes out in one write of the file.
        std::deque<Change> batch;
        batch.swap(m_waiting);
        // Read in the same locked section as the swap, so it counts exactly the changes taken so
        // far. With three handed over, upTo is 3; a fourth arriving during the sync waits for the
        // next round.
        const quint64 upTo = m_handed;
        lock.unlock();
        for (const Change& change : batch) {
            if (change.clearAll)
                settings.clear();
            for (auto it = change.values.cbegin(); it != change.values.cend(); ++it)
                settings.setValue(it.key(), it.value());
            // An empty key means no removal; QSettings::remove("") would delete every key.
            if (!change.removed.isEmpty())
                settings.remove(change.removed);
        }
        settings.sync();
        lock.lock();
        m_written = upTo;
        m_done.notify_all();
    }
}

} // namespace kestrum
