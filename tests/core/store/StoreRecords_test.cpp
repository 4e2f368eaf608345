// Value behaviour of the records: capture types, the designated
// initialiser, and the translations text of tag records.
#include "core/store/PromptCaptureType.h"
#include "core/store/PromptItem.h"
#include "core/store/TagEntity.h"

#include <gtest/gtest.h>

using namespace kestrum;

// Parsing is exact: a different case, a leading space or an empty text gives nullopt, not a
// nearest match. The fallback to text belongs to PromptItem::captureType, tested below.
TEST(PromptCaptureType, ParsesOnlyExactRawValues)
{
    struct Case {
        QString raw;
        std::optional<PromptCaptureType> expected;
    };
    const Case cases[] = {
        {"text", PromptCaptureType::text},
        {"textWithScreenshot", PromptCaptureType::textWithScreenshot},
        {"screenshot", PromptCaptureType::screenshot},
        {"Screenshot", std::nullopt},
        {"TEXT", std::nullopt},
        {" text", std::nullopt},
        {"textwithscreenshot", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(promptCaptureTypeFromRaw(c.raw), c.expected);
    }
    // Round trip over the whole list, so a type whose raw value and parser disagree is caught even
    // if the table above lacks it. The three checks that follow pin the order of the list.
    for (PromptCaptureType type : allPromptCaptureTypes)
        EXPECT_EQ(promptCaptureTypeFromRaw(rawValue(type)), type);
    EXPECT_EQ(allPromptCaptureTypes[0], PromptCaptureType::text);
    EXPECT_EQ(allPromptCaptureTypes[1], PromptCaptureType::textWithScreenshot);
    EXPECT_EQ(allPromptCaptureTypes[2], PromptCaptureType::screenshot);
}

// The raw text is kept as stored and interpreted on reading. "Screenshot" with a capital does not
// parse, so the item reads as text, while "screenshot" reads as the screenshot type.
TEST(PromptItem, UnknownStoredCaptureTypeReadsAsText)
{
    PromptItem item;
    item.captureTypeRaw = "Screenshot";
    EXPECT_EQ(item.captureType(), PromptCaptureType::text);
    item.captureTypeRaw = "screenshot";
    EXPECT_EQ(item.captureType(), PromptCaptureType::screenshot);
    item.captureTypeRaw = "textWithScreenshot";
    EXPECT_EQ(item.captureType(), PromptCaptureType::textWithScreenshot);
}

// Pins the values a default-built item holds before anything is assigned. Optional attributes must
// be absent, which is different from present but empty, whereas tagsStorage is an empty text and
// the version number starts at 1, not 0.
TEST(PromptItem, NewItemCarriesTheAttributeDefaults)
{
    const PromptItem item;
    EXPECT_EQ(item.sourceApp, "Unknown");
    EXPECT_EQ(item.captureTypeRaw, "text");
    EXPECT_EQ(item.tagsStorage, "");
    EXPECT_FALSE(item.sourceBundleIdentifier.has_value());
    EXPECT_TRUE(item.tagsRelation.isEmpty());
    EXPECT_FALSE(item.isFavorite);
    EXPECT_FALSE(item.isArchived);
    EXPECT_FALSE(item.textFilePath.has_value());
    EXPECT_FALSE(item.imageFilePath.has_value());
    EXPECT_FALSE(item.ocrText.has_value());
    EXPECT_FALSE(item.annotationData.has_value());
    EXPECT_TRUE(item.versions.isEmpty());
    EXPECT_EQ(item.currentVersionNumber, 1);
}

namespace {
// Fills the long constructor with neutral values, so that a test names just the tags, type,
// relation or versions it is about. The tag names and the tag records are separate arguments and
// nothing here makes them agree.
PromptItem makeWith(const QStringList& tags, PromptCaptureType type, const QList<TagEntity>& relation = {},
                    const QList<PromptVersion>& versions = {})
{
    return PromptItem(QUuid::createUuid(), "Title", "code", "Editor", std::nullopt, type, tags, relation, 1, 0,
                      false, false, QDateTime::currentDateTime(), std::nullopt, std::nullopt, std::nullopt,
                      std::nullopt, versions, 1);
}
} // namespace

TEST(PromptItem, DesignatedInitialiserStoresTagsJoinedAndTheRawType)
{
    // Tag names are joined with a newline between them, and no tags give an empty text. In the
    // three-name case below, the empty last name leaves a trailing newline: " a ", "a" and ""
    // become " a \na\n".
    EXPECT_EQ(makeWith({"a", "b"}, PromptCaptureType::text).tagsStorage, "a\nb");
    EXPECT_EQ(makeWith({}, PromptCaptureType::text).tagsStorage, "");
    // Nothing is trimmed or de-duplicated on the way.
    EXPECT_EQ(makeWith({" a ", "a", ""}, PromptCaptureType::text).tagsStorage, " a \na\n");
    EXPECT_EQ(makeWith({}, PromptCaptureType::textWithScreenshot).captureTypeRaw, "textWithScreenshot");
    EXPECT_EQ(makeWith({}, PromptCaptureType::screenshot).captureTypeRaw, "screenshot");
}

// The tag and the version are built without knowing their prompt; the constructor has to write its
// own id into the promptId of the copies it keeps. The checks therefore look at the item's lists,
// not at the local objects.
TEST(PromptItem, DesignatedInitialiserLinksTagsAndVersionsToThePrompt)
{
    const TagEntity tag(QUuid::createUuid(), "design", {}, QDateTime::currentDateTime(), "");
    const PromptVersion version(QUuid::createUuid(), 1, "/x", QDateTime::currentDateTime(), 3);
    const PromptItem item = makeWith({"design"}, PromptCaptureType::text, {tag}, {version});
    ASSERT_EQ(item.tagsRelation.size(), 1);
    EXPECT_EQ(item.tagsRelation[0].promptId, item.id);
    ASSERT_EQ(item.versions.size(), 1);
    EXPECT_EQ(item.versions[0].promptId, item.id);
}

// The encoded text is compared character by character, so key order, spacing and escapes are all
// part of the format. Keys come out sorted whatever order they were given in: en before de in the
// map is written as de, then en.
TEST(TagEntityTranslations, EncodeWritesCompactSortedJsonWithEscapedSlash)
{
    struct Case {
        TagEntity::Translations map;
        QString json;
    };
    const Case cases[] = {
        {{}, "{}"},
        {{{"en", "design"}, {"de", "Design"}}, R"({"de":"Design","en":"design"})"},
        {{{"en", "ui/ux"}}, R"({"en":"ui\/ux"})"},
        {{{"ru", "дизайн"}, {"fr", "conçu"}}, R"({"fr":"conçu","ru":"дизайн"})"},
        {{{"en", "say \"hi\"\\"}}, R"({"en":"say \"hi\"\\"})"},
        {{{"en", "a\\/b"}}, R"({"en":"a\\\/b"})"},
        {{{"en", "line\nbreak"}}, R"({"en":"line\nbreak"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(TagEntity::encode(c.map), c.json);
        // Each text must also decode to the map it came from, so no escape may lose or add a
        // character.
        EXPECT_EQ(TagEntity::decode(c.json), c.map);
    }
}

// Decoding is all or nothing: one value that is not a text, such as the null beside a valid "en",
// rejects the whole object. Surrounding spaces and an unescaped slash are accepted although encode
// never writes them. An empty object gives an empty map, which differs from the nullopt of
// malformed input.
TEST(TagEntityTranslations, DecodeAcceptsOnlyObjectsOfTexts)
{
    struct Case {
        QString json;
        std::optional<TagEntity::Translations> expected;
    };
    const Case cases[] = {
        {"{}", TagEntity::Translations{}},
        {R"({"en":"a/b"})", TagEntity::Translations{{"en", "a/b"}}},
        {R"({"en":"a\/b"})", TagEntity::Translations{{"en", "a/b"}}},
        {R"( {"de" : "Haus"} )", TagEntity::Translations{{"de", "Haus"}}},
        {R"(["en","design"])", std::nullopt},
        {"42", std::nullopt},
        {R"({"en":1})", std::nullopt},
        {R"({"en":"a","de":null})", std::nullopt},
        {R"({"en":{"x":"y"}})", std::nullopt},
        {R"({"en":"a")", std::nullopt},
        {"", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(TagEntity::decode(c.json), c.expected);
    }
}

// Construction keeps only the encoded text; the map is decoded on the first call of translations()
// and held from then on. The tag is const here, so that first read fills the copy through a const
// object.
TEST(TagEntityTranslations, DesignatedInitialiserStoresTheEncodedMapWithoutADecodedCopy)
{
    const QDateTime created = QDateTime::currentDateTime();
    const QUuid id = QUuid::createUuid();
    const TagEntity tag(id, "design", {{"en", "design"}, {"de", "Design"}}, created, "FF0000");
    EXPECT_EQ(tag.id, id);
    EXPECT_EQ(tag.canonical, "design");
    EXPECT_EQ(tag.translationsData(), R"({"de":"Design","en":"design"})");
    EXPECT_EQ(tag.createdAt, created);
    EXPECT_EQ(tag.colorHex, "FF0000");
    EXPECT_FALSE(tag.promptId.has_value());
    EXPECT_FALSE(tag.hasCachedTranslations());

    EXPECT_EQ(tag.translations().value("de"), "Design");
    EXPECT_TRUE(tag.hasCachedTranslations());
}

// Text that is valid JSON of the wrong shape and text that is cut off both read as no
// translations. The failure is not cached, so hasCachedTranslations() tells it apart from "{}",
// which decodes to an empty map and is kept.
TEST(TagEntityTranslations, MalformedTextReadsEmptyAndIsNotKept)
{
    for (const QString& bad : {QString(R"(["a"])"), QString("3"), QString(R"({"en":2})"), QString("{")}) {
        SCOPED_TRACE(bad.toStdString());
        TagEntity tag;
        tag.setTranslationsData(bad);
        EXPECT_TRUE(tag.translations().isEmpty());
        EXPECT_FALSE(tag.hasCachedTranslations());
    }
    TagEntity empty;
    empty.setTranslationsData("{}");
    EXPECT_TRUE(empty.translations().isEmpty());
    EXPECT_TRUE(empty.hasCachedTranslations()); // an empty map is a result too
}

TEST(TagEntityTranslations, WritingReplacesTheDecodedCopy)
{
    TagEntity tag(QUuid::createUuid(), "design", {{"en", "design"}}, QDateTime::currentDateTime(), "");
    // This read matters beyond its own check: it creates the decoded copy that the next write has
    // to drop. Without it, the test could not notice a stale map.
    EXPECT_EQ(tag.translations().value("en"), "design");

    tag.setTranslations({{"en", "layout"}, {"it", "impaginazione"}});
    EXPECT_FALSE(tag.hasCachedTranslations());
    EXPECT_EQ(tag.translationsData(), R"({"en":"layout","it":"impaginazione"})");
    EXPECT_EQ(tag.translations().value("en"), "layout");

    // The raw-text setter has to drop the copy as well; the read just above made one holding
    // "layout", which would otherwise still be returned.
    tag.setTranslationsData(R"({"en":"grid"})");
    EXPECT_FALSE(tag.hasCachedTranslations());
    EXPECT_EQ(tag.translations().value("en"), "grid");
}
