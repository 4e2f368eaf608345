#include "SemanticSearchService.h"

#include "AILanguageSupportService.h"
#include "CosineSimilarity.h"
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

QList<QUuid> SemanticSearchService::search(const QString& rawQuery, const QList<SemanticSearchItem>& items)
{
    const QString query = rawQuery.trimmed();
    if (query.isEmpty())
        return {};
    const QString language = languageOf(query);
    if (!m_languages.currentMap().value(language, false))
        return {};
    if (!m_embedder.hasLanguage(language))
        return {};
    const auto queryVector = m_embedder.vector(query, language);
    if (!queryVector || queryVector->isEmpty())
        return {};
    const qsizetype dimensions = queryVector->size();
    const double queryNorm = std::sqrt(sumOfSquares(queryVector->constData(), dimensions));

    // Entries of prompts that are not in this search go at its end; this
    // search marks the ones it meets.
    const quint64 searchNumber = ++m_searchCounter;

    struct Hit {
        double score;
        qsizetype position;
        QUuid id;
    };
    QList<Hit> hits;

    for (qsizetype position = 0; position < items.size(); ++position) {
        const SemanticSearchItem& item = items[position];
        SentenceVector vector;
        double norm = 0;
        bool cached = false;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_cache.find(item.id);
            if (it != m_cache.end()) {
                it->lastSearch = searchNumber;
                if (it->textRevision == item.textRevision) {
                    if (it->language != language)
                        continue;
                    vector = it->vector;
                    norm = it->norm;
                    cached = true;
                } else {
                    m_cache.erase(it); // made from an older text
                }
            }
        }
        if (!cached) {
            const QString text = (item.title + QLatin1Char(' ') + item.providerText + QLatin1Char(' ') + item.ocrText)
                                     .trimmed();
            if (text.isEmpty())
                continue;
            if (languageOf(text) != language)
                continue;
            auto made = m_embedder.vector(text, language);
            if (!made)
                continue;
            vector = std::move(*made);
            norm = std::sqrt(sumOfSquares(vector.constData(), vector.size()));
            std::lock_guard lock(m_mutex);
            m_cache.insert(item.id, {item.textRevision, language, vector, norm, searchNumber});
        }
        if (vector.size() != dimensions || !(queryNorm * norm > 0))
            continue;
        const double score = dotProduct(queryVector->constData(), vector.constData(), dimensions) / (queryNorm * norm);
        if (score >= minimumScore)
            hits.append({score, position, item.id});
    }

    {
        std::lock_guard lock(m_mutex);
        m_cache.removeIf([searchNumber](QHash<QUuid, CachedVector>::iterator entry) {
            return entry->lastSearch < searchNumber;
        });
    }

    const qsizetype count = qMin<qsizetype>(maxResults, hits.size());
    std::partial_sort(hits.begin(), hits.begin() + count, hits.end(), [](const Hit& a, const Hit& b) {
        return a.score != b.score ? a.score > b.score : a.position < b.position;
    });
    QList<QUuid> ids;
    ids.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        ids << hits[i].id;
    return ids;
}

QFuture<QList<QUuid>> SemanticSearchService::searchAsync(const QString& query, QList<SemanticSearchItem> items)
{
    return QtConcurrent::run([this, query, items = std::move(items)] { return search(query, items); });
}

qsizetype SemanticSearchService::cachedVectorCount() const
{
    std::lock_guard lock(m_mutex);
    return m_cache.size();
}

} // namespace kestrum
