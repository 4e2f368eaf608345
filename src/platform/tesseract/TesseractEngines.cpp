#include "TesseractEngines.h"
#include "platform/HeapTrim.h"

#include <QFile>

#include <atomic>
#include <tesseract/baseapi.h>

namespace kestrum {

const QString TesseractEngines::scriptDetection = QStringLiteral("osd");

struct TesseractEngines::Engine {
    explicit Engine(QString languageSet)
        : languages(std::move(languageSet))
    {
    }

    const QString languages;
    std::mutex mutex;
    // Null until loaded and once released.
    std::unique_ptr<tesseract::TessBaseAPI> api;
    std::atomic<bool> loaded = false;
    Clock::time_point lastUsed;
};

TesseractEngines::TesseractEngines(QString dataPath, Clock::duration idleRelease)
    : m_dataPath(std::move(dataPath))
    , m_idleRelease(idleRelease)
    , m_thread([this] { run(); })
{
}

TesseractEngines::~TesseractEngines()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

TesseractEngines::Lease TesseractEngines::lease(const QString& languageSet, int instance)
{
    std::shared_ptr<Engine> engine;
    {
        std::lock_guard lock(m_mutex);
        const QString key = instance == 0 ? languageSet : languageSet + QStringLiteral("#%1").arg(instance + 1);
        auto& slot = m_engines[key];
        if (!slot)
            slot = std::make_shared<Engine>(languageSet);
        engine = slot;
    }
    return Lease(*this, std::move(engine));
}

TesseractEngines::Lease::Lease(TesseractEngines& owner, std::shared_ptr<Engine> engine)
    : m_owner(owner)
    , m_engine(std::move(engine))
    , m_lock(m_engine->mutex)
{
    if (!m_engine->api) {
        auto fresh = std::make_unique<tesseract::TessBaseAPI>();
        const QByteArray path = QFile::encodeName(m_owner.m_dataPath);
        const QByteArray languages = m_engine->languages.toLatin1();
        // Script detection needs the older engine; reading uses the LSTM one.
        const bool detection = m_engine->languages == scriptDetection;
        const auto mode = detection ? tesseract::OEM_TESSERACT_ONLY : tesseract::OEM_LSTM_ONLY;
        if (fresh->Init(path.constData(), languages.constData(), mode) == 0) {
            fresh->SetVariable("debug_file", "/dev/null");
            // The older engine adapts to what it has seen; a script decision
            // should depend on the image alone.
            if (detection)
                fresh->SetVariable("classify_enable_learning", "0");
            // Tesseract's second, inverted reading of unsure lines stays on:
            // a dark page is inverted before it gets here, and on a light one
            // it costs nothing measurable and is what reads the text of a
            // dark panel (a sidebar, a terminal) inside it.
            m_engine->api = std::move(fresh);
            m_engine->loaded = true;
        }
    }
    m_api = m_engine->api.get();
}

TesseractEngines::Lease::~Lease()
{
    if (m_api)
        m_api->Clear();
    m_engine->lastUsed = Clock::now();
    m_lock.unlock();
    m_owner.m_wake.notify_all();
}

QStringList TesseractEngines::loaded() const
{
    QStringList sets;
    std::lock_guard lock(m_mutex);
    for (const auto& [key, engine] : m_engines) {
        if (engine->loaded && !sets.contains(engine->languages))
            sets << engine->languages;
    }
    sets.sort();
    return sets;
}

bool TesseractEngines::isLoaded(const QString& languageSet) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_engines.find(languageSet);
    return it != m_engines.end() && it->second->loaded;
}

void TesseractEngines::loadAhead(const QString& languageSet)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_engines.find(languageSet);
        if ((it != m_engines.end() && it->second->loaded) || m_toLoad.contains(languageSet))
            return;
        m_toLoad << languageSet;
    }
    m_wake.notify_all();
}

void TesseractEngines::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_toLoad.isEmpty()) {
            // Loaded here, one after another, the allocations an engine keeps
            // come from this thread's heap and not from a new one each time.
            const QString set = m_toLoad.takeFirst();
            lock.unlock();
            lease(set);
            lock.lock();
            continue;
        }
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        bool released = false;
        for (auto it = m_engines.begin(); it != m_engines.end();) {
            Engine& engine = *it->second;
            std::unique_lock use(engine.mutex, std::try_to_lock);
            if (!use.owns_lock()) {
                // At work. Its use ends with a wake-up, which may come before
                // this thread waits: look again when it could be idle at the
                // earliest.
                next = std::min(next, now + m_idleRelease);
                ++it;
                continue;
            }
            if (!engine.api) {
                ++it;
                continue;
            }
            if (now - engine.lastUsed >= m_idleRelease) {
                engine.api.reset();
                engine.loaded = false;
                released = true;
                use.unlock();
                it = m_engines.erase(it);
                continue;
            }
            next = std::min(next, engine.lastUsed + m_idleRelease);
            ++it;
        }
        if (released) {
            // Tesseract keeps every dictionary it has loaded in a cache of
            // its own until told to let go of those no engine uses.
            tesseract::TessBaseAPI::ClearPersistentCache();
            TesseractEngines::returnFreedMemory();
        }
        if (next == Clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, next);
    }
}

// Freed engine and page memory goes back to the system, not only to the
// allocator's free lists, so that the process shrinks after a capture.
void TesseractEngines::returnFreedMemory()
{
    HeapTrim::trim();
}

} // namespace kestrum
