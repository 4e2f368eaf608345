/*
 * Checks TagListSource against a second, simple computation of the same list over a seeded random
 * library. plainEntries() and plainOptions() work straight from the fetched records and prompts,
 * and described() flattens entries to texts so that two lists can be compared whole. The first two
 * tests compare direct reads and TagListLoader's result with the plain list. The third writes
 * renames and deletes, lets lists that were already read follow them in place and on a pool
 * thread, and compares those with a fresh read. The last one puts another write in between and
 * expects the edit to be refused.
 */
#include "TagLibraryFixture.h"
#include "core/async/BackgroundPool.h"
#include "core/library/SameText.h"
#include "core/librarywindow/LibraryRows.h"
#include "core/librarywindow/LibraryRowsEdit.h"
#include "core/tagmanager/TagListLoader.h"
#include "core/tagmanager/TagListSource.h"
#include "core/tagmanager/TagPromptFacets.h"
#include "core/tagmanager/TagWriteJob.h"
#include "core/tags/TagDisplayNames.h"
#include "core/text/TextFolding.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

using namespace kestrum;
using kestrum::test::PromptSpec;
using kestrum::test::TagLibraryFixture;

namespace {

// The tag list computed the plain way, from whole records and prompts: every
// record copied, compared and grouped one by one. The source must give the
// same list however it reads and keeps the records.
QList<TagEntry> plainEntries(const QList<TagEntity>& stored, const QList<PromptItem>& prompts,
                             const QString& language, const TagListQuery& query)
{
    // Sorted as a copy, with a stable sort: records whose names compare equal keep the order the
    // store gave them. That order matters below, because the first record of a group supplies the
    // entry's name and colour, and recordIds is compared in order.
    QList<TagEntity> records = stored;
    const TagNameCollator nameOrder(language, true);
    std::stable_sort(records.begin(), records.end(), [&](const TagEntity& a, const TagEntity& b) {
        return nameOrder.compare(a.canonical, b.canonical) < 0;
    });
    // Lets the filter step get from a tag record to its prompt by id.
    QHash<QUuid, PromptItem> byId;
    for (const PromptItem& p : prompts)
        byId.insert(p.id, p);
    // Blanks go before folding, so " E " searches for the one letter, and a text of blanks alone
    // ends up empty and filters nothing.
    const QString search = TextFolding::fold(query.searchText.trimmed());

    QList<TagEntry> entries;
    QHash<QString, qsizetype> entryOf;
    // The walk is in name order, so entries are created in the order of their first record. The
    // two sorts by date rely on this for their ties.
    for (const TagEntity& tag : records) {
        if (!search.isEmpty()) {
            // The stored name and the translations in all languages are searched, not just the
            // name shown in this language. The values are matched without their language codes,
            // and empty values are skipped.
            bool found = TextFolding::fold(tag.canonical).contains(search);
            for (const QString& value : tag.translations())
                found = found || (!value.isEmpty() && TextFolding::fold(value).contains(search));
            if (!found)
                continue;
        }
        // With a prompt filter set, an orphan has nothing to match and drops out, and so does a
        // record whose prompt is not in the list. Without one, both are counted.
        if (query.hasPromptFilter()) {
            if (!tag.promptId || !byId.contains(*tag.promptId))
                continue;
            const PromptItem& p = byId[*tag.promptId];
            // A stored type the program does not know is a text prompt, as
            // the library's rows show it.
            if ((query.filterSource && p.sourceApp != *query.filterSource)
                || (query.filterCategory && p.category != *query.filterCategory)
                || (query.filterPromptTypeRaw && rawValue(p.captureType()) != *query.filterPromptTypeRaw))
                continue;
        }
        // Grouping goes by the shown name, not the stored one: in Russian, a "plain" record and a
        // "Zeta" record that both carry the shared translation fall into one entry.
        const QString display = TagDisplayNames::localized(tag, language);
        // Letter case and normal form apart, one name.
        const QString key = tagKey(display);
        // The first record of a group fixes its name and colour. The entry starts with count 0
        // because the lines below count this record too, just like the later ones.
        if (!entryOf.contains(key)) {
            entryOf.insert(key, entries.size());
            entries.append(TagEntry{display, 0, tag.colorHex, {}, tag.createdAt});
        }
        // Taken after the append above, which may move the list's elements and would leave an
        // earlier reference dangling.
        TagEntry& entry = entries[entryOf[key]];
        entry.recordIds.append(tag.id);
        ++entry.count;
        entry.latest = std::max(entry.latest, tag.createdAt);
    }

    const TagNameCollator displayOrder(language, false);
    const bool most = query.sortOption == TagSortOption::mostPopular;
    switch (query.sortOption) {
    case TagSortOption::mostPopular:
    case TagSortOption::leastPopular:
        // Equal counts fall back to the shown name, ascending in both directions: leastPopular
        // turns the counts round but not the names.
        std::stable_sort(entries.begin(), entries.end(), [&](const TagEntry& a, const TagEntry& b) {
            if (a.count != b.count)
                return most ? a.count > b.count : a.count < b.count;
            return displayOrder.compare(a.display, b.display) < 0;
        });
        break;
    // No second key here: entries with the same latest date keep the name order of the walk above,
    // which holds only because the sort is stable.
    case TagSortOption::newest:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TagEntry& a, const TagEntry& b) { return a.latest > b.latest; });
        break;
    case TagSortOption::oldest:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TagEntry& a, const TagEntry& b) { return a.latest < b.latest; });
        break;
    }
    return entries;
}

