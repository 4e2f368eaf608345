/*
 * Keeps running counts of how many prompts carry each tag key, in total and per category, so a
 * changed prompt costs only its own keys. set() takes the prompt's stored contribution out of the
 * counts before it adds the new one. The counts stay right because remove() gets exactly what
 * add() was given earlier. context() turns them into a TagLibraryContext.
 */
#include "TagLibraryTally.h"

namespace kestrum {

void TagLibraryTally::set(const QUuid& id, const std::optional<TagLibraryContext::CountedPrompt>& counted)
{
    const auto old = m_prompts.constFind(id);
    if (old != m_prompts.constEnd()) {
        // Must come before the erase: remove() reads the contribution through this iterator.
        remove(*old);
        m_prompts.erase(old);
    }
    if (!counted)
        return;
    Contribution contribution{shared(counted->category), TagLibraryContext::keysOf(counted->tags)};
    // A library has few distinct keys and categories but many prompts: each
    // prompt keeps copies that share the tally's own strings.
    for (QString& key : contribution.keys)
        key = shared(key);
    contribution.keys.squeeze();
    add(contribution);
    m_prompts.insert(id, std::move(contribution));
}

// QString shares its buffer between copies, so returning the stored equal string lets many prompts
// point to one buffer.
QString TagLibraryTally::shared(const QString& text)
{
    const auto known = m_strings.constFind(text);
    if (known != m_strings.constEnd())
        return *known;
    m_strings.insert(text);
    return text;
}

void TagLibraryTally::clear()
{
    m_strings.clear();
    m_prompts.clear();
    m_categories.clear();
    m_usages.clear();
}

void TagLibraryTally::add(const Contribution& contribution)
{
    for (const QString& key : contribution.keys) {
        m_categories[key][contribution.category] += 1;
        m_usages[key] += 1;
    }
}

// Entries that reach zero are erased, because context() lists each category it finds, whatever its
// count.
void TagLibraryTally::remove(const Contribution& contribution)
{
    for (const QString& key : contribution.keys) {
        auto categories = m_categories.find(key);
        if (categories != m_categories.end()) {
            auto count = categories->find(contribution.category);
            if (count != categories->end() && --*count <= 0)
                categories->erase(count);
            if (categories->isEmpty())
                m_categories.erase(categories);
        }
        auto usage = m_usages.find(key);
        if (usage != m_usages.end() && --*usage <= 0)
            m_usages.erase(usage);
    }
}

TagLibraryContext TagLibraryTally::context() const
{
    QHash<QString, QSet<QString>> categories;
    categories.reserve(m_categories.size());
    for (auto it = m_categories.constBegin(); it != m_categories.constEnd(); ++it) {
        QSet<QString>& set = categories[it.key()];
        for (auto c = it->constBegin(); c != it->constEnd(); ++c)
            set.insert(c.key());
    }
    // The size of m_prompts also covers prompts without keys, which leave no trace in the two
    // count tables.
    return TagLibraryContext(std::move(categories), m_usages, m_prompts.size());
}

} // namespace kestrum
