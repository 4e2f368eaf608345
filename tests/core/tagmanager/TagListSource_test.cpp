/*
 * Pins down the rules of TagListSource one at a time, with small libraries made by hand and
 * expected lists written out. Each test stores prompts through the fixture, asks a source for its
 * entries and compares names or counts in order. Tests with prompt filters go through filtered(),
 * which turns the stored prompts into rows, picks the matching ids and passes them along with the
 * query. The last two check the filter menus and the parsing of manual sources, which need no
 * source object.
 */
#include "TagLibraryFixture.h"
#include "core/librarywindow/LibraryRows.h"
#include "core/tagmanager/TagListSource.h"
#include "core/tagmanager/TagPromptFacets.h"

using namespace kestrum;
using kestrum::test::TagLibraryFixture;

namespace {

// Keeps the list's order, so comparing names checks the sorting as well.
QStringList displays(const QList<TagEntry>& entries)
{
    QStringList out;
    for (const TagEntry& e : entries)
        out.append(e.display);
    return out;
}

QList<int> counts(const QList<TagEntry>& entries)
{
    QList<int> out;
    for (const TagEntry& e : entries)
        out.append(e.count);
    return out;
}

} // namespace

class TagListSourceTest : public TagLibraryFixture {
protected:
    // The library's rows as a read makes them now.
    QList<LibraryRecord> rows() { return LibraryRows("en").rows(context().fetchAllPrompts().value()); }

    std::optional<QList<TagEntry>> filtered(TagListSource& source, const TagListQuery& q)
    {
        // The rows are read again for each call, so prompts added just before are taken into
        // account.
        const QSet<QUuid> allowed = TagPromptFacets::matchingIds(rows(), q);
        return source.entries(q, &allowed);
    }
};

// Three records make one entry in Russian and two in English, because the group follows the name
// shown in the source's language.
TEST_F(TagListSourceTest, GroupsByTheNameInTheWindowLanguage)
{
    // Two English words with one Russian translation.
    addPrompt({tag("zpicture", {{"en", "zpicture"}, {"ru", QString::fromUtf8("Картинка")}}, "FF0000")});
    addPrompt({tag("zimage", {{"en", "zimage"}, {"ru", QString::fromUtf8("картинка")}}, "00FF00")});
    addPrompt({tag("zimage", {{"en", "zimage"}, {"ru", QString::fromUtf8("картинка")}}, "00FF00")});

    TagListSource ru(context(), "ru");
    const std::optional<QList<TagEntry>> ruEntries = ru.entries({});
    ASSERT_TRUE(ruEntries);
    ASSERT_EQ(ruEntries->size(), 1);
    // Name and colour come from the record first in name order.
    EXPECT_EQ(ruEntries->at(0).display, QString::fromUtf8("картинка"));
    // "zimage" comes before "zpicture" in name order, so its spelling and colour win, although the
    // "zpicture" record with the capital letter and FF0000 was stored first.
    EXPECT_EQ(ruEntries->at(0).colorHex, "00FF00");
    EXPECT_EQ(ruEntries->at(0).count, 3);
    EXPECT_EQ(ruEntries->at(0).recordIds.size(), 3);

    TagListSource en(context(), "en");
    const std::optional<QList<TagEntry>> enEntries = en.entries({});
    ASSERT_TRUE(enEntries);
    EXPECT_EQ(displays(*enEntries), (QStringList{"zimage", "zpicture"}));
    // The same records seen in English: two "zimage" records in one entry and the single
    // "zpicture" in another.
    EXPECT_EQ(counts(*enEntries), (QList<int>{2, 1}));
}

TEST_F(TagListSourceTest, OrphansCountOnlyWithoutAFilter)
{
    addPrompt({tag("zalpha")});
    addPrompt({tag("zalpha")}, {.source = "Mail", .category = "code", .type = "text", .archived = true});
    addOrphan(tag("zalpha"));

    TagListSource source(context(), "en");
    // One record each from the plain prompt, the archived prompt and the orphan.
    EXPECT_EQ(counts(source.entries({}).value()), QList<int>{3});

    TagListQuery mail;
    // Two records are left: the archived prompt names Mail itself, and the first prompt counts
    // because the fixture's default source is Mail too. Changing that default would break this
    // number.
    mail.filterSource = QStringLiteral("Mail");
    // The archived prompt takes part; the orphan has no prompt to match.
    EXPECT_EQ(counts(filtered(source, mail).value()), QList<int>{2});
}

