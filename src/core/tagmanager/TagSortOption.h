#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// The orders of the tags window, in menu order.
enum class TagSortOption { mostPopular, leastPopular, newest, oldest };

const QList<TagSortOption>& allTagSortOptions();
QString rawValue(TagSortOption option);
std::optional<TagSortOption> tagSortOptionFromRaw(const QString& raw);
// The menu and chip title: the same English text in every interface language.
QString title(TagSortOption option);
// "flame" for the popularity orders, "calendar" for the date orders.
QString chipSymbol(TagSortOption option);

} // namespace kestrum
