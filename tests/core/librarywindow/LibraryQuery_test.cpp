/*
 * Checks which prompts LibraryQuery::displayed returns, and in what order, for a given query
 * state. The function gets the records, the state and the search texts, and answers with positions
 * into the records, which titles turns into readable names for comparison. A state combines a
 * selection, optional filters, a search text, results of a search by meaning and a sort. The
 * fixture rebuilds its records before each test, so tests may append to them or change them
 * freely.
 */
#include "core/librarywindow/LibraryQuery.h"
#include "core/librarywindow/LibraryText.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Counts days from 1 January 2026, so day(1) is noon on 2 January. The fixed hour in UTC makes two
// records with the same number tie exactly on date, whatever the machine's time zone.
QDateTime day(int d)
{
    return QDateTime(QDate(2026, 1, 1).addDays(d), QTime(12, 0), Qt::UTC);
}

// Describes a prompt by position with defaults for the tail, so a test can stop at the last value
// it cares about. The last numbers run created day, rating, clicks: 1, 3, 5 means day 1, rating 3,
// five clicks.
struct Spec {
    Spec(QString title_, PromptCaptureType type_ = PromptCaptureType::text, QString category_ = "general",
         QString source_ = "Unknown", QStringList tags_ = {}, bool favorite_ = false, bool archived_ = false,
         int created_ = 0, int rating_ = 0, int clicks_ = 1, std::optional<QString> ocr_ = std::nullopt,
         QString rawType_ = {})
        : title(std::move(title_)), type(type_), category(std::move(category_)), source(std::move(source_)),
          tags(std::move(tags_)), favorite(favorite_), archived(archived_), created(created_), rating(rating_),
          clicks(clicks_), ocr(std::move(ocr_)), rawType(std::move(rawType_))
    {
    }
    QString title;
    PromptCaptureType type;
    QString category;
    QString source;
    QStringList tags;
    bool favorite;
    bool archived;
    int created;
    int rating;
    int clicks;
    std::optional<QString> ocr;
    QString rawType; // overrides the stored type text when set
};

// Builds the record through LibraryRecord::from, with the tags passed beside the prompt. The id is
// new on each call, so tests that need one must read it from the finished record.
LibraryRecord record(const Spec& s)
{
    PromptItem p;
    p.id = QUuid::createUuid();
    p.title = s.title;
    p.category = s.category;
    p.sourceApp = s.source;
    // The raw text is stored as given, which lets a record carry a type name that differs from its
    // enum value.
    p.captureTypeRaw = s.rawType.isEmpty() ? rawValue(s.type) : s.rawType;
    p.isFavorite = s.favorite;
    p.isArchived = s.archived;
    p.createdAt = day(s.created);
    p.rating = s.rating;
    p.clickCount = s.clicks;
    p.ocrText = s.ocr;
    return LibraryRecord::from(p, s.tags);
}

// The positions must index the same list that was passed to the query; another list would give
// wrong titles or run out of range.
QStringList titles(const QList<LibraryRecord>& records, const QList<qsizetype>& positions)
{
    QStringList out;
    for (qsizetype i : positions)
        out << records[i].title;
    return out;
}

class LibraryQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using T = PromptCaptureType;
        // The created days rise from 1 to 7 in list order, so newest first is this list read
        // backwards. Tests also refer to entries by index: 0 is plain, 1 favourite, 2 archived and
        // 3 photo.
        records = {
            record({"plain", T::text, "code", "Terminal", {"travel", "Work"}, false, false, 1}),
            record({"favourite", T::text, "code", "Editor", {}, true, false, 2}),
            record({"archived", T::text, "web", "Editor", {}, true, true, 3}),
            record({"photo", T::textWithScreenshot, "web", "Browser", {"travel"}, false, false, 4}),
            record({"shot", T::screenshot, "design", "Browser", {"travel"}, true, false, 5}),
            record({"old shot", T::screenshot, "design", "Unknown", {}, false, true, 6}),
            record({"odd type", T::text, "code", "Terminal", {}, false, false, 7, 0, 1, {}, "video"}),
        };
    }
    QList<LibraryRecord> records;
    LibrarySearchTexts texts;
};

} // namespace

