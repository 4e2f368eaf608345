/*
 * Checks when text read from a screen counts as a media player, and which detail, title and title
 * trust come with it. Plain strings go in, so no picture or text recognition is involved. The
 * result is an optional scene, where empty means that no player was seen; a separate yes or no
 * answer covers explicit media.
 */
#include "core/capture/MediaSceneDetector.h"

#include "ScenePrinters.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

std::optional<ScreenshotSceneInfo> media(const char* text)
{
    return MediaSceneDetector::mediaScene(QString::fromUtf8(text));
}

} // namespace

TEST(MediaScene, ProgressAloneMakesAPlayerAndIsTheDetail)
{
    const auto scene = media("Big Buck Bunny\n1:23 / 45:07");
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->kind, ScreenshotSceneKind::media);
    EXPECT_EQ(scene->detail, QString("1:23 / 45:07"));
    EXPECT_EQ(scene->title, QString("Big Buck Bunny"));
    EXPECT_EQ(scene->titleConfident, true);
    EXPECT_FALSE(scene->rows.has_value());
    EXPECT_FALSE(scene->count.has_value());
    // Dashes separate too, and the matched spaces are kept.
    EXPECT_EQ(media("0:05  —  3:10")->detail, QString::fromUtf8("0:05  —  3:10"));
}

TEST(MediaScene, DetectionRules)
{
    const struct {
        const char* text;
        bool player;
    } cases[] = {
        {"12:30\n12:45", false},              // two short stamps, no word
        {"12:30\n12:45\nyoutube", true},      // ... with a media word
        {"01:02:03", false},                  // one stamp, no word
        {"01:02:03\n12:45", true},            // two stamps, one long
        {"05:10 and 12:45", true},            // minutes with a leading zero are long
        {"Lecture 12:30", true},              // one stamp and a word (French lecture)
        {"season episode", true},             // two words, no stamp
        {"Сезон 2 серия", true},
        {"watchdog timer", false},            // words need boundaries
        {"HD", false},                        // one word only
    };
    for (const auto& c : cases)
        EXPECT_EQ(media(c.text).has_value(), c.player) << c.text;
}

TEST(MediaScene, DetailFromStamps)
{
    // Without a progress pair the detail comes from the stamps: two are joined with " / ", one
    // stands alone.
    EXPECT_EQ(media("12:30\n12:45\nyoutube")->detail, QString("12:30 / 12:45"));
    EXPECT_EQ(media("Trailer 3:05")->detail, QString("3:05"));
    const auto noStamp = media("season episode");
    ASSERT_TRUE(noStamp.has_value());
    EXPECT_FALSE(noStamp->detail.has_value());
}

TEST(MediaScene, ExplicitMedia)
{
    // A stricter question than whether there is a scene. A progress pair or a long stamp is
    // enough, but two short stamps with a media word are not, though the same mix makes a player
    // in the tests above.
    EXPECT_TRUE(MediaSceneDetector::isExplicitMedia("1:23 / 45:07"));
    EXPECT_TRUE(MediaSceneDetector::isExplicitMedia("01:02:03"));
    EXPECT_TRUE(MediaSceneDetector::isExplicitMedia("at 07:15"));
    EXPECT_FALSE(MediaSceneDetector::isExplicitMedia("12:30 12:45 youtube"));
    EXPECT_FALSE(MediaSceneDetector::isExplicitMedia("season episode"));
}

TEST(MediaScene, EpisodeCodeLineIsTheTrustedTitle)
{
    // The episode line wins although it comes third, after a technical line, and although its code
    // is in lower case.
    const auto scene = media("h264: main profile\nS02E05\nThe Show s02e05 Pilot\n1:23 / 45:07");
    ASSERT_TRUE(scene.has_value());
    // The line holding only the code is not longer than the code and is passed over.
    EXPECT_EQ(scene->title, QString("The Show s02e05 Pilot"));
    EXPECT_EQ(scene->titleConfident, true);
}

TEST(MediaScene, TechnicalTitlesAreNotTrusted)
{
    const struct {
        const char* firstLine;
        bool confident;
    } cases[] = {
        {"h264: main profile", false},
        {"aac2 - stereo", false},
        {"pause", false},
        {"4K", false},
        {"Pause the music now", true},   // longer than ten characters
        {"The Matrix", true},
    };
    for (const auto& c : cases) {
        // The progress line makes each text a player, so the first line is judged only as a title.
        const QString text = QString::fromUtf8(c.firstLine) + QStringLiteral("\n1:23 / 45:07");
        const auto scene = MediaSceneDetector::mediaScene(text);
        ASSERT_TRUE(scene.has_value()) << c.firstLine;
        // A title that is not trusted is still given in full; only the flag beside it differs.
        EXPECT_EQ(scene->title, QString::fromUtf8(c.firstLine));
        EXPECT_EQ(scene->titleConfident, c.confident) << c.firstLine;
    }
}

TEST(MediaScene, NoMeaningfulLineMeansNoTitleAndNoTrust)
{
    const auto scene = media("1:23 / 45:07");
    ASSERT_TRUE(scene.has_value());
    EXPECT_FALSE(scene->title.has_value());
    EXPECT_EQ(scene->titleConfident, false);
}

TEST(MediaScene, LongTitleIsCutAndKeepsItsTrust)
{
    const QString title = QStringLiteral("A very long video title ") + QString(100, QChar(u'x'));
    const auto scene = MediaSceneDetector::mediaScene(title + QStringLiteral("\n1:23 / 45:07"));
    ASSERT_TRUE(scene.has_value());
    // The text before the x's is 23 characters and a space. The cut goes back to that space, so
    // the unbroken run is dropped whole and the ellipsis follows "title" directly.
    EXPECT_EQ(scene->title, QStringLiteral("A very long video title") + QChar(0x2026));
    EXPECT_EQ(scene->titleConfident, true);
}
