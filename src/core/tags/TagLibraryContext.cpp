/*
 * Counts, for each tag key, the categories it appears in and the prompts that carry it, and judges
 * from both whether the key is too common. fromPrompts filters the records and resolves displayed
 * names, fromCountedPrompts reduces them to two hashes, and isTooGeneric reads those. Counting
 * goes through keysOf, so a key given to isTooGeneric must be trimmed and lower-cased the same way
 * to be found.
 */
#include "TagLibraryContext.h"

#include "TagDisplayNames.h"
#include "TagText.h"
#include "core/settings/AppLanguage.h"

namespace kestrum {

TagLibraryContext::TagLibraryContext(QHash<QString, QSet<QString>> tagCategories, QHash<QString, qint64> tagUsages,
                                     qint64 promptCount)
    : m_tagCategories(std::move(tagCategories))
    , m_tagUsages(std::move(tagUsages))
    , m_promptCount(promptCount)
{
}

TagLibraryContext TagLibraryContext::fromCountedPrompts(const QList<CountedPrompt>& prompts)
{
    QHash<QString, QSet<QString>> categories;
    QHash<QString, qint64> usages;
    for (const CountedPrompt& prompt : prompts) {
        for (const QString& key : keysOf(prompt.tags)) {
            // The set absorbs repeated categories; the usage count grows once per prompt because
            // keysOf has already dropped duplicates.
            categories[key].insert(prompt.category);
            usages[key] += 1;
        }
    }
    return TagLibraryContext(std::move(categories), std::move(usages), prompts.size());
}

QStringList TagLibraryContext::keysOf(const QStringList& names)
{
    QStringList keys;
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString key = TagText::lowered(TagText::trimmed(name));
        if (!TagText::hasAtLeastGraphemes(key, 3) || seen.contains(key))
            continue;
        seen.insert(key);
        keys.append(key);
    }
    return keys;
}

TagLibraryContext TagLibraryContext::fromPrompts(const QList<PromptItem>& prompts, const QString& language)
{
    QList<CountedPrompt> counted;
    for (const PromptItem& prompt : prompts) {
        if (prompt.isArchived || prompt.captureType() == PromptCaptureType::screenshot)
            continue;
        counted.append(CountedPrompt{prompt.category, TagDisplayNames::tags(prompt, language)});
    }
    return fromCountedPrompts(counted);
}

TagLibraryContext TagLibraryContext::fromPrompts(const QList<PromptItem>& prompts)
{
    return fromPrompts(prompts, currentAppLanguageCode());
}

bool TagLibraryContext::isTooGeneric(const QString& key) const
{
    const auto categories = m_tagCategories.constFind(key);
    // The test of the prompt count also keeps the division below from dividing by zero.
    if (categories == m_tagCategories.constEnd() || categories->size() < 3 || m_promptCount <= 0)
        return false;
    // With 40 counted prompts, a key in 3 categories is too generic from 6 uses (6 / 40 = 0.15); 5
    // uses (0.125) are still fine.
    const double share = double(m_tagUsages.value(key, 0)) / double(m_promptCount);
    return share >= 0.15;
}

} // namespace kestrum
