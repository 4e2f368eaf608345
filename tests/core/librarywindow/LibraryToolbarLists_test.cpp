/*
 * Checks the six toolbar lists by two routes: LibraryToolbarLists::make, which starts from running
 * counts, and toolbarFromRows, which goes through the rows. Counts can't settle a list in which
 * two names are alike, by case or by Unicode form, and then leave it to the rows. Each case states
 * which lists that happens to, and then that both routes give equal lists.
 */
#include "core/librarywindow/LibraryListCounts.h"
#include "core/librarywindow/LibraryLists.h"
#include "core/librarywindow/LibraryToolbarLists.h"
#include "support/ListRecord.h"

#include <gtest/gtest.h>

#include <array>

using namespace kestrum;

namespace {

using S = LibrarySelection;
using T = PromptCaptureType;

LibraryRecord toolbarRec(const QString& category, const QString& source, T type = T::text, bool archived = false)
{
    return test::listRecord(category, source, type, archived);
}

// The same visible word in two forms: one code point for the accented letter (bytes C3 A9), or a
// plain e followed by a combining accent (CC 81). QString's == tells them apart, though they are
// canonically equivalent.
const QString kToolbarComposed = QString::fromUtf8("Caf\xC3\xA9");
const QString kToolbarDecomposed = QString::fromUtf8("Cafe\xCC\x81");

// Each list as LibraryLists makes it from the rows.
LibraryToolbarLists toolbarFromRows(const QList<LibraryRecord>& records, const LibraryQueryState& state)
{
    const QList<qsizetype> base = LibraryQuery::baseSelection(records, state);
    // Filled by position, so the order must be that of the fields. The first two lists see the
    // rows in base, the middle two take the selection itself, and the screenshot lists take
    // neither.
    return {LibraryLists::toolbarCategories(records, base),
            LibraryLists::toolbarSources(records, base),
            LibraryLists::categorySectionSources(records, state.selection),
            LibraryLists::sourceSectionCategories(records, state.selection),
            LibraryLists::screenshotCategories(records),
            LibraryLists::screenshotSources(records)};
}

} // namespace

TEST(LibraryToolbarLists, MadeFromTheCountsOrFromTheRowsWhereTwoNamesAreAlike)
{
    struct Case {
        const char* what;
        QList<LibraryRecord> records;
        S selection;
        // Which of the six lists the counts leave to the rows, in the order
        // of LibraryToolbarLists.
        std::array<bool, 6> fromRows;
    };
    // Names alike matter just where they would be listed. The two accented sources leave
    // toolbarSources to the rows under S::all(), but not under S::favorites(), where no row is
    // listed. A category or source selection brings its section list in as well: with
    // S::category("code"), "Notes" and "notes" set both the second and the third flag.
    const QList<Case> cases = {
        {"no two names alike",
         {toolbarRec("code", "Terminal"), toolbarRec("web", "Browser"), toolbarRec("", "Unknown"), toolbarRec("shots", "Cam", T::screenshot)},
         S::all(),
         {false, false, false, false, false, false}},
        {"categories alike ignoring case",
         {toolbarRec("Alpha", "Zed"), toolbarRec("beta", "Zed"), toolbarRec("alpha", "app"), toolbarRec("shots", "Cam", T::screenshot)},
         S::all(),
         {true, false, false, false, false, false}},
        {"sources in two normal forms",
         {toolbarRec("code", kToolbarComposed), toolbarRec("code", kToolbarDecomposed), toolbarRec("web", "Terminal")},
         S::favorites(),
         {false, false, false, false, false, false}},
        {"sources in two normal forms, listed",
         {toolbarRec("code", kToolbarComposed), toolbarRec("code", kToolbarDecomposed), toolbarRec("web", "Terminal")},
         S::all(),
         {false, true, false, false, false, false}},
        {"a category's sources alike",
         {toolbarRec("code", "Notes"), toolbarRec("code", "notes"), toolbarRec("web", "Terminal"), toolbarRec("code", "Unknown")},
         S::category("code"),
         {false, true, true, false, false, false}},
        {"a source's categories alike",
         {toolbarRec(kToolbarComposed, "Terminal"), toolbarRec(kToolbarDecomposed, "Terminal"), toolbarRec("", "Terminal"), toolbarRec("web", "Browser")},
         S::source("Terminal"),
         {true, false, false, true, false, false}},
        {"screenshots' names alike",
         {toolbarRec("Shots", "Cam", T::screenshot), toolbarRec("shots", "cam", T::screenshot), toolbarRec("code", "Terminal"),
          toolbarRec("old", "Cam", T::screenshot, true)},
         S::captureType(T::screenshot),
         {true, true, false, false, true, true}},
        {"alike only among archived prompts",
         {toolbarRec("Alpha", "Zed", T::text, true), toolbarRec("alpha", "zed", T::text, true), toolbarRec("code", "Terminal")},
         S::all(),
         {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryQueryState state;
        state.selection = c.selection;
        LibraryListCounts counts;
        counts.count(c.records);
        counts.countSelection(c.records, state);
        // A getter that tests false has left its list to the rows. The entries stand in the order
        // of fromRows, as the arrays are compared by position.
        const std::array<bool, 6> leftToRows = {
            !counts.toolbarCategories(),       !counts.toolbarSources(),       !counts.categorySectionSources(),
            !counts.sourceSectionCategories(), !counts.screenshotCategories(), !counts.screenshotSources()};
        // The flags need a check of their own: the lists below would be equal even if every one
        // had been made from the rows.
        EXPECT_EQ(leftToRows, c.fromRows);
        const LibraryToolbarLists made = LibraryToolbarLists::make(counts, c.records, state);
        const LibraryToolbarLists expected = toolbarFromRows(c.records, state);
        EXPECT_EQ(made.categories, expected.categories);
        EXPECT_EQ(made.sources, expected.sources);
        EXPECT_EQ(made.categorySectionSources, expected.categorySectionSources);
        EXPECT_EQ(made.sourceSectionCategories, expected.sourceSectionCategories);
        EXPECT_EQ(made.screenshotCategories, expected.screenshotCategories);
        EXPECT_EQ(made.screenshotSources, expected.screenshotSources);
    }
}