// The filter menus computed from whole prompts. Archived prompts, those from "Unknown" and those
// stored as "screenshot" give nothing, while a "textWithScreenshot" or "bogus" prompt does, since
// the raw stored type is compared.
TagFilterOptions plainOptions(const QList<PromptItem>& prompts, const QString& manualSourcesData)
{
    QStringList sources;
    QStringList categories;
    for (const PromptItem& p : prompts) {
        if (p.isArchived || p.sourceApp == "Unknown" || p.captureTypeRaw == "screenshot")
            continue;
        // Prompt sources are told apart by exact text, so "Mail" and "mail" both get a place in
        // the menu.
        if (!p.sourceApp.isEmpty() && !sources.contains(p.sourceApp))
            sources.append(p.sourceApp);
        if (!p.category.isEmpty() && !categories.contains(p.category))
            categories.append(p.category);
    }
    for (const QString& manual : TagListSource::manualSources(manualSourcesData)) {
        // Manual sources are compared ignoring case, also with manual ones added a moment ago:
        // "MAIL" is left out once "Mail" is listed, while "Notes" goes in.
        if (!sources.contains(manual, Qt::CaseInsensitive))
            sources.append(manual);
    }
    // QString's own comparison goes by UTF-16 units, which puts characters above U+FFFF before
    // those from U+E000 to U+FFFF. Comparing UCS-4 gives true code point order.
    const auto byCodePoint = [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); };
    std::sort(sources.begin(), sources.end(), byCodePoint);
    std::sort(categories.begin(), categories.end(), byCodePoint);
    return {sources, categories};
}

// Everything of an entry the window shows or acts on.
QStringList described(const QList<TagEntry>& entries)
{
    // One text per entry, in list order, so comparing two results also checks the sorting. The
    // record ids are joined in their own order, so a group with the right records in another order
    // counts as different.
    QStringList out;
    for (const TagEntry& e : entries) {
        QStringList ids;
        for (const QUuid& id : e.recordIds)
            ids.append(id.toString());
        out.append(QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(e.display)
                       .arg(e.count)
                       .arg(e.colorHex, e.latest.toString(Qt::ISODateWithMs), ids.join(u',')));
    }
    return out;
}

