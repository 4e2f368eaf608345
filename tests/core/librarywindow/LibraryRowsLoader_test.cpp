/*
 * Checks that LibraryRowsLoader, which reads a store file by path, yields the same rows as
 * LibraryRows makes from fully fetched prompts. Helpers fill a store with awkward tags, accents
 * and rowid gaps; the tests then load it on another thread, in several parts, or with writes
 * landing in the middle of a load. Results are compared with what the store's own context returns,
 * including the write serial that tells which state was read. The last tests check how the work is
 * divided: parts per thread count, and rowid ranges that cover each row once.
 */
#include "support/LibraryStore.h"

#include "core/librarywindow/LibraryLists.h"
#include "core/librarywindow/LibraryRows.h"
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/librarywindow/LibraryRowsQuery.h"
#include "core/store/StoreReader.h"

#include <QFile>
#include <algorithm>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// The known library and prompts that exercise every part of a row: tag
// records with and without a name in the language, names equal ignoring case,
// diacritics in titles, sources and recognised text.
void fillVariedLibrary(LibraryStore& store)
{
    using T = PromptCaptureType;
    // These helpers must return void because the fatal ASSERT macros return from the function they
    // stand in.
    store.fillKnownLibrary();
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // Each call makes a record with its own id, so two tags named work are separate records even
    // though their names agree.
    const auto tag = [&](const QString& canonical, TagEntity::Translations translations) {
        return TagEntity(QUuid::createUuid(), canonical, translations, when, {});
    };
    // The records travel and Travel differ only in case. The first has translations and the second
    // none, so in Russian their shown names are no longer alike.
    const QUuid creme = store.add({"Crème brûlée", T::text, "food", "Éditeur", {}, "sugar, cream", true});
    const QUuid resume = store.add({"Résumé", T::textWithScreenshot, "work", "Browser", {}, "two pages", false, false,
                                    8, QStringLiteral("RÉSUMÉ Été")});
    ASSERT_TRUE(store.context().replaceTags(
        creme, {tag("travel", {{"en", "travel"}, {"ru", "путешествия"}}), tag("Travel", {}), tag("work", {})}));
    const TagEntity ete = tag("Été", {});
    const TagEntity work = tag("work", {{"de", "Arbeit"}});
    ASSERT_TRUE(store.context().replaceTags(resume, {ete, work}));
    // Records whose table order is not their relation order: swapped, and
    // one linked to an earlier prompt after a later prompt's records.
    ASSERT_TRUE(store.context().replaceTags(resume, {work, ete}));
    // Prepending puts a newly created record first in the relation, ahead of records already
    // stored. Its only translation is Russian, so the other languages fall back to the name late.
    QList<TagEntity> cremeTags = store.context().fetchPrompt(creme)->tagsRelation;
    cremeTags.prepend(tag("late", {{"ru", "поздно"}}));
    ASSERT_TRUE(store.context().replaceTags(creme, cremeTags));
    // A relation set and emptied again, beside tag lines that no longer count.
    const QUuid emptied = store.add({"Emptied", T::text, "misc", "Notes", {"stale line"}});
    ASSERT_TRUE(store.context().replaceTags(emptied, {}));
    // A record whose translations are not JSON shows its canonical name.
    const QUuid broken = store.add({"Broken tag", T::text});
    TagEntity odd = tag("odd", {});
    odd.setTranslationsData(QStringLiteral("not json"));
    // The second record shows as Odd in English, which equals odd ignoring case. The row is
    // expected to keep one tag, in the spelling of the first.
    ASSERT_TRUE(store.context().replaceTags(broken, {odd, tag("odd", {{"en", "Odd"}})}));
    std::optional<PromptItem> annotated = store.context().fetchPrompt(store.sunset);
    ASSERT_TRUE(annotated);
    // This is the only prompt given annotation data, so a load must return exactly one annotation
    // entry.
    annotated->annotationData = QByteArray("{\"shapes\":[]}");
    ASSERT_TRUE(store.context().updatePrompt(*annotated));
}