// The filters that are set must all hold, and a filter left empty with nullopt lets everything
// through.
TEST_F(TagListSourceTest, FiltersCombineExactly)
{
    addPrompt({tag("zone")}, {.source = "Mail", .category = "code", .type = "text"});
    addPrompt({tag("ztwo")}, {.source = "mail", .category = "code", .type = "text"});
    addPrompt({tag("zthree")}, {.source = "Mail", .category = "design", .type = "screenshot"});
    addPrompt({tag("zfour")}, {.source = "Mail", .category = "code", .type = "textWithScreenshot"});

    struct Case {
        std::optional<QString> source, category, type;
        QStringList expected;
    };
    // Each tag is used once, so the expected lists are in name order. "Mail" with "code" loses
    // "ztwo" to its source "mail" and "zthree" to its category, leaving "zfour" and "zone". "MAIL"
    // finds nothing, as sources are compared with letter case.
    const Case cases[] = {
        {"Mail", std::nullopt, std::nullopt, {"zfour", "zone", "zthree"}},
        {"mail", std::nullopt, std::nullopt, {"ztwo"}},
        {"MAIL", std::nullopt, std::nullopt, {}},
        {std::nullopt, "code", std::nullopt, {"zfour", "zone", "ztwo"}},
        {"Mail", "code", std::nullopt, {"zfour", "zone"}},
        {"Mail", "code", "text", {"zone"}},
        {std::nullopt, std::nullopt, "screenshot", {"zthree"}},
        {"Mail", "design", "text", {}},
    };
    TagListSource source(context(), "en");
    for (const Case& c : cases) {
        TagListQuery q;
        q.filterSource = c.source;
        q.filterCategory = c.category;
        q.filterPromptTypeRaw = c.type;
        q.sortOption = TagSortOption::mostPopular; // ties: by name
        EXPECT_EQ(displays(filtered(source, q).value()), c.expected)
            << c.source.value_or("-").toStdString() << "/" << c.category.value_or("-").toStdString() << "/"
            << c.type.value_or("-").toStdString();
    }
}

TEST_F(TagListSourceTest, SearchIsLiteralAndIgnoresCaseAndDiacritics)
{
    // The names hold characters with a meaning in SQL: % and _ are wildcards for LIKE, and a
    // single quote ends a text. A search for "%" that treated it as a wildcard would return all
    // seven tags.
    addPrompt({tag("100%"), tag("snake_case"), tag("it's"), tag("say \"hi\""),
               tag(QString::fromUtf8("café")), tag("plain"),
               tag("zwidget", {{"en", "zwidget"}, {"de", QString::fromUtf8("Zubehör")}})});

    struct Case {
        QString query;
        QStringList expected;
    };
    // An entry is shown under its English name even when a translation matched: "zubehor" finds
    // the German "Zubehör" and lists "zwidget". Blanks around the text are dropped, so three
    // blanks are no search at all and give the whole list.
    const Case cases[] = {
        {"%", {"100%"}},
        {"_", {"snake_case"}},
        {"'", {"it's"}},
        {"\"", {"say \"hi\""}},
        {"CAFE", {QString::fromUtf8("café")}},
        {QString::fromUtf8("Café"), {QString::fromUtf8("café")}},
        {"  plain \n", {"plain"}},
        {"zubehor", {"zwidget"}},     // a translation's value is searched
        {"de", {}},                    // its language code is not
        {":", {}},                     // nor the JSON around it
        {"{", {}},
        {"   ", {"100%", QString::fromUtf8("café"), "it's", "plain", "say \"hi\"", "snake_case", "zwidget"}},
    };
    TagListSource source(context(), "en");
    for (const Case& c : cases) {
        TagListQuery q;
        q.searchText = c.query;
        EXPECT_EQ(displays(source.entries(q).value()), c.expected) << c.query.toStdString();
    }
}