// Holds the library and the queries the tests below share. Both come out the same on each run, so
// a failing combination can be repeated.
class TagListEquivalenceTest : public TagLibraryFixture {
protected:
    // A seeded library with what makes grouping and ordering hard: names that
    // differ in case or by diacritics, numbers inside names, translations
    // shared by different names (one group) and missing ones, repeated names
    // with other translations, equal dates, colours, orphans, archived and
    // screenshot prompts.
    void addMixedLibrary()
    {
        // "café" twice: composed and decomposed.
        const QStringList names{"tag2", "tag10", "Tag1", "café", "cafe", "Ünder", "under", "ёлка",
                                "елка", "100%", "snake_case", "it's", "plain", "Zeta", "zeta", "ＡＢＣ",
                                QString::fromUtf8("cafe\u0301")};
        // "Unknown" and the empty source are here for the menus, which leave them out, and "mail"
        // next to "Mail" for the filters, which tell them apart.
        const QStringList sources{"Mail", "mail", "Firefox", "Unknown", ""};
        const QStringList categories{"code", "design", "", "Code"};
        const QStringList types{"text", "textWithScreenshot", "screenshot", "bogus"};
        const QStringList colors{"", "", "FF0000", "00ff00"};
        // A fixed seed: changing it, or adding a draw anywhere in the loop, changes the library
        // from that point on.
        QRandomGenerator rng(7);
        for (int i = 0; i < 80; ++i) {
            QList<TagEntity> tags;
            // Zero to three tags, so some prompts have none, and one prompt can draw the same name
            // twice.
            const int count = int(rng.bounded(4));
            for (int k = 0; k < count; ++k) {
                const QString name = names[int(rng.bounded(qsizetype(names.size())))];
                TagEntity::Translations tr;
                switch (rng.bounded(4)) {
                case 0:
                    break; // no translations
                case 1:
                    tr.insert("en", name);
                    tr.insert("ru", name.toUpper());
                    break;
                case 2:
                    tr.insert("ru", QString::fromUtf8("общий")); // shared by every name: one Russian group
                    tr.insert("de", name + QString::fromUtf8("ö"));
                    break;
                default:
                    // A translation that is present but empty, which is a different case from a
                    // missing one.
                    tr.insert("en", QString());
                    tr.insert("es", QString::fromUtf8("ñ") + name);
                    break;
                }
                // Just five different dates for the whole library, so the sorts by date meet many
                // ties and have to settle them by name order.
                tags.append(tag(name, tr, colors[int(rng.bounded(qsizetype(colors.size())))],
                                qint64(rng.bounded(5))));
            }
            const PromptSpec spec{sources[int(rng.bounded(qsizetype(sources.size())))],
                                  categories[int(rng.bounded(qsizetype(categories.size())))],
                                  types[int(rng.bounded(qsizetype(types.size())))], rng.bounded(5) == 0};
            // Turns 8, 17, 26 and so on up to 71 store their first tag as an orphan instead of
            // adding a prompt. If such a turn drew no tags, it adds a prompt without tags.
            if (i % 9 == 8 && !tags.isEmpty())
                addOrphan(tags.first());
            else
                addPrompt(tags, spec);
        }
    }

    // Eight searches in four sort orders make 32 queries without a filter. Seven filters follow,
    // each once without a search and once with "a" sorted by newest, which makes 46 in all.
    QList<TagListQuery> queries() const
    {
        QList<TagListQuery> out;
        for (const QString& search : {QString(), QStringLiteral("TAG1"), QStringLiteral("cafe"),
                                      QStringLiteral(" E "), QStringLiteral("%"), QStringLiteral("_"),
                                      QStringLiteral("елка"), QStringLiteral("o")}) {
            for (TagSortOption option : {TagSortOption::mostPopular, TagSortOption::leastPopular,
                                         TagSortOption::newest, TagSortOption::oldest}) {
                TagListQuery q;
                q.searchText = search;
                q.sortOption = option;
                out.append(q);
            }
        }
        const std::optional<QString> none;
        struct Filter {
            std::optional<QString> source, category, type;
        };
        // An optional holding "" is a filter that is set, unlike none. The type "bogus" is asked
        // for by its stored text, though such prompts count as text, so that filter should match
        // no prompt.
        for (const Filter& f : {Filter{"Mail", none, none}, Filter{"mail", "code", none},
                                Filter{none, "Code", "text"}, Filter{none, none, "screenshot"},
                                Filter{none, none, "textWithScreenshot"}, Filter{"Unknown", none, "bogus"},
                                Filter{"", none, none}}) {
            TagListQuery q;
            q.filterSource = f.source;
            q.filterCategory = f.category;
            q.filterPromptTypeRaw = f.type;
            out.append(q);
            q.searchText = QStringLiteral("a");
            q.sortOption = TagSortOption::newest;
            out.append(q);
        }
        return out;
    }
};

