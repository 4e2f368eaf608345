/*
 * Checks the four sort orders from their stored names to the sorted list. A name is parsed into a
 * PromptSort, sortPrompts reads an item's key through the function it is given, and ties in rating
 * or clicks fall back to the newer date. Items equal even then keep their input order, so sorting
 * again does not shuffle them.
 */
#include "core/library/PromptSort.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(PromptSort, ParsesExactlyTheFourRawValues)
{
    const struct {
        const char* raw;
        std::optional<PromptSort> sort;
    } table[] = {
        {"newest", PromptSort::newest}, {"oldest", PromptSort::oldest},   {"rating", PromptSort::rating},
        {"mostUsed", PromptSort::mostUsed}, {"Newest", std::nullopt},     {"mostused", std::nullopt},
        {"MOSTUSED", std::nullopt},     {"", std::nullopt},               {" newest", std::nullopt},
        {"newest ", std::nullopt},      {"most_used", std::nullopt},
    };
    for (const auto& row : table)
        EXPECT_EQ(promptSortFromRaw(QString::fromUtf8(row.raw)), row.sort) << row.raw;
}

TEST(PromptSort, RawValuesRoundTripInMenuOrder)
{
    QStringList raws;
    for (PromptSort sort : allPromptSorts()) {
        raws << rawValue(sort);
        EXPECT_EQ(promptSortFromRaw(rawValue(sort)), sort);
    }
    EXPECT_EQ(raws, (QStringList{"newest", "oldest", "rating", "mostUsed"}));
}

namespace {

struct Item {
    QString name;
    PromptSortKey key;
};

// Noon in UTC, so the result does not depend on the machine's time zone.
QDateTime day(int d)
{
    return QDateTime(QDate(2024, 3, d), QTime(12, 0), Qt::UTC);
}

QStringList sortedNames(QList<Item> items, PromptSort sort)
{
    sortPrompts(items, sort, [](const Item& item) { return item.key; });
    QStringList names;
    for (const Item& item : items)
        names << item.name;
    return names;
}

} // namespace

TEST(PromptSort, OrdersAndTieBreaks)
{
    // name: created on day d, rating, click count
    const QList<Item> items{
        {"a", {day(1), 3, 10}}, {"b", {day(4), 5, 1}},  {"c", {day(2), 3, 10}},
        {"d", {day(3), 0, 10}}, {"e", {day(2), 3, 10}}, // same as c in every field
    };
    EXPECT_EQ(sortedNames(items, PromptSort::newest), (QStringList{"b", "d", "c", "e", "a"}));
    EXPECT_EQ(sortedNames(items, PromptSort::oldest), (QStringList{"a", "c", "e", "d", "b"}));
    // a, c and e share rating 3; c and e are from day 2 and go before a from day 1. e follows c by
    // input order alone.
    EXPECT_EQ(sortedNames(items, PromptSort::rating), (QStringList{"b", "c", "e", "a", "d"}));
    // Four items share 10 clicks. The date decides between them, not the rating: d leads with
    // rating 0.
    EXPECT_EQ(sortedNames(items, PromptSort::mostUsed), (QStringList{"d", "c", "e", "a", "b"}));
}

TEST(PromptSort, FullTiesKeepTheirOrder)
{
    QList<Item> items;
    // Fifty items give an unstable sort room to show; short lists are often sorted by insertion,
    // which keeps ties in order by itself.
    for (int i = 0; i < 50; ++i)
        items.append({QString::number(i), {day(1 + i % 2), 2, 5}});
    const QStringList names = sortedNames(items, PromptSort::rating);
    // Day 2 first (odd indices in their order), then day 1 (even indices in theirs).
    QStringList expected;
    for (int i = 1; i < 50; i += 2)
        expected << QString::number(i);
    for (int i = 0; i < 50; i += 2)
        expected << QString::number(i);
    EXPECT_EQ(names, expected);
}

TEST(PromptSort, TimesOfOtherKindsSortAsTheirDateTimes)
{
    // UTC times are sorted by their milliseconds; a time with an offset, a
    // local time or an invalid one by QDateTime's order, among the others.
    const QDateTime noon = day(2);
    // In UTC the offset times are 11:00 and 13:00, either side of noon, and the local one is
    // 12:00:30. "day 1" has the top rating and "day 3" the most clicks, so the orders really
    // differ.
    const QList<Item> items{
        {"utc", {noon, 1, 1}},
        {"offset earlier", {QDateTime(QDate(2024, 3, 2), QTime(12, 0), Qt::OffsetFromUTC, 3600), 1, 1}},
        {"offset later", {QDateTime(QDate(2024, 3, 2), QTime(14, 0), Qt::OffsetFromUTC, 3600), 1, 1}},
        {"local", {noon.toLocalTime().addSecs(30), 1, 1}},
        {"invalid", {QDateTime(), 1, 1}},
        {"day 1", {day(1), 2, 0}},
        {"day 3", {day(3), 0, 2}},
        {"same as utc", {noon, 1, 1}},
    };
    for (PromptSort sort : allPromptSorts()) {
        SCOPED_TRACE(rawValue(sort).toStdString());
        QList<Item> expected = items;
        // A stable sort by comesBefore is the reference; sortPrompts must match it for mixed kinds
        // of time as well.
        std::stable_sort(expected.begin(), expected.end(),
                         [sort](const Item& a, const Item& b) { return comesBefore(sort, a.key, b.key); });
        QStringList names;
        for (const Item& item : expected)
            names << item.name;
        EXPECT_EQ(sortedNames(items, sort), names);
    }
}
