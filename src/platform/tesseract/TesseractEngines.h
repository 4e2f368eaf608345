#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace tesseract {
class TessBaseAPI;
}

namespace kestrum {

// Tesseract engines by language set ("deu+eng", or "osd" for script
// detection), each loaded on first use and released, with the memory it
// held, once it has not been used for `idleRelease`. An engine serves one
// caller at a time; a set may have a second engine, so that two threads can
// read with it at once. A thread of its own loads the engines asked for
// ahead of need, in the order asked, and releases idle ones, never one that
// is at work.
class TesseractEngines {
public:
    using Clock = std::chrono::steady_clock;

    static const QString scriptDetection;

    // Hands freed engine and page memory back to the system.
    static void returnFreedMemory();

    TesseractEngines(QString dataPath, Clock::duration idleRelease);
    ~TesseractEngines();
    TesseractEngines(const TesseractEngines&) = delete;
    TesseractEngines& operator=(const TesseractEngines&) = delete;

    struct Engine;

    // The use of one engine: it waits for the engine to be free, loads it
    // if need be, and on its end clears the engine's image and counts as
    // the engine's last use.
    class Lease {
    public:
        Lease(TesseractEngines& owner, std::shared_ptr<Engine> engine);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // Null when the engine cannot be loaded (tried again on the next lease).
        tesseract::TessBaseAPI* api() const { return m_api; }

    private:
        TesseractEngines& m_owner;
        std::shared_ptr<Engine> m_engine;
        std::unique_lock<std::mutex> m_lock;
        tesseract::TessBaseAPI* m_api = nullptr;
    };

    // `instance` 1 is the set's second engine.
    Lease lease(const QString& languageSet, int instance = 0);
    // The language sets with an engine loaded now, sorted, each once.
    QStringList loaded() const;
    // Whether the set's first engine is loaded now, so that a lease of it
    // waits at most for its other user.
    bool isLoaded(const QString& languageSet) const;
    // Loads the set's first engine on this object's own thread, unless it is
    // loaded already, and returns at once.
    void loadAhead(const QString& languageSet);

private:
    // Loads the engines asked for ahead and releases idle ones.
    void run();

    const QString m_dataPath;
    const Clock::duration m_idleRelease;
    mutable std::mutex m_mutex;
    std::map<QString, std::shared_ptr<Engine>> m_engines;
    std::condition_variable m_wake;
    bool m_stopping = false;
    QStringList m_toLoad;
    std::thread m_thread;
};

} // namespace kestrum