// What a query's prompt filters allow, from the rows.
QSet<QUuid> allowedBy(const QList<LibraryRecord>& rows, const TagListQuery& q)
{
    // The source is handed ids of allowed prompts and not their fields, so the filter is worked
    // out here from the rows. plainEntries() compares the prompts' fields itself, which keeps the
    // two ways independent.
    return TagPromptFacets::matchingIds(rows, q);
}

// Runs the 46 queries in four languages. The language changes the grouping as well as the names:
// the shared translation joins records in Russian that stay apart in English.
TEST_F(TagListEquivalenceTest, GivesWhatThePlainComputationGives)
{
    addMixedLibrary();
    const QList<TagEntity> stored = context().fetchAllTags().value();
    const QList<PromptItem> prompts = context().fetchAllPrompts().value();
    const QString manual = QStringLiteral(R"(["MAIL", "Notes"])");
    for (const char* language : {"en", "ru", "de", "es"}) {
        const QList<LibraryRecord> rows = LibraryRows(language).rows(prompts);
        // One source answers the queries of a language one after another, so an answer that
        // disturbed what the source keeps would show up in a later comparison.
        TagListSource source(context(), language);
        for (const TagListQuery& q : queries()) {
            const QSet<QUuid> allowed = allowedBy(rows, q);
            const std::optional<QList<TagEntry>> entries = source.entries(q, &allowed);
            ASSERT_TRUE(entries);
            EXPECT_EQ(described(*entries), described(plainEntries(stored, prompts, language, q)))
                << language << " '" << q.searchText.toStdString() << "' " << rawValue(q.sortOption).toStdString()
                << " " << q.filterSource.value_or("-").toStdString() << "/"
                << q.filterCategory.value_or("-").toStdString() << "/"
                << q.filterPromptTypeRaw.value_or("-").toStdString();
        }
        // The menus from the rows list what the prompts of the store give.
        const TagFilterOptions options = TagListSource::filterOptions(TagPromptFacets::menuValues(rows), manual);
        // "MAIL" in the manual list meets the prompts' own "Mail" and "mail", and "Notes" matches
        // none of the seeded sources, so both outcomes of the merge are covered.
        const TagFilterOptions expected = plainOptions(prompts, manual);
        EXPECT_EQ(options.sources, expected.sources) << language;
        EXPECT_EQ(options.categories, expected.categories) << language;
    }
}

// The loader is given the store by its path, along with language, query and allowed ids, instead
// of the fixture's context. Its entries must still match the plain list for each query.
TEST_F(TagListEquivalenceTest, TheLoadOffTheMainThreadGivesTheSame)
{
    addMixedLibrary();
    const QList<TagEntity> stored = context().fetchAllTags().value();
    const QList<PromptItem> prompts = context().fetchAllPrompts().value();
    const QList<LibraryRecord> rows = LibraryRows("ru").rows(prompts);
    for (const TagListQuery& q : queries()) {
        const std::optional<TagListLoad> load =
            TagListLoader::load(TagListRequest{container->path(), QStringLiteral("ru"), q, allowedBy(rows, q)});
        ASSERT_TRUE(load);
        EXPECT_EQ(described(load->entries), described(plainEntries(stored, prompts, "ru", q)))
            << q.searchText.toStdString();

        // What the load kept serves the next query as a fresh read would.
        TagListSource adopted(context(), QStringLiteral("ru"));
        // The load sits in a const optional, so its read can't be moved out directly. A copy is
        // made, and its read is handed to the new source.
        TagListLoad copy = *load;
        adopted.adopt(std::move(copy.read));
        // Filters and sort order stay as in q and only the search changes. The allowed ids are
        // still worked out for the new query, so that set and query belong together.
        TagListQuery next = q;
        next.searchText = QStringLiteral("tag");
        const QSet<QUuid> allowed = allowedBy(rows, next);
        EXPECT_EQ(described(adopted.entries(next, &allowed).value()),
                  described(plainEntries(stored, prompts, "ru", next)));
    }
}