TEST_F(LibraryQueryTest, EachSelectionAdmitsItsRowOfPrompts)
{
    using S = LibrarySelection;
    using T = PromptCaptureType;
    // The favourites row leaves out two favourites, one archived and one a screenshot. The record
    // stored with type "video" is expected under text. Category names match by exact case, so Code
    // finds nothing, and the travel tag does not reach the screenshot that carries it.
    const struct {
        S selection;
        QStringList expected; // newest first
    } table[] = {
        {S::all(), {"odd type", "photo", "favourite", "plain"}},
        {S::favorites(), {"favourite"}},
        // Archived screenshots are reachable here and nowhere else.
        {S::archive(), {"old shot", "archived"}},
        {S::category("code"), {"odd type", "favourite", "plain"}},
        {S::category("Code"), {}},
        {S::source("Editor"), {"favourite"}},
        {S::tag("travel"), {"photo", "plain"}},
        // Tag rows carry lower-cased names: they list what they count.
        {S::tag("work"), {"plain"}},
        {S::tag("travel", T::textWithScreenshot), {"photo"}},
        {S::tag("travel", T::screenshot), {}},
        {S::captureType(T::text), {"odd type", "favourite", "plain"}},
        {S::captureType(T::textWithScreenshot), {"photo"}},
        {S::captureType(T::screenshot), {"shot"}},
    };
    for (const auto& row : table) {
        LibraryQueryState state;
        // The rest of the state keeps its defaults, so the expected order also fixes newest first
        // as the default sort.
        state.selection = row.selection;
        EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), row.expected)
            << int(row.selection.kind()) << " " << row.selection.name().toStdString();
    }
}

TEST_F(LibraryQueryTest, SectionFiltersNarrowTheirOwnSelectionOnly)
{
    LibraryQueryState state;
    state.selection = LibrarySelection::category("code");
    // Three live prompts have the category code; the filter drops favourite, which comes from
    // Editor.
    state.categorySourceFilter = QStringLiteral("Terminal");
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), (QStringList{"odd type", "plain"}));

    // Starting from a fresh state keeps the previous filter from taking part in the next check.
    state = {};
    state.selection = LibrarySelection::source("Browser");
    state.sourceCategoryFilter = QStringLiteral("web");
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), QStringList{"photo"});
    state.sourceCategoryFilter = QStringLiteral("design"); // only a screenshot has it
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), QStringList{});

    state = {};
    state.selection = LibrarySelection::captureType(PromptCaptureType::screenshot);
    state.screenshotSourceFilter = QStringLiteral("Terminal");
    EXPECT_TRUE(LibraryQuery::displayed(records, state, texts).isEmpty());
    // With both screenshot filters set, a prompt must pass each of them; shot is from Browser and
    // in design.
    state.screenshotSourceFilter = QStringLiteral("Browser");
    state.screenshotCategoryFilter = QStringLiteral("design");
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), QStringList{"shot"});
}

TEST_F(LibraryQueryTest, ToolbarMenusApplyOnlyWhereTheSelectionSupportsThem)
{
    LibraryQueryState state;
    state.selectedCategory = QStringLiteral("web");
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), QStringList{"photo"});
    // The two menus combine: photo has the category web but comes from Browser, so adding Terminal
    // leaves nothing.
    state.selectedSource = QStringLiteral("Terminal");
    EXPECT_TRUE(LibraryQuery::displayed(records, state, texts).isEmpty());

    // A category selection ignores whatever the menus still hold.
    state.selection = LibrarySelection::category("code");
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)),
              (QStringList{"odd type", "favourite", "plain"}));

    // An empty filter text is a filter.
    state = {};
    // Setting an empty string differs from leaving the menu unset. It asks for prompts whose
    // category is empty, and there are none here, whereas an unset menu would show four.
    state.selectedCategory = QString();
    EXPECT_TRUE(LibraryQuery::displayed(records, state, texts).isEmpty());
}

