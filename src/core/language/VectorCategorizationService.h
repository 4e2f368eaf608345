#pragma once

#include "CategoryDefinition.h"
#include "platform/SentenceEmbedder.h"

#include <QHash>
#include <mutex>
#include <optional>

namespace kestrum {

class AILanguageSupportService;

// Infers the category key of a prompt text: by keywords in six languages,
// else by the closest category description in sentence-vector space, else
// "general". The languages are those available at the first use; each one's
// description vectors are made once, when it is first compared. While a
// language's model is still being made, only keywords count. Safe to use from
// any thread.
class VectorCategorizationService {
public:
    static constexpr double semanticThreshold = 0.36;

    VectorCategorizationService(AILanguageSupportService& languages, const SentenceEmbedder& embedder);

    // The rule every caller applies: fold, keywords, then meaning, then "general".
    QString categorize(const QString& text) const;
    // Both take a folded text (TextFolding::fold). A keyword scores where a
    // word of the text begins with it, not inside a word.
    std::optional<QString> bestKeywordCategory(const QString& foldedText) const;
    std::optional<QString> bestSemanticCategory(const QString& foldedText) const;

    // The languages whose sentence vectors take part, in ascending order.
    QStringList embeddingLanguages() const;

private:
    void prepare() const;
    // category name -> vector of its description in `language`
    QHash<QString, SentenceVector> descriptionVectors(const QString& language) const;

    AILanguageSupportService& m_languages;
    const SentenceEmbedder& m_embedder;

    mutable std::once_flag m_prepared;
    mutable QStringList m_embeddingLanguages;
    mutable std::mutex m_descriptionsMutex;
    // language -> category name -> vector of that category's description
    mutable QHash<QString, QHash<QString, SentenceVector>> m_descriptionVectors;
};

} // namespace kestrum
