/*
 * Checks the wrapping rule of a flow layout twice: as plain arithmetic on item sizes, and on real
 * widgets placed in a host. Both use a spacing of 8 and try a width that fits a row exactly, then
 * one pixel less, so the two must agree on where a row breaks.
 */
#include "ui/theme/FlowLayout.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

struct MeasureCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    QList<QSize> sizes;
    // A negative width means unbounded; otherwise the expected width is this one, even when an
    // item is wider.
    int width;
    QSize expected;
};

class FlowLayoutMeasure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(FlowLayoutMeasure, GivesTheSizeTheItemsNeed)
{
    const MeasureCase& c = GetParam();
    EXPECT_EQ(FlowLayout::measure(c.sizes, c.width, 8), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlowLayoutMeasure,
    ::testing::Values(MeasureCase{"empty_bounded", {}, 300, QSize(300, 0)},
        MeasureCase{"empty_unbounded", {}, -1, QSize(0, 0)},
        // Unbounded: one row, one spacing after every item.
        MeasureCase{"unbounded_one_row", {{100, 20}, {50, 30}}, -1, QSize(166, 30)},
        // 100 + 8 + 100 ends exactly on the edge: still one row.
        MeasureCase{"exact_fit_stays", {{100, 20}, {100, 20}}, 208, QSize(208, 20)},
        MeasureCase{"one_short_wraps", {{100, 20}, {100, 20}}, 207, QSize(207, 48)},
        // Rows as tall as their tallest item, the next one spacing below.
        MeasureCase{"row_heights", {{100, 20}, {100, 40}, {100, 10}}, 210, QSize(210, 58)},
        // The first item of a row never wraps, however wide.
        MeasureCase{"too_wide_alone", {{500, 20}, {10, 10}}, 100, QSize(100, 38)}),
    [](const auto& info) { return std::string(info.param.name); });

QWidget* fixed(QWidget* parent, int w, int h)
{
    auto* child = new QWidget(parent);
    child->setFixedSize(w, h);
    return child;
}

TEST(FlowLayoutPlacement, PlacesRowsFromTheTopLeftAndWrapsStrictly)
{
    QWidget host;
    auto* layout = new FlowLayout(&host, 8);
    QWidget* a = fixed(&host, 100, 20);
    QWidget* b = fixed(&host, 100, 40);
    QWidget* c = fixed(&host, 60, 10);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);

    // The first two end at 100 + 8 + 100 = 208 and share a row. The third starts below the taller
    // of them, at 40 + 8 = 48, and ends at 58.
    layout->setGeometry(QRect(0, 0, 208, 200));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(b->geometry(), QRect(108, 0, 100, 40));
    EXPECT_EQ(c->geometry(), QRect(0, 48, 60, 10));
    EXPECT_EQ(layout->heightForWidth(208), 58);

    // One pixel narrower, the second wraps to 20 + 8 = 28, and the third now fits beside it, since
    // 100 + 8 + 60 = 168.
    layout->setGeometry(QRect(0, 0, 207, 200));
    EXPECT_EQ(b->geometry(), QRect(0, 28, 100, 40));
    EXPECT_EQ(c->geometry(), QRect(108, 28, 60, 10));
}

} // namespace