// Prompts and tag records deleted between others, so that rowids have gaps
// and some tag records link to no prompt; and prompts whose tag records are
// far apart in the table.
void punchGaps(LibraryStore& store)
{
    const QDateTime when(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC);
    QList<QUuid> added;
    for (int i = 0; i < 12; ++i) {
        const QUuid id = store.add({QStringLiteral("Gap %1").arg(i), PromptCaptureType::text, "misc", "Notes"});
        added.append(id);
        QList<TagEntity> tags;
        // Prompt i gets i % 4 + 1 tags with names that wrap at 5: prompt 3 gets g3, g4, g0 and g1.
        // Neighbouring prompts thus share names but not records.
        for (int t = 0; t <= i % 4; ++t)
            tags.append(TagEntity(QUuid::createUuid(), QStringLiteral("g%1").arg((i + t) % 5), {}, when, {}));
        ASSERT_TRUE(store.context().replaceTags(id, tags));
    }
    // Deletes the first, two adjacent and the last of the twelve, so gaps of different widths
    // arise between the rows and eight of these prompts remain.
    ASSERT_TRUE(store.context().deletePrompts({added[0], added[4], added[5], added[11]}));
    // Tags of early prompts again, after all the others.
    for (int i : {1, 2}) {
        QList<TagEntity> tags = store.context().fetchPrompt(added[i])->tagsRelation;
        tags.append(TagEntity(QUuid::createUuid(), QStringLiteral("late%1").arg(i), {}, when, {}));
        ASSERT_TRUE(store.context().replaceTags(added[i], tags));
    }
}

// The rows as the window made them from whole records.
void expectRowsOfRecords(LibraryStore& store, const LibraryRowsRead& read, const QString& language)
{
    // Fetching through the store's context takes a separate path from the loader, which makes it a
    // fair reference. The order of the rows is compared too, as is what is derived from them: tag
    // counts, positions and keys.
    const std::optional<QList<PromptItem>> prompts = store.context().fetchAllPrompts();
    ASSERT_TRUE(prompts);
    const QList<LibraryRecord> rows = LibraryRows(language).rows(*prompts);
    // Equal sizes are required before the loop, which indexes both lists with the same number.
    ASSERT_EQ(read.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(read.rows[i] == rows[i]) << rows[i].title.toStdString();
    EXPECT_TRUE(read.tagStats == LibraryLists::tagStats(rows));
    EXPECT_EQ(read.positions, LibraryRowsRead::positionsOf(rows));
    ASSERT_TRUE(read.keys);
    EXPECT_EQ(read.keys->ids(), LibraryRowKeys(rows).ids());
    EXPECT_EQ(read.keys->types(), LibraryRowKeys(rows).types());
}

} // namespace

TEST(LibraryRowsLoaderTest, RowsMadeOffTheMainThreadEqualThoseMadeOnIt)
{
    LibraryStore store;
    fillVariedLibrary(store);
    const QString path = store.container->path();
    // Taken before the loads: loading writes nothing, so each language must report this same
    // serial.
    const std::optional<qint64> serial = store.context().writeSerial();
    ASSERT_TRUE(serial);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("de")}) {
        SCOPED_TRACE(language.toStdString());
        // Calling result waits for the pool thread to finish, so the lambda may safely refer to
        // local variables.
        const std::optional<LibraryRowsRead> read =
            QtConcurrent::run([&] { return LibraryRowsLoader::load(path, language); }).result();
        const std::optional<QList<PromptItem>> prompts = store.context().fetchAllPrompts();
        ASSERT_TRUE(read && prompts);
        // Made from whole records as the window made them before.
        const QList<LibraryRecord> rows = LibraryRows(language).rows(*prompts);
        EXPECT_EQ(read->serial, *serial);
        EXPECT_EQ(read->language, language);
        // The four prompts added by fillVariedLibrary are included; the known library supplies the
        // other six.
        ASSERT_EQ(rows.size(), 10);
        ASSERT_EQ(read->rows.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(read->rows[i] == rows[i]) << rows[i].title.toStdString();
        // The title must exist in rows, because the found iterator is used without a check for the
        // end.
        const auto shown = [&](const QString& title) {
            return std::find_if(rows.cbegin(), rows.cend(), [&](const LibraryRecord& r) { return r.title == title; })->tags;
        };
        EXPECT_EQ(shown("Emptied"), QStringList());
        EXPECT_EQ(shown("Broken tag"), QStringList{"odd"});
        EXPECT_EQ(shown("Grocery list"), QStringList{"home"});
        EXPECT_EQ(shown("Résumé").size(), 2);
        // The relation was last set to work, then Été, so Été must come last even though its
        // record was first stored ahead of the other.
        EXPECT_EQ(shown("Résumé").last(), QStringLiteral("Été"));
        EXPECT_EQ(shown("Crème brûlée").first(), language == "ru" ? QStringLiteral("поздно") : QStringLiteral("late"));
        ASSERT_EQ(read->annotations.size(), 1);
        EXPECT_EQ(read->annotations[0].first, store.sunset);
        EXPECT_EQ(read->annotations[0].second, QByteArray("{\"shapes\":[]}"));
        const QList<LibraryLists::Named> stats = LibraryLists::tagStats(rows);
        // Two empty lists would also be equal, so the comparison below needs proof that there are
        // tags to count.
        ASSERT_FALSE(stats.isEmpty());
        EXPECT_TRUE(read->tagStats == stats);
    }
}

