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

namespace promptsort {

// A key as sorted: small and trivially copied. Most creation times are valid
// UTC times, whose milliseconds compare as the times do; the others are
// compared as QDateTime through the full key.
struct Entry {
    qint64 msecs = 0;
    qint64 clickCount = 0;
    int rating = 0;
    bool plain = false; // `msecs` stands for the time
    qsizetype index = 0; // of the item, and of its full key
};

Entry entry(const PromptSortKey& key, qsizetype index);
// comesBefore() for two entries; `keys` are the full keys by index.
bool comesBefore(PromptSort sort, const Entry& a, const Entry& b, const std::vector<PromptSortKey>& keys);

} // namespace promptsort

// Sorts stably: items neither of which goes before the other keep their order.
// `keyOf(item)` gives an item's PromptSortKey; it is called once per item.
template <typename T, typename KeyOf>
void sortPrompts(QList<T>& items, PromptSort sort, KeyOf&& keyOf)
{
    std::vector<PromptSortKey> keys;
    std::vector<promptsort::Entry> entries;
    keys.reserve(size_t(items.size()));
    entries.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        keys.push_back(keyOf(std::as_const(items[i])));
        entries.push_back(promptsort::entry(keys.back(), i));
    }
    std::stable_sort(entries.begin(), entries.end(), [sort, &keys](const auto& a, const auto& b) {
        return promptsort::comesBefore(sort, a, b, keys);
    });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const promptsort::Entry& entry : entries)
        sorted.append(std::move(items[entry.index]));
    items = std::move(sorted);
}

} // namespace kestrum
