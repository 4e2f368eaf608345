/*
 * Checks the lists of names and counts that LibraryLists derives from prompt records, and the
 * manual category names kept in the settings. Each test builds a few records, calls one or more
 * list functions and compares names, counts and order with literal values. Archived prompts and
 * screenshots are mixed in because whether they count differs from list to list. No test shares
 * state with another; the one that stores names uses a settings file in a temporary directory.
 */
#include "core/librarywindow/LibraryLists.h"
#include "core/librarywindow/LibraryText.h"
#include "core/settings/UserDefaults.h"
#include "support/ListRecord.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The defaults give an unarchived, untagged text prompt, which the category, source and tag lists
// count, so a test spells out only what should differ.
LibraryRecord rec(const QString& category, const QString& source, PromptCaptureType type = PromptCaptureType::text,
                  bool archived = false, const QStringList& tags = {})
{
    return test::listRecord(category, source, type, archived, tags);
}

using Named = LibraryLists::Named;

} // namespace

TEST(LibraryLists, CategoriesCountLivePromptsAndAddManualNamesOnce)
{
    const QList<LibraryRecord> records = {
        rec("code", "Terminal"), rec("code", "Editor"), rec("Code", "Editor"),
        rec("web", "Browser", PromptCaptureType::text, true), rec("art", "Browser", PromptCaptureType::screenshot),
        rec("", "Unknown"),
    };
    // Record categories are kept apart by case, but manual names are matched ignoring it: CODE
    // adds nothing, and Poetry and poetry share one row with count 0. The archived web and the
    // screenshot's art give no row.
    const QList<Named> list = LibraryLists::categories(records, {"CODE", "Poetry", "poetry"});
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0], (Named{"", 1}));
    EXPECT_EQ(list[1], (Named{"code", 2}));
    EXPECT_EQ(list[2], (Named{"Code", 1}));
    EXPECT_EQ(list[3].name.toLower(), "poetry");
    EXPECT_EQ(list[3].count, 0);
}

TEST(LibraryLists, SourcesLeaveOutOnlyTheExactUnknown)
{
    const QList<LibraryRecord> records = {rec("a", "Unknown"), rec("a", "unknown"), rec("a", "Browser"),
                                          rec("a", "Browser", PromptCaptureType::screenshot)};
    // The screenshot from Browser is not counted, which leaves 1.
    EXPECT_EQ(LibraryLists::sources(records, {}), (QList<Named>{{"Browser", 1}, {"unknown", 1}}));
}

TEST(LibraryLists, FilteredKeepsContainingNamesOnlyWhileSearching)
{
    const QList<Named> list = {{"code", 1}, {"my notes", 2}, {"web", 3}};
    // With the flag false the text is ignored; otherwise "co" would leave just code.
    EXPECT_EQ(LibraryLists::filtered(list, false, "co"), list);
    EXPECT_EQ(LibraryLists::filtered(list, true, ""), list);
    EXPECT_EQ(LibraryLists::filtered(list, true, "CO"), (QList<Named>{{"code", 1}}));
    // The search text is not trimmed, so a single space finds the name that contains one.
    EXPECT_EQ(LibraryLists::filtered(list, true, " "), (QList<Named>{{"my notes", 2}}));
}

TEST(LibraryLists, CaptureTypeCountsSkipOnlyTheArchive)
{
    using T = PromptCaptureType;
    const QList<LibraryRecord> records = {rec("a", "x"), rec("a", "x", T::screenshot),
                                          rec("a", "x", T::screenshot, true), rec("a", "x", T::textWithScreenshot)};
    // Unlike in the category and tag lists, screenshots count here; of the two, the archived one
    // drops out.
    const auto counts = LibraryLists::captureTypeCounts(records);
    EXPECT_EQ(counts.value(T::text), 1);
    EXPECT_EQ(counts.value(T::screenshot), 1);
    EXPECT_EQ(counts.value(T::textWithScreenshot), 1);
}

TEST(LibraryLists, PopularTagsAreLowerCasedCountedOncePerPromptAndCappedAt30)
{
    QList<LibraryRecord> records;
    // Zero padding gives tag00 to tag44: 45 names with one prompt each, already more than the 30
    // rows allowed.
    for (int i = 0; i < 45; ++i)
        records.append(rec("a", "x", PromptCaptureType::text, false, {QStringLiteral("tag%1").arg(i, 2, 10, QChar('0'))}));
    records.append(rec("a", "x", PromptCaptureType::text, false, {"Travel", "travel ", "go"}));
    records.append(rec("a", "x", PromptCaptureType::text, false, {"TRAVEL"}));
    records.append(rec("a", "x", PromptCaptureType::screenshot, false, {"travel"}));
    const QList<Named> tags = LibraryLists::popularTags(records);
    ASSERT_EQ(tags.size(), 30);
    // The prompt with two spellings of travel adds one, TRAVEL adds the second, and the screenshot
    // adds none.
    EXPECT_EQ(tags[0], (Named{"travel", 2}));
    EXPECT_EQ(tags[1], (Named{"tag00", 1}));
}

