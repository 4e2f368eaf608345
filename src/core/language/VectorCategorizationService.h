#pragma once

#include "CategoryDefinition.h"
#include "platform/CompoundWords.h"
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

    // `compounds`, when given, lets a keyword also count where a part of a
    // closed compound begins ("Kochrezept" holds "rezept").
    VectorCategorizationService(AILanguageSupportService& languages, const SentenceEmbedder& embedder,
                                const CompoundWords* compounds = nullptr);

    // The rule every caller applies: fold, keywords, then meaning, then "general".
    QString categorize(const QString& text) const;
    // Both take a folded text (TextFolding::fold). A keyword scores where it
    // stands as a word of the text or as a part of a compound, also with an
    // inflection ending (KeywordMatcher), not inside another word.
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
    const CompoundWords* m_compounds;

    mutable std::once_flag m_prepared;
    mutable QStringList m_embeddingLanguages;
    mutable std::mutex m_descriptionsMutex;
    // language -> category name -> vector of that category's description
    mutable QHash<QString, QHash<QString, SentenceVector>> m_descriptionVectors;
};

} // namespace kestrum
