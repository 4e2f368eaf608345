/*
 * Ranks prompts by how close their sentence vectors lie to the query's. search() settles the
 * language and vector of the query, lets the cache score what it holds through the `keep`
 * callback, makes and stores the missing vectors itself, and sorts the hits last. Each early exit
 * gives an empty list. searchAsync() runs the same code on the background pool with a bare `this`,
 * so the service has to outlive the task.
 */
#include "SemanticSearchService.h"

#include "AILanguageSupportService.h"
#include "CosineSimilarity.h"
#include "core/async/BackgroundPool.h"
#include "platform/LanguageRecognizer.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace kestrum {

SemanticSearchService::SemanticSearchService(AILanguageSupportService& languages, const SentenceEmbedder& embedder,
                                             const LanguageRecognizer& recognizer)
    : m_languages(languages)
    , m_embedder(embedder)
    , m_recognizer(recognizer)
{
}

QString SemanticSearchService::languageOf(const QString& text) const
{
    return m_recognizer.dominantLanguage(text).value_or(QStringLiteral("en"));
}

QList<QUuid> SemanticSearchService::search(const QString& rawQuery, const QList<SemanticSearchItem>& items,
                                           const SemanticSearchCancel& cancel)
{
    // Relaxed order is enough, since the flag guards no other data. A null `cancel` counts as not
    // set.
    auto cancelled = [&cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    const QString query = rawQuery.trimmed();
    if (query.isEmpty())
        return {};
    const QString language = languageOf(query);
    // A language missing from the map counts as switched off.
    if (!m_languages.currentMap().value(language, false))
        return {};
    if (!m_embedder.hasLanguage(language) || cancelled())
        return {};
    const auto queryVector = m_embedder.vector(query, language);
    if (!queryVector || queryVector->isEmpty())
        return {};
    const qsizetype dimensions = queryVector->size();
    const double queryNorm = std::sqrt(sumOfSquares(queryVector->constData(), dimensions));

    struct Hit {
        double score;
        qsizetype position;
    };
    QList<Hit> hits;
    const double* queryData = queryVector->constData();
    auto keep = [&](qsizetype position, const SemanticVectorCache::StoredVector& vector, double norm) {
        // Vectors of another length have no dot product with the query, and a norm product of zero
        // or NaN would spoil the score and the sorting below.
        if (vector.size() != dimensions || !(queryNorm * norm > 0))
            return;
        const double score = dotProduct(queryData, vector.constData(), dimensions) / (queryNorm * norm);
        if (score >= minimumScore)
            hits.append({score, position});
    };

    // Cached vectors are scored during the scan; the missing ones are made
    // here, outside the cache's lock.
    if (cancelled())
        return {};
    const QList<qsizetype> missing = m_cache.scan(items, language, keep);
    for (const qsizetype position : missing) {
        // Each vector made is kept: a search started again goes on from here.
        if (cancelled())
            return {};
        const SemanticSearchItem& item = items[position];
        const QString text =
            (item.title + QLatin1Char(' ') + item.providerText + QLatin1Char(' ') + item.ocrText).trimmed();
        // Nothing is stored for an item in another language, so it stays missing, and its language
        // is tested again, until a search in that language stores a vector.
        if (text.isEmpty() || languageOf(text) != language)
            continue;
        const auto made = m_embedder.vector(text, language);
        if (!made)
            continue;
        // Scored from the stored copy, so a later search ranks it the same.
        SemanticVectorCache::StoredVector stored(made->begin(), made->end());
        const double norm = std::sqrt(sumOfSquares(stored.constData(), stored.size()));
        // Has to come before store(), which takes the vector by move.
        keep(position, stored, norm);
        m_cache.store(item.id, item.textRevision, language, std::move(stored), norm);
    }

    if (cancelled())
        return {};
    // Best first; equal scores in the order of the list.
    const qsizetype count = qMin<qsizetype>(maxResults, hits.size());
    // Only the first `count` places need sorting. The position decides ties because cached hits
    // were added before new ones: with 0.5 at position 3 from the cache and 0.5 at position 1 just
    // made, position 1 still comes first.
    std::partial_sort(hits.begin(), hits.begin() + count, hits.end(), [](const Hit& a, const Hit& b) {
        return a.score != b.score ? a.score > b.score : a.position < b.position;
    });
    QList<QUuid> ids;
    ids.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        ids << items[hits[i].position].id;
    return ids;
}

QFuture<QList<QUuid>> SemanticSearchService::searchAsync(const QString& query, QList<SemanticSearchItem> items,
                                                         SemanticSearchCancel cancel)
{
    return QtConcurrent::run(backgroundPool(), [this, query, items = std::move(items), cancel = std::move(cancel)] {
        return search(query, items, cancel);
    });
}

qsizetype SemanticSearchService::cachedVectorCount() const
{
    return m_cache.size();
}

} // namespace kestrum
