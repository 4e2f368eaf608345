/*
 * Checks the page arithmetic, the condensed page list and the count label of TagPaging, the first
 * two from tables of cases. Page numbers count from zero throughout, so the last page is the page
 * count minus one.
 */
#include "core/tagmanager/TagPaging.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(TagPaging, PagesOfAHundred)
{
    struct Case {
        qsizetype entries;
        int pages;
        int lastPageLength;
    };
    // An empty list still has one page, of length 0. With 250 entries, pages 0 and 1 are full and
    // page 2 holds the remaining 50; 700 divides evenly, so its last page is full.
    const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {100, 1, 100}, {101, 2, 1}, {250, 3, 50}, {700, 7, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(TagPaging::totalPages(c.entries), c.pages) << c.entries;
        EXPECT_EQ(TagPaging::pageLength(c.entries, c.pages - 1), c.lastPageLength) << c.entries;
        EXPECT_EQ(TagPaging::pageLength(c.entries, c.pages), 0) << c.entries;
    }
    EXPECT_EQ(TagPaging::pageStart(2), 200);
}

TEST(TagPaging, VisiblePageRange)
{
    constexpr int gap = TagPaging::kGap;
    struct Case {
        int total, current;
        QList<int> expected;
    };
    // Indexes count from zero: with 10 pages and page 3 current, the first gap stands for index 1,
    // which is page 2 counted from one.
    const Case cases[] = {
        {1, 0, {0}},
        {2, 1, {0, 1}},
        {7, 3, {0, 1, 2, 3, 4, 5, 6}},
        {8, 0, {0, 1, 2, 3, gap, 7}},
        {10, 0, {0, 1, 2, 3, gap, 9}},
        {10, 2, {0, 1, 2, 3, gap, 9}},
        {10, 3, {0, gap, 2, 3, 4, gap, 9}}, // a gap for the single page 2
        {10, 6, {0, gap, 5, 6, 7, gap, 9}},
        {10, 7, {0, gap, 6, 7, 8, 9}},
        {10, 9, {0, gap, 6, 7, 8, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TagPaging::visiblePageRange(c.total, c.current), c.expected) << c.total << "/" << c.current;
}

TEST(TagPaging, CountText)
{
    EXPECT_EQ(TagPaging::countText(0, false, AppLanguage::en), "0 Tags");
    EXPECT_EQ(TagPaging::countText(1234, false, AppLanguage::en), "1,234 Tags");
    EXPECT_EQ(TagPaging::countText(1234, true, AppLanguage::en), "1,234 tags found");
    EXPECT_EQ(TagPaging::countText(12, false, AppLanguage::ru), QString::fromUtf8("12 Теги"));
    // The search form is English in every language.
    EXPECT_EQ(TagPaging::countText(3, true, AppLanguage::de), "3 tags found");
}
