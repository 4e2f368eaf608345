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
// "general". The description vectors are made once, at the first use, for the
// languages available then. Safe to use from any thread.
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

    AILanguageSupportService& m_languages;
    const SentenceEmbedder& m_embedder;

    mutable std::once_flag m_prepared;
    mutable QStringList m_embeddingLanguages;
    // category name -> language -> vector of that category's description
    mutable QHash<QString, QHash<QString, SentenceVector>> m_categoryVectors;
};

} // namespace kestrum
