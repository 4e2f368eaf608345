/*
 * Tests which name and colour a prompt's tag is shown with. A name comes from the record's own
 * translation, then the dictionary, then the canonical text; a prompt without records shows the
 * lines of its stored tag text. The colour lookup takes the user's choice first and otherwise
 * finds a record by its displayed name. The overloads without a language or colour map read the
 * shared user defaults, so tests using them have to control and reset those settings.
 */
#include "core/l10n/TagColorManager.h"
#include "core/settings/UserDefaults.h"
#include "core/tags/TagDisplayNames.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

TagEntity record(const QString& canonical, const TagEntity::Translations& translations, const QString& color = {})
{
    return TagEntity(QUuid::createUuid(), canonical, translations, QDateTime::currentDateTimeUtc(), color);
}

// Sets the translations as raw text, because damaged text such as "[1,2]" cannot be expressed as a
// Translations map.
TagEntity recordWithData(const QString& canonical, const QString& json)
{
    TagEntity tag(QUuid::createUuid(), canonical, {}, QDateTime::currentDateTimeUtc(), QString());
    tag.setTranslationsData(json);
    return tag;
}

// Fills both sources of tag names; leaving the record list empty is what makes the stored text
// count.
PromptItem promptWith(const QList<TagEntity>& tags, const QString& storage = {})
{
    PromptItem prompt;
    prompt.id = QUuid::createUuid();
    prompt.tagsRelation = tags;
    prompt.tagsStorage = storage;
    return prompt;
}

} // namespace

TEST(TagDisplayNames, LocalizedFallsBackToDictionaryThenCanonical)
{
    // A value that is not a string counts as no name: {"de":5} falls through to the dictionary,
    // which has no "gardening", and so ends at the canonical text.
    const struct { TagEntity tag; const char* language; const char* expected; } cases[] = {
        {record("design", {{"de", "Gestaltung"}}), "de", "Gestaltung"},     // own name wins
        {record("design", {{"de", ""}}), "de", "Design"},                   // empty: dictionary
        {record("gardening", {{"de", ""}}), "de", "gardening"},             // neither: canonical
        {recordWithData(QString::fromUtf8("дизайн"), "{}"), "es", "diseño"},
        {recordWithData("code", "[1,2]"), "ru", "код"},                     // damaged text: dictionary
        {recordWithData("gardening", "{\"de\":5}"), "de", "gardening"},
        {record("design", {}), "pt", "design"},                             // no dictionary for "pt"
        {record(QString::fromUtf8("дизайн"), {}), "en", "design"},          // "en" gives the English tag
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagDisplayNames::localized(c.tag, c.language), QString::fromUtf8(c.expected))
            << c.tag.canonical.toStdString() << " " << c.language;
}

TEST(TagDisplayNames, TagsFromRecordsDropLaterNamesEqualIgnoringCase)
{
    // The first two records differ only by case in English, so "Code" stays as the earlier one.
    const PromptItem prompt = promptWith({record("code", {{"en", "Code"}}), record("code", {{"en", "code"}}),
                                          record(QString::fromUtf8("дизайн"), {}), record("zeta", {})});
    EXPECT_EQ(TagDisplayNames::tags(prompt, "en"), QStringList({"Code", "design", "zeta"}));
    // Duplicates are judged by the displayed name: neither "code" record has a Russian name, both
    // become "код" through the dictionary, and one is left.
    EXPECT_EQ(TagDisplayNames::tags(prompt, "ru"), QStringList({QString::fromUtf8("код"), QString::fromUtf8("дизайн"), "zeta"}));
}

TEST(TagDisplayNames, TagsFromTheLineListWhenThereAreNoRecords)
{
    // Empty lines are skipped, so the trailing line break adds no tag.
    EXPECT_EQ(TagDisplayNames::tags(promptWith({}, "alpha\n\nbeta\n"), "en"), QStringList({"alpha", "beta"}));
    // Unlike records, lines are not freed of duplicates.
    EXPECT_EQ(TagDisplayNames::tags(promptWith({}, "alpha\nalpha"), "en"), QStringList({"alpha", "alpha"}));
    // Lines are shown as stored, with their surrounding spaces.
    EXPECT_EQ(TagDisplayNames::tags(promptWith({}, " spaced \nDesign"), "de"), QStringList({" spaced ", "Design"}));
    EXPECT_TRUE(TagDisplayNames::tags(promptWith({}, ""), "en").isEmpty());
}

TEST(TagDisplayNames, TagsFollowTheInterfaceLanguage)
{
    const PromptItem prompt = promptWith({record("design", {})});
    // The defaults outlive a single test, so the unset state has to be made explicitly before it
    // can be checked.
    UserDefaults::shared().remove("appLanguage");
    EXPECT_EQ(TagDisplayNames::tags(prompt), QStringList({"design"}));
    UserDefaults::shared().setValue("appLanguage", "es");
    EXPECT_EQ(TagDisplayNames::tags(prompt), QStringList({QString::fromUtf8("diseño")}));
    // An unknown language code behaves like an unset one here: "design" is shown unchanged.
    UserDefaults::shared().setValue("appLanguage", "xx");
    EXPECT_EQ(TagDisplayNames::tags(prompt), QStringList({"design"}));
    // Without this, "xx" would stay the interface language for whatever reads the defaults next.
    UserDefaults::shared().remove("appLanguage");
}

TEST(TagDisplayNames, ColourOfADisplayedTag)
{
    // Two records share the name "code" and only the second has a colour, which shows whether the
    // search stops at the first match.
    const PromptItem prompt = promptWith({record("code", {}, ""), record("code", {}, "FF0000"),
                                          record("design", {}, "00FF00")});
    // Keys of the user's map are lower-case tag names, so "Code" is lower-cased before the lookup.
    const StringMap user{{"code", "123456"}};
    // The user's colour, whatever the records hold, found by the lower-cased name.
    EXPECT_EQ(TagDisplayNames::tagColorHex(prompt, "Code", "en", user), "123456");
    // The first record that matches decides, even with no colour of its own.
    EXPECT_EQ(TagDisplayNames::tagColorHex(prompt, "code", "en", {}), "");
    // Matched through the displayed (translated) name.
    EXPECT_EQ(TagDisplayNames::tagColorHex(prompt, QString::fromUtf8("Дизайн"), "ru", {}), "00FF00");
    EXPECT_EQ(TagDisplayNames::tagColorHex(prompt, "unknown", "en", {}), "");
    // The name matches, but a tag from the line list has no record that could carry a colour, so
    // the result is empty.
    EXPECT_EQ(TagDisplayNames::tagColorHex(promptWith({}, "code"), "code", "en", {}), "");
}

TEST(TagDisplayNames, ColourReadsTheUserDefaults)
{
    const PromptItem prompt = promptWith({record("travel", {}, "ABCDEF")});
    // The colour is the first argument and the tag the second. Set for "Travel", it is found for
    // "TRAVEL", so case plays no part in the stored choice.
    TagColorManager::setColor("0A0B0C", "Travel");
    EXPECT_EQ(TagDisplayNames::tagColorHex(prompt, "TRAVEL"), "0A0B0C");
    // An empty colour withdraws the user's choice. The record's own "ABCDEF" shows through again,
    // and no "travel" colour is left for later tests.
    TagColorManager::setColor("", "travel");
    EXPECT_EQ(TagDisplayNames::tagColorHex(prompt, "travel"), "ABCDEF");
}
