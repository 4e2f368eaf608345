/*
 * Table-driven checks of how colour text becomes a QColor. One table covers the clean-up step
 * alone: outer white space is trimmed, then at most one leading "#" is removed. The second table
 * goes through colorFromHex, where the accepted inputs show the same clean-up followed by a strict
 * test for six hex digits. The last test ties the two headers together by requiring colorFromHex
 * to accept the whole preset list.
 */
#include "core/l10n/HexColor.h"
#include "core/l10n/TagPalette.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Both fields are null-terminated UTF-16, because QString::fromUtf16 is called without a length
// and reads up to the terminator; an embedded null would cut a case short.
struct NormalizeCase {
    const char16_t* input;
    const char16_t* expected;
};

class NormalizeTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTest, TrimsAndDropsOneLeadingHash)
{
    const NormalizeCase& c = GetParam();
    EXPECT_EQ(TagPalette::normalized(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NormalizeTest,
    ::testing::Values(NormalizeCase{u"007AFF", u"007AFF"},
                      NormalizeCase{u"#007AFF", u"007AFF"},
                      NormalizeCase{u"  #ff9500 \n", u"ff9500"},       // case kept
                      NormalizeCase{u"\t\r\n007AFF\u2028", u"007AFF"}, // line separator is white space
                      NormalizeCase{u"\u00A0\u3000abc\u0085", u"abc"}, // no-break, ideographic space, NEL
                      NormalizeCase{u"##007AFF", u"#007AFF"},          // only one "#" goes
                      NormalizeCase{u"# 007AFF", u" 007AFF"},          // trimmed before, not after
                      NormalizeCase{u"007A#FF", u"007A#FF"},
                      NormalizeCase{u"   ", u""},
                      NormalizeCase{u"#", u""},
                      NormalizeCase{u"", u""}));

struct HexCase {
    const char16_t* input;
    int red, green, blue; // -1: no colour
};

class HexColorTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexColorTest, ParsesExactlySixHexDigits)
{
    const HexCase& c = GetParam();
    const std::optional<QColor> color = colorFromHex(QString::fromUtf16(c.input));
    // Red alone marks a rejected input, so green and blue of such a row are ignored.
    if (c.red < 0) {
        // GoogleTest evaluates the streamed message only when the expectation fails, and at that
        // point the optional holds a colour, so the dereference is valid.
        EXPECT_FALSE(color.has_value()) << color->name().toStdString();
        return;
    }
    ASSERT_TRUE(color.has_value());
    EXPECT_EQ(color->spec(), QColor::Rgb);
    // 007AFF splits into 00, 7A and FF, and 0x7A is 7 * 16 + 10 = 122, the green value of the
    // first row.
    EXPECT_EQ(color->red(), c.red);
    EXPECT_EQ(color->green(), c.green);
    EXPECT_EQ(color->blue(), c.blue);
    // QColor keeps components as float fractions of one.
    EXPECT_NEAR(color->greenF(), c.green / 255.0, 1e-6);
    EXPECT_EQ(color->alpha(), 255);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HexColorTest,
    ::testing::Values(HexCase{u"007AFF", 0, 122, 255},
                      HexCase{u" #007AFF\n", 0, 122, 255},
                      HexCase{u"007aff", 0, 122, 255},
                      HexCase{u"FFFFFF", 255, 255, 255},
                      HexCase{u"000000", 0, 0, 0},
                      HexCase{u"a2845E", 162, 132, 94},
                      HexCase{u"##007AFF", -1, 0, 0},
                      HexCase{u"FFF", -1, 0, 0},       // no shorthand
                      HexCase{u"", -1, 0, 0},
                      HexCase{u"   ", -1, 0, 0},
                      HexCase{u"GG0000", -1, 0, 0},
                      HexCase{u"00000g", -1, 0, 0},    // a bad last digit is not ignored
                      HexCase{u"0x1234", -1, 0, 0},    // no radix prefix
                      HexCase{u"+12345", -1, 0, 0},
                      HexCase{u"-12345", -1, 0, 0},
                      HexCase{u"12 456", -1, 0, 0},
                      HexCase{u"007AFF00", -1, 0, 0},  // no alpha digits
                      HexCase{u"\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10", -1, 0, 0})); // full-width digits

TEST(TagPaletteTest, PresetsAreTheTwelveColoursInOrder)
{
    const QStringList expected{"007AFF", "FF3B30", "FF9500", "FFCC00", "34C759", "00C7BE",
                               "AF52DE", "FF2D55", "5856D6", "5AC8FA", "A2845E", "8E8E93"};
    // QStringList equality compares order as well as content, so moving a preset fails here just
    // like changing one.
    EXPECT_EQ(TagPalette::presetHexes(), expected);
    for (const QString& hex : TagPalette::presetHexes())
        EXPECT_TRUE(colorFromHex(hex).has_value()) << hex.toStdString();
}

} // namespace
