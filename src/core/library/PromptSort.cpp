/*
 * Turns sort orders into text and back, and decides which of two prompts goes first. One template
 * holds the ordering rules and runs either on full keys, comparing QDateTime, or on small entries,
 * comparing milliseconds. sortPrompts() in the header builds the entries and sorts through the
 * second form.
 */
#include "PromptSort.h"

namespace kestrum {

const QList<PromptSort>& allPromptSorts()
{
    static const QList<PromptSort> all{PromptSort::newest, PromptSort::oldest, PromptSort::rating,
                                       PromptSort::mostUsed};
    return all;
}

QString rawValue(PromptSort sort)
{
    switch (sort) {
    case PromptSort::newest: return QStringLiteral("newest");
    case PromptSort::oldest: return QStringLiteral("oldest");
    case PromptSort::rating: return QStringLiteral("rating");
    case PromptSort::mostUsed: return QStringLiteral("mostUsed");
    }
    return QStringLiteral("newest");
}

std::optional<PromptSort> promptSortFromRaw(QStringView raw)
{
    // Searches allPromptSorts(), so a sort left out of that list could be written by rawValue()
    // but not read back.
    for (PromptSort sort : allPromptSorts()) {
        if (raw == rawValue(sort))
            return sort;
    }
    return std::nullopt;
}

namespace {

// The order of the sorts, for keys whose creation time `time` gives.
template<typename Key, typename Time>
bool comesBeforeBy(PromptSort sort, const Key& a, const Key& b, Time time)
{
    // The comparisons are strict: equal keys give false both ways round, which std::stable_sort
    // requires and which keeps ties in place.
    switch (sort) {
    case PromptSort::newest: return time(a) > time(b);
    case PromptSort::oldest: return time(a) < time(b);
    case PromptSort::rating:
        if (a.rating != b.rating)
            return a.rating > b.rating;
        return time(a) > time(b);
    case PromptSort::mostUsed:
        if (a.clickCount != b.clickCount)
            return a.clickCount > b.clickCount;
        return time(a) > time(b);
    }
    return false;
}

} // namespace

bool comesBefore(PromptSort sort, const PromptSortKey& a, const PromptSortKey& b)
{
    return comesBeforeBy(sort, a, b, [](const PromptSortKey& k) -> const QDateTime& { return k.createdAt; });
}

namespace promptsort {

Entry entry(const PromptSortKey& key, qsizetype index)
{
    // For any other time, msecs stays 0 as a filler and plain is false, so the filler is not
    // compared.
    const bool plain = key.createdAt.isValid() && key.createdAt.timeSpec() == Qt::UTC;
    return Entry{plain ? key.createdAt.toMSecsSinceEpoch() : 0, key.clickCount, key.rating, plain, index};
}

bool comesBefore(PromptSort sort, const Entry& a, const Entry& b, const std::vector<PromptSortKey>& keys)
{
    // One entry that is not plain sends the pair to the full keys, so index must be the position
    // in `keys`.
    if (!a.plain || !b.plain)
        return kestrum::comesBefore(sort, keys[size_t(a.index)], keys[size_t(b.index)]);
    return comesBeforeBy(sort, a, b, [](const Entry& e) { return e.msecs; });
}

} // namespace promptsort

} // namespace kestrum