TEST_F(LibraryQueryTest, SearchMatchesEveryFieldIgnoringCaseButNotDiacritics)
{
    records.append(record({"Résumé tips", PromptCaptureType::text, "general", "Notes", {}, false, false, 10}));
    records.append(record({"scan", PromptCaptureType::text, "general", "Notes", {}, false, false, 11, 0, 1,
                           QStringLiteral("INVOICE total")}));
    // Both maps are keyed by prompt id and hold text already passed through searchForm, the form
    // in which the query compares it.
    texts.text.insert(records[0].id, LibraryText::searchForm(QStringLiteral("deploy the Kubernetes cluster")));
    texts.annotation.insert(records[3].id, LibraryText::searchForm(QStringLiteral("a sunset over water")));
    // Matches are substrings in the default newest-first order, so "termin" lists odd type of day
    // 7 before plain of day 1. Two spaces are not treated as an empty search: no field contains
    // them, so the result is empty rather than the full list.
    const struct {
        const char* search;
        QStringList expected;
    } table[] = {
        {"PLAIN", {"plain"}},               // title
        {"termin", {"odd type", "plain"}},  // source
        {"WOR", {"plain"}},                 // tag
        {"kubernetes", {"plain"}},          // file text
        {"invoice", {"scan"}},              // recognised text
        {"sunset", {"photo"}},              // annotation
        {"résumé", {"Résumé tips"}},
        {"RÉSUMÉ", {"Résumé tips"}},
        {"resume", {}},                     // diacritics count
        {"  ", {}},                         // two spaces are searched as typed
        {"nothing like this", {}},
    };
    for (const auto& row : table) {
        LibraryQueryState state;
        state.searchText = QString::fromUtf8(row.search);
        EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), row.expected) << row.search;
    }
    // A decomposed search text finds the precomposed title.
    LibraryQueryState state;
    state.searchText = QStringLiteral("Re\u0301sume\u0301");
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), QStringList{"Résumé tips"});
}

TEST_F(LibraryQueryTest, FileTextIsFoundOnlyOnceIndexed)
{
    LibraryQueryState state;
    state.searchText = QStringLiteral("kubernetes");
    // No title, source or tag contains the word, so before the insert below there is nothing to
    // find.
    EXPECT_TRUE(LibraryQuery::displayed(records, state, texts).isEmpty());
    texts.text.insert(records[1].id, LibraryText::searchForm(QStringLiteral("Kubernetes")));
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), QStringList{"favourite"});
}

TEST_F(LibraryQueryTest, MeaningExtrasComeFromTheSelectionAfterTheWordMatches)
{
    LibraryQueryState state;
    state.searchText = QStringLiteral("plain");
    state.sort = PromptSort::oldest;
    // The archived prompt is outside the selection; "plain" already matched;
    // "photo" is added behind the matches; the sort then orders them all.
    state.semanticResults = {records[2].id, records[0].id, records[3].id};
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), (QStringList{"plain", "photo"}));
    state.sort = PromptSort::newest;
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), (QStringList{"photo", "plain"}));
    // Under a full tie the word match stays first.
    state.sort = PromptSort::rating;
    // Ratings are equal, and a rating tie falls back to the newer date, which would put photo of
    // day 4 first. Equal dates remove that, leaving the order in which the prompts were gathered.
    records[3].createdAt = records[0].createdAt;
    EXPECT_EQ(titles(records, LibraryQuery::displayed(records, state, texts)), (QStringList{"plain", "photo"}));
    // Without a search text the results play no part.
    state.searchText.clear();
    // The count is that of the plain selection of all prompts, which is neither narrowed nor
    // extended by the stored results.
    EXPECT_EQ(LibraryQuery::displayed(records, state, texts).size(), 4);
}

TEST_F(LibraryQueryTest, SortsAreStable)
{
    // In each record the last three numbers are created day, rating and clicks. Records a and b
    // differ in clicks alone, so they tie in the other three sorts.
    QList<LibraryRecord> list = {
        record({"a", PromptCaptureType::text, "g", "U", {}, false, false, 1, 3, 5}),
        record({"b", PromptCaptureType::text, "g", "U", {}, false, false, 1, 3, 9}),
        record({"c", PromptCaptureType::text, "g", "U", {}, false, false, 2, 3, 5}),
        record({"d", PromptCaptureType::text, "g", "U", {}, false, false, 0, 5, 1}),
    };
    // Rating and use fall back to the newer date, then to list order. By rating, d leads with 5;
    // c, a and b share 3, c is a day newer, and a stays before b. By use, b leads with 9, and c
    // precedes a at 5 clicks each.
    const struct {
        PromptSort sort;
        QStringList expected;
    } table[] = {
        {PromptSort::newest, {"c", "a", "b", "d"}},
        {PromptSort::oldest, {"d", "a", "b", "c"}},
        {PromptSort::rating, {"d", "c", "a", "b"}},
        {PromptSort::mostUsed, {"b", "c", "a", "d"}},
    };
    for (const auto& row : table) {
        LibraryQueryState state;
        state.sort = row.sort;
        EXPECT_EQ(titles(list, LibraryQuery::displayed(list, state, texts)), row.expected) << rawValue(row.sort).toStdString();
    }
}
