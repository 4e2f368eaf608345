/*
 * Answers a translation request from what is already known where it can and passes the rest to the
 * bridge. translate() goes through its checks from cheap to costly: text length, equal languages,
 * cache, failed pairs, translator support, and then the bridge's queue. A continuation on the
 * bridge's future fills the cache, while the bridge's pairFailed signal fills the set of failed
 * pairs. Both live in a shared State, which continuations hold on to, so an answer that arrives
 * after the service is destroyed still has somewhere to go.
 */
#include "TranslationService.h"

#include "Graphemes.h"
#include "TagTranslationBridge.h"
#include "platform/Translator.h"

#include <QHash>
#include <QSet>
#include <mutex>

namespace kestrum {

// Shared with the continuations of requests still in flight.
struct TranslationService::State {
    // The cache and the failed pairs have a mutex each, and each method here takes just one of
    // them, so there is no lock order to keep.
    std::mutex cacheMutex;
    QHash<QString, QString> cache;
    mutable std::mutex failedMutex;
    QSet<QString> failedPairs;

    std::optional<QString> cached(const QString& key)
    {
        std::lock_guard lock(cacheMutex);
        const auto it = cache.constFind(key);
        if (it == cache.constEnd())
            return std::nullopt;
        // Copies the value while the lock is held; a reference could dangle after another thread's
        // insert.
        return *it;
    }
    void store(const QString& key, const QString& value)
    {
        std::lock_guard lock(cacheMutex);
        cache.insert(key, value);
    }
    bool isFailed(const QString& pair) const
    {
        std::lock_guard lock(failedMutex);
        return failedPairs.contains(pair);
    }
    void markFailed(const QString& pair)
    {
        std::lock_guard lock(failedMutex);
        failedPairs.insert(pair);
    }
};

namespace {

QString pairKey(const QString& from, const QString& to)
{
    return from + QLatin1Char('|') + to;
}

QFuture<std::optional<QString>> answered(std::optional<QString> value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

} // namespace

TranslationService::TranslationService(const Translator& translator, TagTranslationBridge& bridge, QObject* parent)
    : QObject(parent)
    , m_translator(translator)
    , m_bridge(bridge)
    , m_state(std::make_shared<State>())
{
    // Runs inside the emit, on the emitting thread, so the pair is marked before the emit returns.
    // The lambda holds the state, not the service.
    connect(&m_bridge, &TagTranslationBridge::pairFailed, this,
            [state = m_state](const QString& source, const QString& target) {
                state->markFailed(pairKey(source, target));
            },
            Qt::DirectConnection);
}

TranslationService::~TranslationService() = default;

QFuture<std::optional<QString>> TranslationService::translate(const QString& text, const QString& from,
                                                              const QString& to)
{
    const QString trimmed = text.trimmed();
    // The limit applies after trimming: 200 characters pass, 201 are answered with nothing.
    if (trimmed.isEmpty() || Graphemes::count(trimmed) > maxTextLength)
        return answered(std::nullopt);
    if (from == to)
        return answered(trimmed);

    // " Hello " from en to de gives the key "en|de|hello". The cache is read before the failed
    // pairs, so translations made before a pair failed are still served.
    const QString cacheKey = pairKey(from, to) + QLatin1Char('|') + trimmed.toLower();
    if (auto hit = m_state->cached(cacheKey))
        return answered(std::move(hit));

    const QString pair = pairKey(from, to);
    if (m_state->isFailed(pair))
        return answered(std::nullopt);
    if (m_translator.availability(from, to) == TranslationAvailability::Unsupported) {
        m_state->markFailed(pair);
        return answered(std::nullopt);
    }

    return m_bridge.request(trimmed, from, to)
        .then([state = m_state, cacheKey](std::optional<QString> result) -> std::optional<QString> {
            // An empty result is not cached, so a later call for the same text asks the bridge
            // again.
            if (!result || result->isEmpty())
                return std::nullopt;
            state->store(cacheKey, *result);
            return result;
        });
}

void TranslationService::markPairFailed(const QString& from, const QString& to)
{
    m_state->markFailed(pairKey(from, to));
}

bool TranslationService::isPairFailed(const QString& from, const QString& to) const
{
    return m_state->isFailed(pairKey(from, to));
}

bool TranslationService::mayTranslate(const QString& from, const QString& to) const
{
    if (from == to)
        return true;
    // Unlike translate(), this does not record an unsupported pair as failed.
    return !isPairFailed(from, to) && m_translator.availability(from, to) != TranslationAvailability::Unsupported;
}

} // namespace kestrum
