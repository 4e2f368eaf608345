/*
 * These tests fix how a card's tags are ordered and how many of them are shown.
 * CardTagOrder::withActiveFirst moves the active tag to the front and remembers whether it did;
 * firstTwo() cuts that order for compact cards, while comfortableTagsFitting walks it for wider
 * cards and stops at the first chip that does not fit. Ordering comes before cutting, so the
 * active tag survives either cut. Text widths come from a fake measurer, which keeps the
 * arithmetic exact and independent of fonts.
 */
#include "core/library/CardTagFitting.h"
#include "core/library/CardTagOrder.h"

#include <QHash>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Widths by name; counts how often it was asked.
class FakeMeasurer : public TextWidthMeasurer {
public:
    explicit FakeMeasurer(QHash<QString, qreal> widths) : m_widths(std::move(widths)) {}
    qreal width(const QString& text) const override
    {
        ++calls;
        // A name missing from the table is 10 wide.
        return m_widths.value(text, 10);
    }
    // Mutable because width() is const in the interface and still has to count.
    mutable int calls = 0;

private:
    QHash<QString, qreal> m_widths;
};

TEST(CardTagOrderTest, ActiveTagMovesToTheFrontOthersKeepTheirOrder)
{
    const CardTagOrder order = CardTagOrder::withActiveFirst({"art", "Work", "work"}, QStringLiteral("work"));
    // The first match ignoring case moves: tags are matched ignoring case.
    EXPECT_EQ(order.names, QStringList({"Work", "art", "work"}));
    // Active is a matter of position, not of spelling: after the move index 0 is active, while
    // index 2 is not, although "work" is the exact text asked for.
    EXPECT_TRUE(order.firstIsActive);
    EXPECT_TRUE(order.isActive(0));
    EXPECT_FALSE(order.isActive(2));

    const CardTagOrder upper = CardTagOrder::withActiveFirst({"art", "Work", "work"}, QStringLiteral("WORK"));
    EXPECT_EQ(upper.names, QStringList({"Work", "art", "work"}));
}

TEST(CardTagOrderTest, WithoutAMatchOrWithoutActiveTagTheOrderStays)
{
    const QStringList tags{"b", "a", "c"};
    EXPECT_EQ(CardTagOrder::withActiveFirst(tags, std::nullopt).names, tags);
    EXPECT_FALSE(CardTagOrder::withActiveFirst(tags, std::nullopt).firstIsActive);
    const CardTagOrder none = CardTagOrder::withActiveFirst(tags, QStringLiteral("z"));
    EXPECT_EQ(none.names, tags);
    EXPECT_FALSE(none.firstIsActive);
    EXPECT_FALSE(none.isActive(0));
    EXPECT_TRUE(CardTagOrder::withActiveFirst({}, QStringLiteral("a")).names.isEmpty());
}

TEST(CardTagOrderTest, CompactCardsShowTheFirstTwoWithTheActiveOneFirst)
{
    const QStringList tags{"one", "two", "three", "four", "five"};
    const CardTagOrder plain = CardTagOrder::withActiveFirst(tags, std::nullopt).firstTwo();
    EXPECT_EQ(plain.names, QStringList({"one", "two"}));
    // "five" is moved to the front before the cut. Cutting first would leave "one" and "two" and
    // lose the active tag.
    const CardTagOrder active = CardTagOrder::withActiveFirst(tags, QStringLiteral("five")).firstTwo();
    EXPECT_EQ(active.names, QStringList({"five", "one"}));
    EXPECT_TRUE(active.isActive(0));
    EXPECT_EQ(CardTagOrder::withActiveFirst({"solo"}, std::nullopt).firstTwo().names, QStringList({"solo"}));
}

struct FitCase {
    // Used as the suffix of the generated test's name, so it must be unique in the table and free
    // of spaces and punctuation.
    const char* name;
    qreal width;
    QStringList tags;
    std::optional<QString> active;
    QStringList expected;
};

class Fitting : public testing::TestWithParam<FitCase> {};

TEST_P(Fitting, StopsAtTheFirstChipThatDoesNotFit)
{
    const FitCase c = GetParam();
    const FakeMeasurer measurer({{"a", 20}, {"b", 30}, {"wide", 120}, {"tiny", 1}, {"frac", 20.2}});
    const CardTagOrder order = CardTagOrder::withActiveFirst(c.tags, c.active);
    EXPECT_EQ(comfortableTagsFitting(c.width, order, measurer), c.expected);
}

// A chip costs its rounded-up text width plus 32, with 7 between chips. An active first tag is
// kept even when it is too wide: "wide" needs 120 + 32 = 152 of 100 and is still shown, while
// inactive it gives an empty list. In NoGapFilling "wide" ends the walk at 52 + 7 + 120 + 32 =
// 211, though "tiny" alone would reach just 52 + 7 + 1 + 32 = 92.
INSTANTIATE_TEST_SUITE_P(
    Table, Fitting,
    testing::Values(
        // 20 + 32 = 52; then 52 + 7 + 30 + 32 = 121 > 100.
        FitCase{"SecondDropped", 100, {"a", "b"}, std::nullopt, {"a"}},
        FitCase{"BothFitAtExactly121", 121, {"a", "b"}, std::nullopt, {"a", "b"}},
        // The active one goes first: 62, then 62 + 7 + 20 + 32 = 121.
        FitCase{"ActiveSwapsTheOrder", 100, {"a", "b"}, QStringLiteral("b"), {"b"}},
        FitCase{"WideActiveShownAlone", 100, {"a", "wide"}, QStringLiteral("wide"), {"wide"}},
        FitCase{"WideInactiveShowsNothing", 100, {"wide", "a"}, std::nullopt, {}},
        // A later, shorter tag that would fit is not shown.
        FitCase{"NoGapFilling", 100, {"a", "wide", "tiny"}, std::nullopt, {"a"}},
        FitCase{"NoTags", 500, {}, std::nullopt, {}},
        // Widths are rounded up: 21 + 32 = 53 does not fit 52.9.
        FitCase{"RoundsUp", 52.9, {"frac"}, std::nullopt, {}},
        FitCase{"NotANumberFitsNothing", std::nan(""), {"a"}, std::nullopt, {}},
        FitCase{"NotANumberKeepsTheActiveTag", std::nan(""), {"a", "b"}, QStringLiteral("a"), {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardTagFittingTest, MeasuresEachTagOnlyUpToTheFirstMiss)
{
    const FakeMeasurer measurer({{"a", 20}, {"wide", 120}});
    const CardTagOrder order = CardTagOrder::withActiveFirst({"a", "wide", "a2", "a3"}, std::nullopt);
    EXPECT_EQ(comfortableTagsFitting(100, order, measurer), QStringList({"a"}));
    // One call for "a", which fits, and one for "wide", which does not. The walk ends there, so
    // "a2" and "a3" are not measured.
    EXPECT_EQ(measurer.calls, 2);
}

} // namespace
