#pragma once

#include "SemanticVectorCache.h"
#include "platform/SentenceEmbedder.h"

#include <QFuture>
#include <QList>
#include <QUuid>
#include <atomic>
#include <memory>

namespace kestrum {

class AILanguageSupportService;
class LanguageRecognizer;

// Set by the caller when the answer is no longer wanted; the search then
// stops early and answers nothing.
using SemanticSearchCancel = std::shared_ptr<std::atomic<bool>>;

// What the search needs of one prompt.
struct SemanticSearchItem {
    QUuid id;
    // Changes whenever any of the three texts below changes (the stored text
    // revision, bumped by every edit); a cached vector is used only while it
    // matches, so an edited prompt is found by its new text.
    quint64 textRevision = 0;
    QString title;
    // The library window's search text for the prompt (text and annotation).
    QString providerText;
    QString ocrText;
};

// Prompts close in meaning to a query, by cosine similarity of sentence
// vectors in the query's language. Prompt vectors are cached in memory for
// the life of the service. Safe to call from any thread; searches may overlap.
class SemanticSearchService {
public:
    static constexpr double minimumScore = 0.42;
    static constexpr int maxResults = 25;

    SemanticSearchService(AILanguageSupportService& languages, const SentenceEmbedder& embedder,
                          const LanguageRecognizer& recognizer);

    // Up to 25 prompt ids, best first; equal scores keep the order of `items`.
    // Blocking; call it off the main thread. Nothing once `cancel` is set;
    // vectors made before that stay cached.
    QList<QUuid> search(const QString& query, const QList<SemanticSearchItem>& items,
                        const SemanticSearchCancel& cancel = {});
    // The same on the global thread pool.
    QFuture<QList<QUuid>> searchAsync(const QString& query, QList<SemanticSearchItem> items,
                                      SemanticSearchCancel cancel = {});

    qsizetype cachedVectorCount() const;

private:
    QString languageOf(const QString& text) const;

    AILanguageSupportService& m_languages;
    const SentenceEmbedder& m_embedder;
    const LanguageRecognizer& m_recognizer;

    SemanticVectorCache m_cache;
};

} // namespace kestrum
