/*
 * Tallies the displayed tag names of the library's prompts into a sorted list. A single pass
 * groups names by their lower-cased form, with counts and spellings in two hashes and the order of
 * first sight in a list. The entries are then built from that list and sorted.
 */
#include "TagLibraryStats.h"

#include "TagDisplayNames.h"
#include "TagText.h"
#include "core/settings/AppLanguage.h"

#include <QCollator>
#include <QHash>
#include <algorithm>

namespace kestrum {

TagLibraryStats TagLibraryStats::build(const QList<PromptItem>& prompts, const QString& language)
{
    QHash<QString, qint64> counts;
    QHash<QString, QString> display;
    QList<QString> keys; // first-seen order, so equal names sort the same every time
    for (const PromptItem& prompt : prompts) {
        if (prompt.isArchived || prompt.captureType() == PromptCaptureType::screenshot)
            continue;
        for (const QString& name : TagDisplayNames::tags(prompt, language)) {
            const QString t = TagText::trimmed(name);
            // The letter test drops names such as "2024", which TagLibraryContext::keysOf would
            // keep.
            if (!TagText::hasAtLeastGraphemes(t, 3) || !TagText::containsLetter(t))
                continue;
            const QString key = TagText::lowered(t);
            // Must come before the increment below, which creates the entry and would make the key
            // look already listed.
            if (!counts.contains(key))
                keys.append(key);
            counts[key] += 1;
            // Overwritten on each occurrence: "Git" followed by "GIT" gives one entry "GIT" with a
            // count of 2.
            display[key] = t;
        }
    }

    TagLibraryStats stats;
    for (const QString& key : std::as_const(keys))
        stats.entries.append(Entry{display.value(key), counts.value(key)});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(stats.entries.begin(), stats.entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return collator.compare(a.tag, b.tag) < 0;
    });
    return stats;
}

TagLibraryStats TagLibraryStats::build(const QList<PromptItem>& prompts)
{
    return build(prompts, currentAppLanguageCode());
}

} // namespace kestrum
