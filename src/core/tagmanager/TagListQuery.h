#pragma once

#include "TagSortOption.h"

#include <QString>
#include <optional>

namespace kestrum {

// What the tags window asks of the list: the search field as typed, the order
// and the three filters (nothing = no filter; values compared exactly).
struct TagListQuery {
    QString searchText;
    TagSortOption sortOption = TagSortOption::mostPopular;
    std::optional<QString> filterSource;
    std::optional<QString> filterCategory;
    std::optional<QString> filterPromptTypeRaw;

    bool hasPromptFilter() const { return filterSource || filterCategory || filterPromptTypeRaw; }
    // A filter is set or the order is not the default; the search text does
    // not count.
    bool hasActiveFilters() const { return hasPromptFilter() || sortOption != TagSortOption::mostPopular; }

    bool operator==(const TagListQuery&) const = default;
};

} // namespace kestrum
