/*
 * Maps each sort order to its stored text, its title and its chip symbol, and stored text back to
 * an order. Parsing walks the option list and compares against the written form, so the two
 * directions cannot drift apart.
 */
#include "TagSortOption.h"

namespace kestrum {

const QList<TagSortOption>& allTagSortOptions()
{
    static const QList<TagSortOption> all{TagSortOption::mostPopular, TagSortOption::leastPopular,
                                          TagSortOption::newest, TagSortOption::oldest};
    return all;
}

QString rawValue(TagSortOption option)
{
    switch (option) {
    case TagSortOption::mostPopular: return QStringLiteral("mostPopular");
    case TagSortOption::leastPopular: return QStringLiteral("leastPopular");
    case TagSortOption::newest: return QStringLiteral("newest");
    case TagSortOption::oldest: return QStringLiteral("oldest");
    }
    // Reached only for a value outside the enumerators, such as a bad cast; gives a null string.
    return {};
}

std::optional<TagSortOption> tagSortOptionFromRaw(const QString& raw)
{
    // Exact match: "newest" parses, the title "Newest" does not. An order left out of the list
    // would be written but never read back.
    for (TagSortOption option : allTagSortOptions()) {
        if (rawValue(option) == raw)
            return option;
    }
    return std::nullopt;
}

QString title(TagSortOption option)
{
    switch (option) {
    case TagSortOption::mostPopular: return QStringLiteral("Most popular");
    case TagSortOption::leastPopular: return QStringLiteral("Least popular");
    case TagSortOption::newest: return QStringLiteral("Newest");
    case TagSortOption::oldest: return QStringLiteral("Oldest");
    }
    return {};
}

QString chipSymbol(TagSortOption option)
{
    return option == TagSortOption::mostPopular || option == TagSortOption::leastPopular
        ? QStringLiteral("flame")
        : QStringLiteral("calendar");
}

} // namespace kestrum