// Rows in store order, compared whole.
QList<LibraryRecord> sortedById(QList<LibraryRecord> rows)
{
    // Rows followed in place need not lie in the order of a fresh read. Sorting both by id leaves
    // the rows' contents as the one thing compared.
    std::sort(rows.begin(), rows.end(), [](const LibraryRecord& a, const LibraryRecord& b) { return a.id < b.id; });
    return rows;
}

// Three sources take part in each case: `kept` applies the edit itself, `away` gives its read to a
// pool thread and takes it back, and `fresh` reads the store after the write and sets what is
// expected.
TEST_F(TagListEquivalenceTest, RenamesAndDeletesFollowedInPlaceGiveWhatAReadGives)
{
    // Each case acts on the entry whose shown name (in the list's language)
    // is `entry`: a rename to `to`, or a delete when `to` is empty.
    struct Case {
        const char* language;
        QString entry;
        QString to;
    };
    // The cases run in this order on one library, each on what the earlier ones left. The "café"
    // deleted last is the entry the third case made out of "cafe", because the second case had
    // already renamed the first "café" to "latte".
    const Case cases[] = {
        {"ru", QString::fromUtf8("общий"), "plain"},       // a group made by a shared translation
        {"en", "café", "latte"},                           // composed and decomposed spellings: one entry
        {"en", "cafe", "café"},                            // onto another entry's name
        {"en", "Zeta", "TAG1"},                            // onto a name first in name order
        {"en", "tag2", "tag2 "},                           // letter case and blanks only: unchanged name
        {"de", "plain", QString::fromUtf8("zubehör")},
        {"en", "100%", QString()},
        {"en", QString::fromUtf8("Ünder"), QString()},
        {"en", "café", QString()},
    };
    addMixedLibrary();
    for (const Case& c : cases) {
        const QString language = QString::fromLatin1(c.language);
        const QList<PromptItem> before = context().fetchAllPrompts().value();
        QList<LibraryRecord> rows = LibraryRows(language).rows(before);
        // Maps each row's id to its index in `rows`. It has to be built from these very rows, as
        // apply() below gets both together.
        QHash<QUuid, qsizetype> positions;
        for (qsizetype i = 0; i < rows.size(); ++i)
            positions.insert(rows[i].id, i);
        QHash<QUuid, QByteArray> annotations;

        TagListSource kept(context(), language);
        // Must come before the write: this call makes the source read the store, and without an
        // earlier read there would be nothing to follow the edit with.
        const std::optional<QList<TagEntry>> shown = kept.entries({});
        ASSERT_TRUE(shown);
        // The same list, to follow the write on a worker.
        TagListSource away(context(), language);
        ASSERT_TRUE(away.entries({}));
        // Compared by key, so the case table need not match the shown spelling in letter case or
        // normal form.
        const auto entry = std::find_if(shown->cbegin(), shown->cend(),
                                        [&](const TagEntry& e) { return tagKey(e.display) == tagKey(c.entry); });
        ASSERT_NE(entry, shown->cend()) << c.entry.toStdString();

        // The job gets the name already trimmed and in lower case: "TAG1" goes in as "tag1", and
        // "tag2 " as "tag2", the name the entry has already.
        const TagWriteJob::Work work =
            c.to.isEmpty() ? TagWriteJob::remove(entry->recordIds, language)
                           : TagWriteJob::rename(entry->recordIds, c.to.trimmed().toLower(), "de", language);
        const std::shared_ptr<TagWriteJob::Result> result = TagWriteJob::run(container->path(), nullptr, work);
        ASSERT_TRUE(result->write.ok) << result->write.error.toStdString();
        EXPECT_TRUE(kept.applyEdit(result->tags));
        result->rows.apply(rows, positions, annotations);
        // The read leaves `away` here, is changed on the pool thread and returns through adopt()
        // further down. The result is empty if the read does not fit the edit, so it is checked
        // before use.
        std::optional<TagListSource::Read> taken = away.takeReadBefore(result->tags);
        ASSERT_TRUE(taken);
        // result() waits for the pool thread, so the lambda may hold `taken` and `result` by
        // reference: neither goes away before it is done.
        auto [followedEntries, followed] =
            QtConcurrent::run(backgroundPool(), [&] {
                return TagListSource::followed(std::move(*taken), result->tags, {}, nullptr);
            }).result();
        // The followed read has to carry the store's serial from after the write, or it would
        // count as out of date although its contents are right.
        EXPECT_EQ(followed.serial, result->tags.after);

        // The list kept and the rows equal what a read of the store gives now.
        const QList<PromptItem> after = context().fetchAllPrompts().value();
        TagListSource fresh(context(), language);
        EXPECT_EQ(described(followedEntries), described(fresh.entries({}).value())) << c.entry.toStdString();
        away.adopt(std::move(followed));
        EXPECT_TRUE(away.showsStore());
        const QList<LibraryRecord> read = LibraryRows(language).rows(after);
        // The edited lists are put through all the queries, since a wrong date, colour or record
        // order may not show in the unfiltered default list.
        for (const TagListQuery& q : queries()) {
            const QSet<QUuid> allowed = allowedBy(read, q);
            // The expected side is a fresh read here and not plainEntries(); the first test
            // compares such reads with the plain list.
            const QStringList expected = described(fresh.entries(q, &allowed).value());
            EXPECT_EQ(described(kept.entries(q, &allowed).value()), expected)
                << c.entry.toStdString() << " -> " << c.to.toStdString() << " '" << q.searchText.toStdString()
                << "' " << rawValue(q.sortOption).toStdString();
            EXPECT_EQ(described(away.entries(q, &allowed).value()), expected)
                << c.entry.toStdString() << " -> " << c.to.toStdString() << " (on a worker) '"
                << q.searchText.toStdString() << "' " << rawValue(q.sortOption).toStdString();
        }
        EXPECT_EQ(sortedById(rows), sortedById(read)) << c.entry.toStdString();
    }
}