TEST(LibraryLists, TagStatsCountEveryRowOfASharedTagList)
{
    using T = PromptCaptureType;
    // Rows read together hold one shared list per distinct set of tags.
    const QStringList shared = {"Travel", "food", "travel"};
    QList<LibraryRecord> records;
    for (int i = 0; i < 4; ++i)
        records.append(rec("a", "x", T::text, false, shared));
    records.append(rec("a", "x", T::text, true, shared));        // archived: not counted
    records.append(rec("a", "x", T::screenshot, false, shared)); // screenshot: not counted
    records.append(rec("a", "x", T::textWithScreenshot, false, {"FOOD", "go"}));
    records.append(rec("a", "x", T::text, false, shared.first(2))); // a list of its own, fewer names
    // Copies of a Qt list share their data until one is changed. Equal pointers confirm that these
    // rows really hold one list, without which the test would not reach the shared case.
    ASSERT_EQ(records[0].tags.constData(), records[3].tags.constData());
    const QList<Named> stats = LibraryLists::tagStats(records);
    // The four shared rows give 4 each, FOOD makes food 5, and the two-name list brings food to 6
    // and travel to 5. The tag go gets no row although a counted prompt has it; a count of 1 is
    // not the reason, since cafe is listed with 1 in the next test.
    EXPECT_EQ(stats, (QList<Named>{{"food", 6}, {"travel", 5}}));
}

TEST(LibraryLists, NamesDifferingOnlyInNormalFormAreOneRow)
{
    const QString composed = QString::fromUtf8("Caf\xC3\xA9");
    const QString decomposed = QString::fromUtf8("Cafe\xCC\x81");
    const QList<LibraryRecord> records = {
        rec(composed, composed, PromptCaptureType::text, false, {composed.toLower()}),
        rec(decomposed, decomposed, PromptCaptureType::text, false, {decomposed.toLower(), composed}),
        rec("Cafe", "Cafe", PromptCaptureType::text, false, {"cafe"}),
    };
    // The accent itself still matters, so Cafe keeps its own row, while the manual name in the
    // other form adds none.
    EXPECT_EQ(LibraryLists::categories(records, {decomposed}), (QList<Named>{{"Cafe", 1}, {composed, 2}}));
    EXPECT_EQ(LibraryLists::sources(records, {}), (QList<Named>{{"Cafe", 1}, {composed, 2}}));
    // One row per tag, each prompt counted once, named in the composed form.
    EXPECT_EQ(LibraryLists::tagStats(records), (QList<Named>{{composed.toLower(), 2}, {"cafe", 1}}));
}

TEST(LibraryLists, ToolbarListsDropDuplicatesAndSortIgnoringCase)
{
    using T = PromptCaptureType;
    const QList<LibraryRecord> records = {
        rec("beta", "Unknown"), rec("Alpha", "Zed"), rec("alpha", "Zed"), rec("", "app"),
        rec("shots", "Unknown", T::screenshot), rec("", "Cam", T::screenshot), rec("old", "Cam", T::screenshot, true),
    };
    // Positions of the unarchived records that are not screenshots; the two toolbar lists draw on
    // these alone.
    const QList<qsizetype> base = {0, 1, 2, 3};
    // Alpha and alpha both stay, since duplicates must agree in case too; only the order ignores
    // case.
    EXPECT_EQ(LibraryLists::toolbarCategories(records, base), (QStringList{"", "Alpha", "alpha", "beta"}));
    EXPECT_EQ(LibraryLists::toolbarSources(records, base), (QStringList{"app", "Zed"}));
    EXPECT_EQ(LibraryLists::screenshotCategories(records), (QStringList{"", "shots"}));
    EXPECT_EQ(LibraryLists::screenshotSources(records), (QStringList{"Cam"}));
    EXPECT_EQ(LibraryLists::categorySectionSources(records, LibrarySelection::category("alpha")), QStringList{"Zed"});
    EXPECT_TRUE(LibraryLists::categorySectionSources(records, LibrarySelection::source("Zed")).isEmpty());
    // Never an empty category in the source section.
    EXPECT_EQ(LibraryLists::sourceSectionCategories(records, LibrarySelection::source("app")), QStringList{});
}

TEST(LibraryLists, NameOrderKeepsEqualNamesInTheirOrder)
{
    QStringList names = {"beta", "Alpha", "alpha"};
    // Alpha and alpha tie when case is ignored, so the sort has to be stable to keep them in input
    // order.
    LibraryText::sortNames(names);
    EXPECT_EQ(names, (QStringList{"Alpha", "alpha", "beta"}));
}

TEST(LibraryLists, ManualNamesRoundTripAndUnreadableDataReadsEmpty)
{
    QTemporaryDir dir;
    // The directory is declared first and so destroyed last, after the settings object that uses a
    // file in it.
    UserDefaults defaults(dir.filePath("k.conf"));
    EXPECT_TRUE(LibraryLists::manualCategories(defaults).isEmpty());
    LibraryLists::setManualCategories(defaults, {"Poetry", "Ideas \"quoted\""});
    EXPECT_EQ(LibraryLists::manualCategories(defaults), (QSet<QString>{"Poetry", "Ideas \"quoted\""}));
    // One element that is not a string empties the whole result: the array with "a" and 2 does not
    // give a. Repeated names collapse in the set.
    const struct {
        const char* json;
        QSet<QString> expected;
    } table[] = {
        {"[]", {}}, {"not json", {}}, {"{\"a\":1}", {}}, {"[\"a\", 2]", {}}, {"[\"a\",\"b\",\"a\"]", {"a", "b"}},
    };
    for (const auto& row : table)
        EXPECT_EQ(LibraryLists::decodeNames(QString::fromUtf8(row.json)), row.expected) << row.json;
}