TEST(LibraryRowsLoaderTest, AStoreThatCannotBeReadGivesNothing)
{
    // Neither a path with no file nor a file that is not a database may pass for an empty library:
    // the result has to be without a value, not a read with zero rows.
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage.sqlite"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes to disk before the loader opens the file.
    garbage.close();
    for (const QString& path : {dir.filePath("missing.sqlite"), garbage.fileName()})
        EXPECT_FALSE(LibraryRowsLoader::load(path, QStringLiteral("en"))) << path.toStdString();
}

TEST(LibraryRowsLoaderTest, AWriteBetweenTheTwoConnectionsIsReadAgain)
{
    // How many tries get a write between their two connections, and how many
    // tries are made then (after three, both passes are read on one connection).
    struct Case {
        const char* name;
        int writes;
        int tries;
        LibraryRowsSplit split;
    };
    for (const Case& c : {Case{"once", 1, 2, {1, 1}}, Case{"every time", 1000, 3, {1, 1}},
                          Case{"once, in parts", 1, 2, {3, 2}}, Case{"every time, in parts", 1000, 3, {3, 2}}}) {
        SCOPED_TRACE(c.name);
        LibraryStore store;
        fillVariedLibrary(store);
        int tries = 0;
        const auto write = [&] {
            // The counter rises on each call, even when nothing is written. With writes at 1, the
            // first call stores "Renamed 1" and the second returns here, leaving tries at 2.
            if (tries++ >= c.writes)
                return;
            std::optional<PromptItem> prompt = store.context().fetchPrompt(store.sunset);
            ASSERT_TRUE(prompt);
            prompt->title = QStringLiteral("Renamed %1").arg(tries);
            ASSERT_TRUE(store.context().updatePrompt(*prompt));
        };
        // The hook runs between the two connections of a try, so its write reaches one of them but
        // not the other unless the loader notices and reads again.
        const std::optional<LibraryRowsRead> read =
            LibraryRowsLoader::loadWith(store.container->path(), QStringLiteral("en"), write, c.split);
        EXPECT_EQ(tries, c.tries);
        // Read after the load, so it includes the last write made by the hook. A result put
        // together from an earlier state would carry a lower serial or an older title.
        const std::optional<qint64> serial = store.context().writeSerial();
        const std::optional<QList<PromptItem>> prompts = store.context().fetchAllPrompts();
        ASSERT_TRUE(read && serial && prompts);
        EXPECT_EQ(read->serial, *serial);
        const QList<LibraryRecord> rows = LibraryRows(QStringLiteral("en")).rows(*prompts);
        ASSERT_EQ(read->rows.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(read->rows[i] == rows[i]) << rows[i].title.toStdString();
        const auto renamed = std::find_if(read->rows.cbegin(), read->rows.cend(),
                                          [&](const LibraryRecord& r) { return r.id == store.sunset; });
        ASSERT_NE(renamed, read->rows.cend());
        // The last title written is expected: min(1, 2) gives "Renamed 1" for a single write, and
        // min(1000, 3) gives "Renamed 3" when each try is disturbed.
        EXPECT_EQ(renamed->title, QStringLiteral("Renamed %1").arg(std::min(c.writes, c.tries)));
    }
}

TEST(LibraryRowsLoaderTest, RowsReadInPartsEqualThoseOfOneRead)
{
    LibraryStore store;
    fillVariedLibrary(store);
    // After the gaps are made the store holds 18 prompts, ten from the first helper and eight from
    // the second, so 40 parts exceed the prompt rows.
    punchGaps(store);
    const QString path = store.container->path();
    // Up to more parts than rows, and tag parts narrow enough that a prompt's
    // records fall into several of them.
    for (const LibraryRowsSplit split : {LibraryRowsSplit{1, 1}, LibraryRowsSplit{2, 1}, LibraryRowsSplit{3, 2},
                                         LibraryRowsSplit{4, 3}, LibraryRowsSplit{2, 16}, LibraryRowsSplit{40, 40}}) {
        SCOPED_TRACE(testing::Message() << split.promptParts << " and " << split.tagParts << " parts");
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ru")}) {
            // The empty hook means no write interferes, so differences between the splits can come
            // only from how the parts are cut and joined.
            const std::optional<LibraryRowsRead> read = QtConcurrent::run([&] {
                return LibraryRowsLoader::loadWith(path, language, {}, split);
            }).result();
            ASSERT_TRUE(read);
            EXPECT_EQ(read->serial, *store.context().writeSerial());
            expectRowsOfRecords(store, *read, language);
            // Joining the parts must neither lose the single annotation nor return it twice.
            ASSERT_EQ(read->annotations.size(), 1);
            EXPECT_EQ(read->annotations[0].first, store.sunset);
        }
    }
}