TEST_F(TagListSourceTest, SortOrders)
{
    // banana and apple once each, cherry twice; dates by day.
    addPrompt({tag("zbanana", {}, {}, 5)});
    addPrompt({tag("zapple", {}, {}, 1)});
    addPrompt({tag("zcherry", {}, {}, 0)});
    addPrompt({tag("zcherry", {}, {}, 9)}); // used again later: its date is the newest row
    addPrompt({tag("zdate", {}, {}, 3)});

    struct Case {
        TagSortOption option;
        QStringList expected;
    };
    // "zcherry" has two records, from day 0 and day 9. Its date is the later one, so it comes
    // first by newest and last by oldest, although it also has the earliest record. The other
    // three, used once each, are ordered by name when sorting by count.
    const Case cases[] = {
        {TagSortOption::mostPopular, {"zcherry", "zapple", "zbanana", "zdate"}},
        {TagSortOption::leastPopular, {"zapple", "zbanana", "zdate", "zcherry"}},
        {TagSortOption::newest, {"zcherry", "zbanana", "zdate", "zapple"}},
        {TagSortOption::oldest, {"zapple", "zdate", "zbanana", "zcherry"}},
    };
    TagListSource source(context(), "en");
    for (const Case& c : cases) {
        TagListQuery q;
        q.sortOption = c.option;
        EXPECT_EQ(displays(source.entries(q).value()), c.expected) << rawValue(c.option).toStdString();
    }
}

// Compared letter by letter, "ztag10" would come before "ztag2". The tags are stored with 10
// first, so the expected order can't come from the order of storage either.
TEST_F(TagListSourceTest, NameOrderComparesNumbersByValue)
{
    // Equal dates keep the name order, which is also the group's first row.
    addPrompt({tag("ztag10"), tag("ztag2"), tag("Ztag1")});
    TagListSource source(context(), "en");
    TagListQuery q;
    q.sortOption = TagSortOption::newest;
    EXPECT_EQ(displays(source.entries(q).value()), (QStringList{"Ztag1", "ztag2", "ztag10"}));
}

// A source must not go on answering from its first read once the store has changed: the same
// object is asked before and after the second prompt.
TEST_F(TagListSourceTest, SeesWritesMadeAfterTheFirstLoad)
{
    addPrompt({tag("zfirst")});
    TagListSource source(context(), "en");
    EXPECT_EQ(displays(source.entries({}).value()), QStringList{"zfirst"});
    addPrompt({tag("zsecond"), tag("zfirst")});
    EXPECT_EQ(displays(source.entries({}).value()), (QStringList{"zfirst", "zsecond"}));
    EXPECT_EQ(counts(source.entries({}).value()), (QList<int>{2, 1}));
}

TEST_F(TagListSourceTest, FilterOptions)
{
    // Three prompts give nothing because of one property each: "Zed" is a screenshot, "Archive" is
    // archived, and the third comes from "Unknown". Their categories design, food and travel must
    // be missing along with them.
    addPrompt({}, {.source = "Mail", .category = "code"});
    addPrompt({}, {.source = "mail", .category = "writing"});
    addPrompt({}, {.source = "Zed", .category = "design", .type = "screenshot"});
    addPrompt({}, {.source = "Archive", .category = "food", .archived = true});
    addPrompt({}, {.source = "Unknown", .category = "travel"});
    addPrompt({}, {.source = "", .category = ""});
    addPrompt({}, {.source = "Odd", .category = "misc", .type = "bogus"}); // counts as text

    const TagFilterOptions options = TagListSource::filterOptions(TagPromptFacets::menuValues(rows()),
                                                                  R"(["MAIL", "Foo", "foo", "Bar"])");
    // "MAIL" equals a prompt's source ignoring case; of Foo and foo the
    // first one listed stays.
    EXPECT_EQ(options.sources, (QStringList{"Bar", "Foo", "Mail", "Odd", "mail"}));
    EXPECT_EQ(options.categories, (QStringList{"code", "misc", "writing"}));
}

TEST_F(TagListSourceTest, ManualSourcesMustBeAnArrayOfTexts)
{
    // A repeated source is listed once, at its first place.
    EXPECT_EQ(TagListSource::manualSources(R"(["a","b","a"])"), (QStringList{"a", "b"}));
    // The array is taken whole or not at all: the number in ["a", 1] makes the result empty
    // instead of leaving "a". Broken JSON, an object, null and a bare text give an empty list too.
    for (const char* bad : {"", "[", "{}", R"(["a", 1])", "null", R"("a")"})
        EXPECT_TRUE(TagListSource::manualSources(bad).isEmpty()) << bad;
}
