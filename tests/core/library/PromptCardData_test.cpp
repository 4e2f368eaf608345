/*
 * Follows a stored prompt into the values a card draws: record fields are carried over, tags
 * become names in the requested language, and tag colours stay behind a callable looked up by the
 * name as shown. The colour test writes to the shared TagColorManager, so it also has to undo its
 * change.
 */
#include "core/l10n/TagColorManager.h"
#include "core/library/PromptCardData.h"
#include "core/store/PromptItem.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The tag "design" has a German name and a colour, "layout" has neither, so both outcomes of the
// colour lookup can be seen.
PromptItem promptWithTagRecords()
{
    PromptItem prompt;
    prompt.id = QUuid::createUuid();
    prompt.title = "t";
    prompt.category = "design";
    prompt.sourceApp = "Figma";
    prompt.captureTypeRaw = "textWithScreenshot";
    prompt.rating = 4;
    prompt.isFavorite = true;
    prompt.textFilePath = "/data/x.txt";
    prompt.tagsRelation = {
        TagEntity(QUuid::createUuid(), "design", {{"de", "Gestaltung"}, {"en", "design"}}, QDateTime(), "ff8800"),
        TagEntity(QUuid::createUuid(), "layout", {{"en", "layout"}}, QDateTime(), QString()),
    };
    prompt.tagsStorage = "design\nlayout";
    return prompt;
}

TEST(PromptCardDataTest, TakesTheRecordsFieldsAndItsTagsAsShownInTheLanguage)
{
    const PromptItem prompt = promptWithTagRecords();
    const PromptCardData german = PromptCardData::fromPrompt(prompt, AppLanguage::de);
    EXPECT_EQ(german.id, prompt.id);
    EXPECT_EQ(german.category, "design");
    EXPECT_EQ(german.sourceApp, "Figma");
    EXPECT_EQ(german.captureType, PromptCaptureType::textWithScreenshot);
    EXPECT_EQ(german.rating, 4);
    EXPECT_TRUE(german.isFavorite);
    EXPECT_EQ(german.textFilePath, QString("/data/x.txt"));
    EXPECT_EQ(german.tags.first(), "Gestaltung");
    ASSERT_TRUE(german.tagColorHex);
    // Looked up by the German name, though the record stores "design".
    EXPECT_EQ(german.tagColorHex("Gestaltung"), "ff8800");
    EXPECT_EQ(german.tagColorHex("layout"), "");
    EXPECT_EQ(PromptCardData::fromPrompt(prompt, AppLanguage::en).tags.first(), "design");
}

TEST(PromptCardDataTest, TagColoursAreReadWhenDrawnSoTheUsersEditsShow)
{
    const PromptCardData data = PromptCardData::fromPrompt(promptWithTagRecords(), AppLanguage::en);
    TagColorManager::setColor("00aa00", "layout");
    EXPECT_EQ(data.tagColorHex("layout"), "00aa00");
    // A null string takes the colour away again, so it does not leak into other tests.
    TagColorManager::setColor(QString(), "layout");
    EXPECT_EQ(data.tagColorHex("layout"), "");
}

} // namespace
