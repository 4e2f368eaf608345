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
    for (PromptSort sort : allPromptSorts()) {
        if (raw == rawValue(sort))
            return sort;
    }
    return std::nullopt;
}

bool comesBefore(PromptSort sort, const PromptSortKey& a, const PromptSortKey& b)
{
    switch (sort) {
    case PromptSort::newest: return a.createdAt > b.createdAt;
    case PromptSort::oldest: return a.createdAt < b.createdAt;
    case PromptSort::rating:
        if (a.rating != b.rating)
            return a.rating > b.rating;
        return a.createdAt > b.createdAt;
    case PromptSort::mostUsed:
        if (a.clickCount != b.clickCount)
            return a.clickCount > b.clickCount;
        return a.createdAt > b.createdAt;
    }
    return false;
}

namespace promptsort {

Entry entry(const PromptSortKey& key, qsizetype index)
{
    const bool plain = key.createdAt.isValid() && key.createdAt.timeSpec() == Qt::UTC;
    return Entry{plain ? key.createdAt.toMSecsSinceEpoch() : 0, key.clickCount, key.rating, plain, index};
}

bool comesBefore(PromptSort sort, const Entry& a, const Entry& b, const std::vector<PromptSortKey>& keys)
{
    if (!a.plain || !b.plain)
        return kestrum::comesBefore(sort, keys[size_t(a.index)], keys[size_t(b.index)]);
    switch (sort) {
    case PromptSort::newest: return a.msecs > b.msecs;
    case PromptSort::oldest: return a.msecs < b.msecs;
    case PromptSort::rating:
        if (a.rating != b.rating)
            return a.rating > b.rating;
        return a.msecs > b.msecs;
    case PromptSort::mostUsed:
        if (a.clickCount != b.clickCount)
            return a.clickCount > b.clickCount;
        return a.msecs > b.msecs;
    }
    return false;
}

} // namespace promptsort

} // namespace kestrum
