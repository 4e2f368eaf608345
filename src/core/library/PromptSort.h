#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace kestrum {

// The library's sort order. The raw value is also the key of the order's
// label in the text table.
enum class PromptSort { newest, oldest, rating, mostUsed };

// In menu order.
const QList<PromptSort>& allPromptSorts();

QString rawValue(PromptSort sort);
// Exactly one of the four raw values, case-sensitive; anything else is nothing.
std::optional<PromptSort> promptSortFromRaw(QStringView raw);

// The fields of a prompt an order looks at.
struct PromptSortKey {
    QDateTime createdAt;
    int rating = 0;
    qint64 clickCount = 0;
};

// Whether `a` goes before `b`: newest and oldest by creation time; rating and
// most used by their count, highest first, then newest first.
bool comesBefore(PromptSort sort, const PromptSortKey& a, const PromptSortKey& b);

// Sorts stably: items neither of which goes before the other keep their order.
// `keyOf(item)` gives an item's PromptSortKey; it is called once per item.
template <typename T, typename KeyOf>
void sortPrompts(QList<T>& items, PromptSort sort, KeyOf&& keyOf)
{
    std::vector<std::pair<PromptSortKey, qsizetype>> keyed;
    keyed.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.emplace_back(keyOf(std::as_const(items[i])), i);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [sort](const auto& a, const auto& b) { return comesBefore(sort, a.first, b.first); });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const auto& entry : keyed)
        sorted.append(std::move(items[entry.second]));
    items = std::move(sorted);
}

} // namespace kestrum
