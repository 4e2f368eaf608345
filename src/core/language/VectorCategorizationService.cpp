/*
 * Finds a category for a text in two steps: counting keywords, then, if none matched, comparing
 * sentence vectors. categorize() folds the text once and hands it to both steps. The semantic step
 * fixes its list of languages through prepare(), embeds the text in each of them in parallel, and
 * compares the results with the category descriptions' vectors, which are cached per language.
 * Those caches are mutable members filled from const methods, guarded by a once flag and a mutex.
 */
#include "VectorCategorizationService.h"

#include "AILanguageSupportService.h"
#include "CosineSimilarity.h"
#include "KeywordMatcher.h"
#include "core/async/ParallelFilter.h"
#include "core/text/TextFolding.h"

#include <vector>

namespace kestrum {

VectorCategorizationService::VectorCategorizationService(AILanguageSupportService& languages,
                                                         const SentenceEmbedder& embedder,
                                                         const CompoundWords* compounds)
    : m_languages(languages)
    , m_embedder(embedder)
    , m_compounds(compounds)
{
}

void VectorCategorizationService::prepare() const
{
    // The list is written only inside this call, so after prepare() it can be read without a lock.
    // A language that becomes available later is not added.
    std::call_once(m_prepared, [this] {
        for (const QString& language : m_languages.availableLanguages()) {
            if (m_embedder.hasLanguage(language))
                m_embeddingLanguages << language;
        }
    });
}

QHash<QString, SentenceVector> VectorCategorizationService::descriptionVectors(const QString& language) const
{
    {
        // The lock covers only the lookup and the copy, so the caller's map is unaffected by later
        // inserts for other languages.
        std::lock_guard lock(m_descriptionsMutex);
        const auto made = m_descriptionVectors.constFind(language);
        if (made != m_descriptionVectors.constEnd())
            return *made;
    }
    // Made unlocked: other languages are made at the same time.
    QHash<QString, SentenceVector> vectors;
    for (const CategoryDefinition& category : CategoryDefinition::all()) {
        const auto description = category.semanticDescriptions.constFind(language);
        if (description == category.semanticDescriptions.constEnd())
            continue;
        // A category without a description or a vector in this language is left out of the map,
        // and the comparison skips it.
        if (auto v = m_embedder.vector(*description, language))
            vectors.insert(category.name, std::move(*v));
    }
    std::lock_guard lock(m_descriptionsMutex);
    // A caller that made them meanwhile made the same.
    const auto made = m_descriptionVectors.constFind(language);
    // The lookup is repeated because the lock was released in between; the first stored map is
    // kept.
    return made != m_descriptionVectors.constEnd() ? *made : *m_descriptionVectors.insert(language, vectors);
}

QString VectorCategorizationService::categorize(const QString& text) const
{
    const QString folded = TextFolding::fold(text);
    // A single keyword hit settles the category, however close another category's description may
    // be in meaning.
    if (auto key = bestKeywordCategory(folded))
        return *key;
    if (auto key = bestSemanticCategory(folded))
        return *key;
    return CategoryDefinition::fallbackName();
}

std::optional<QString> VectorCategorizationService::bestKeywordCategory(const QString& foldedText) const
{
    const QList<CategoryDefinition>& categories = CategoryDefinition::all();
    const CategoryDefinition* best = nullptr;
    int bestScore = 0;
    KeywordMatcher matcher(foldedText, m_compounds);
    for (const CategoryDefinition& category : categories) {
        int score = 0;
        for (const QString& keyword : category.keywords) {
            const QString folded = TextFolding::fold(keyword);
            // A keyword of several words counts 3 and a single word 1, so one matched phrase and
            // one word (4) beat three single words (3).
            if (matcher.contains(folded))
                score += folded.contains(QLatin1Char(' ')) ? 3 : 1;
        }
        // Equal scores go to the name that sorts first, so the result does not depend on the order
        // of the categories.
        if (!best || score > bestScore || (score == bestScore && category.name < best->name)) {
            best = &category;
            bestScore = score;
        }
    }
    // The first category becomes best even with a score of 0, so a non-null pointer alone does not
    // mean that a keyword matched.
    if (best && bestScore >= 1)
        return best->name;
    return std::nullopt;
}

std::optional<QString> VectorCategorizationService::bestSemanticCategory(const QString& foldedText) const
{
    prepare();
    // Until every language's model is made (minutes after installing) the
    // meaning step is left out, so a capture never waits for it and never
    // gets a category the full set of languages would not give.
    for (const QString& language : std::as_const(m_embeddingLanguages)) {
        if (m_embedder.isPreparing(language))
            return std::nullopt;
    }
    // The first text after a launch or an idle release loads every
    // language's lexicon and dictionary (hundreds of ms each): the languages
    // are taken on several threads.
    const QStringList& languages = m_embeddingLanguages;
    // Both vectors get their full size before the threads start. Each part writes only the
    // elements at its own index, so no lock is needed here.
    std::vector<std::optional<SentenceVector>> made(size_t(languages.size()));
    std::vector<QHash<QString, SentenceVector>> described(size_t(languages.size()));
    runPartsInParallel(made.size(), [&](size_t i) {
        made[i] = m_embedder.vector(foldedText, languages[qsizetype(i)]);
        // Descriptions are fetched only where the text itself has a vector; without one there is
        // nothing to compare.
        if (made[i])
            described[i] = descriptionVectors(languages[qsizetype(i)]);
    });
    QList<std::pair<QString, SentenceVector>> textVectors;
    QHash<QString, QHash<QString, SentenceVector>> descriptions;
    // Collected by index, not by which thread finished first, so ties below are settled the same
    // way on each run.
    for (size_t i = 0; i < made.size(); ++i) {
        if (!made[i])
            continue;
        textVectors.append({languages[qsizetype(i)], std::move(*made[i])});
        descriptions.insert(languages[qsizetype(i)], std::move(described[i]));
    }
    if (textVectors.isEmpty())
        return std::nullopt;

    // Starting at the threshold makes it a strict lower bound: a score of exactly 0.36 gives no
    // category. With 0.38 and then 0.41, the second replaces the first; an equal later score does
    // not.
    double best = semanticThreshold;
    std::optional<QString> result;
    for (const CategoryDefinition& category : CategoryDefinition::all()) {
        for (const auto& [language, vector] : textVectors) {
            const QHash<QString, SentenceVector>& vectors = descriptions[language];
            const auto categoryVector = vectors.constFind(category.name);
            if (categoryVector == vectors.constEnd())
                continue;
            // A pair without a defined similarity counts as 0, which is below the threshold and
            // cannot win.
            const double score = cosineSimilarity(vector, *categoryVector).value_or(0.0);
            if (score > best) {
                best = score;
                result = category.name;
            }
        }
    }
    return result;
}

QStringList VectorCategorizationService::embeddingLanguages() const
{
    prepare();
    return m_embeddingLanguages;
}

} // namespace kestrum
