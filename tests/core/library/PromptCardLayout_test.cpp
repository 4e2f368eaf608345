/*
 * Checks the choice of card layout from two stored strings, display mode and capture type. Both
 * are parsed first and then combined, so a row in the table covers the parsing as well as the
 * choice. The remaining tests check the mode names and which layouts count as compact or show text
 * or a picture.
 */
#include "core/library/PromptCardLayout.h"
#include "core/store/PromptItem.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

struct LayoutCase {
    const char* mode;
    const char* captureTypeRaw;
    PromptCardLayout expected;
};

class LayoutChoice : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutChoice, FollowsTheDisplayModeAndTheStoredCaptureType)
{
    const LayoutCase c = GetParam();
    PromptItem prompt;
    // Set as raw text and read back through captureType(), so unknown values take the same route
    // as stored ones.
    prompt.captureTypeRaw = QString::fromLatin1(c.captureTypeRaw);
    const PromptDisplayMode mode = promptDisplayModeFromRaw(QString::fromLatin1(c.mode));
    EXPECT_EQ(promptCardLayout(mode, prompt.captureType()), c.expected);
}

// The two inputs fall back separately. A capture type that is not matched exactly ("Screenshot",
// "video", empty) is laid out as text in the current mode; a mode that is not matched is
// comfortable and leaves the capture type's choice alone, as with "compact " and its trailing
// space.
INSTANTIATE_TEST_SUITE_P(
    Table, LayoutChoice,
    testing::Values(LayoutCase{"compact", "text", PromptCardLayout::compactText},
                    LayoutCase{"compact", "textWithScreenshot", PromptCardLayout::textPhotoCompact},
                    LayoutCase{"compact", "screenshot", PromptCardLayout::mediaCompact},
                    LayoutCase{"compact", "Screenshot", PromptCardLayout::compactText},
                    LayoutCase{"compact", "", PromptCardLayout::compactText},
                    LayoutCase{"comfortable", "text", PromptCardLayout::comfortableText},
                    LayoutCase{"comfortable", "textWithScreenshot", PromptCardLayout::textPhotoComfortable},
                    LayoutCase{"comfortable", "screenshot", PromptCardLayout::screenshotComfortable},
                    LayoutCase{"comfortable", "video", PromptCardLayout::comfortableText},
                    // Only the exact text "compact" is compact.
                    LayoutCase{"Compact", "text", PromptCardLayout::comfortableText},
                    LayoutCase{"", "screenshot", PromptCardLayout::screenshotComfortable},
                    LayoutCase{"compact ", "textWithScreenshot", PromptCardLayout::textPhotoComfortable}));

TEST(PromptDisplayModeTest, RawValuesRoundTrip)
{
    EXPECT_EQ(rawValue(PromptDisplayMode::compact), "compact");
    EXPECT_EQ(rawValue(PromptDisplayMode::comfortable), "comfortable");
    EXPECT_EQ(promptDisplayModeFromRaw("compact"), PromptDisplayMode::compact);
    EXPECT_EQ(promptDisplayModeFromRaw("comfortable"), PromptDisplayMode::comfortable);
}

TEST(PromptCardLayoutTest, TextAndPictureParts)
{
    // Text and picture are not opposites: textPhotoCompact shows both, so neither answer can be
    // derived from the other.
    EXPECT_TRUE(layoutShowsText(PromptCardLayout::textPhotoCompact));
    EXPECT_TRUE(layoutShowsPicture(PromptCardLayout::textPhotoCompact));
    EXPECT_FALSE(layoutShowsPicture(PromptCardLayout::comfortableText));
    EXPECT_FALSE(layoutShowsText(PromptCardLayout::screenshotComfortable));
    EXPECT_FALSE(layoutShowsText(PromptCardLayout::mediaCompact));
    EXPECT_TRUE(isCompactLayout(PromptCardLayout::mediaCompact));
    EXPECT_FALSE(isCompactLayout(PromptCardLayout::textPhotoComfortable));
}

} // namespace