// Both lists are read first, then another write comes, then the job. The edit therefore starts
// from a store holding "zlater", which neither list knows, and applying it would bring them up to
// the new serial with that tag missing.
TEST_F(TagListEquivalenceTest, AnEditTheListDidNotSeeTheStoreBeforeIsNotApplied)
{
    addMixedLibrary();
    TagListSource kept(context(), QStringLiteral("en"));
    const QList<TagEntry> shown = kept.entries({}).value();
    TagListSource away(context(), QStringLiteral("en"));
    ASSERT_TRUE(away.entries({}));
    addPrompt({tag("zlater")}); // a write the list has not read
    const std::shared_ptr<TagWriteJob::Result> result =
        TagWriteJob::run(container->path(), nullptr, TagWriteJob::remove(shown.first().recordIds, "en"));
    // The write itself succeeds. What is refused is following it in a list that was read too
    // early.
    ASSERT_TRUE(result->write.ok);
    EXPECT_FALSE(kept.applyEdit(result->tags));
    EXPECT_FALSE(away.takeReadBefore(result->tags)); // nor followed on a worker
    // Read again instead: the later write is there too.
    TagListSource fresh(context(), QStringLiteral("en"));
    EXPECT_EQ(described(kept.entries({}).value()), described(fresh.entries({}).value()));
}

} // namespace