TEST(LibraryRowsLoaderTest, AnEmptyStoreReadInPartsGivesNoRows)
{
    LibraryStore store;
    const std::optional<LibraryRowsRead> read =
        LibraryRowsLoader::loadWith(store.container->path(), QStringLiteral("en"), {}, LibraryRowsSplit{3, 3});
    // A store without prompts is still readable, so a value is required here, unlike for a missing
    // or damaged file. With no rowids to divide, a request for three parts must still succeed.
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->rows.isEmpty());
    EXPECT_TRUE(read->tagStats.isEmpty());
}

TEST(LibraryRowsLoaderTest, PartsFollowTheThreadsAndTwoCoresReadAsBefore)
{
    // Up to two threads, and even for 0, there is one part of each kind. The third thread goes to
    // prompts and the fourth to tags: 3 gives 2 and 1, 4 gives 2 and 2. Both numbers stop at 3, so
    // 64 threads split no further than 8.
    const struct {
        int threads;
        LibraryRowsSplit split;
    } table[] = {{0, {1, 1}}, {1, {1, 1}}, {2, {1, 1}}, {3, {2, 1}}, {4, {2, 2}}, {8, {3, 3}}, {64, {3, 3}}};
    for (const auto& row : table)
        EXPECT_EQ(LibraryRowsSplit::forThreads(row.threads), row.split) << row.threads;
}

TEST(LibraryRowsLoaderTest, RowidRangesCoverEveryRowOnce)
{
    LibraryStore store;
    fillVariedLibrary(store);
    punchGaps(store);
    // Opens the file through a reader of its own rather than the store's context, as split takes a
    // database connection.
    std::unique_ptr<StoreReader> reader = StoreReader::open(store.container->path());
    ASSERT_TRUE(reader);
    using Query = LibraryRowsQuery;
    const struct {
        Query::Table table;
        const char* rowids;
    } tables[] = {{Query::Table::prompts, "SELECT rowid FROM prompt_item"},
                  {Query::Table::tags, "SELECT rowid FROM tag_entity"}};
    for (const auto& t : tables) {
        QList<qint64> rowids;
        // The plain list of rowids is the reference against which the computed ranges are counted.
        Statement st = reader->database().prepare(t.rowids);
        while (st.step() == Statement::Step::Row)
            rowids.append(st.integer(0));
        // More than ten rows ensure that the small splits have enough to divide, while 1000 parts
        // may still exceed the table.
        ASSERT_GT(rowids.size(), 10);
        for (int parts : {1, 2, 3, 7, 1000}) {
            SCOPED_TRACE(testing::Message() << parts << " parts of " << t.rowids);
            const std::optional<std::vector<Query::RowidRange>> ranges = Query::split(reader->database(), t.table, parts);
            ASSERT_TRUE(ranges);
            ASSERT_GE(ranges->size(), 1u);
            EXPECT_LE(ranges->size(), size_t(parts));
            // The outer bounds stay at the defaults of RowidRange instead of being drawn in to the
            // lowest and highest rowid found.
            EXPECT_EQ(ranges->front().after, Query::RowidRange{}.after);
            EXPECT_EQ(ranges->back().upTo, Query::RowidRange{}.upTo);
            // Each range begins where the one before it ends, which leaves neither a gap nor an
            // overlap.
            for (size_t i = 1; i < ranges->size(); ++i)
                EXPECT_EQ((*ranges)[i].after, (*ranges)[i - 1].upTo);
            for (qint64 rowid : rowids) {
                // The lower bound is exclusive and the upper inclusive. A rowid equal to a shared
                // bound, say 5 between (0, 5] and (5, 9], therefore falls in the first range alone
                // and is counted once.
                const auto in = std::count_if(ranges->cbegin(), ranges->cend(), [&](const Query::RowidRange& r) {
                    return rowid > r.after && rowid <= r.upTo;
                });
                EXPECT_EQ(in, 1) << rowid;
            }
            if (parts <= 3) {
                EXPECT_EQ(ranges->size(), size_t(parts)); // as many as asked while the rows suffice
            }
        }
    }
}
