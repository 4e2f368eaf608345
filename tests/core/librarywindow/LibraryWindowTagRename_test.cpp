/*
 * Renames a tag that many prompts carry and checks that rows edited in place end up equal to rows
 * read afresh from the store. fillTaggedLibrary fills the store that both tests use. The first
 * test takes the whole path: AllTagsModel writes the rename, the shared LibraryRowsSource passes
 * the edit on, and the LibraryWindowModel on top of it is compared with a second model that reads
 * for itself. The second test works on LibraryStoreRows alone and pins the order of events when an
 * edit is made on a worker and another write arrives before it is done.
 */
#include "support/LibraryModelProbe.h"
#include "support/LibraryStore.h"

#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/settings/AppLanguage.h"
#include "core/tagmanager/AllTagsModel.h"
#include "core/tagmanager/TagWriteJob.h"

#include <QTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

// Named: the test programs are built as one unit per folder.
namespace tag_rename_rows {

// A library where "poetry" is on a quarter of the prompts, beside other
// tags, over every type, archived and favourite prompts and ties in the
// sort keys; tag records for every tag line, as captures make them.
void fillTaggedLibrary(LibraryStore& store, int count)
{
    using T = PromptCaptureType;
    // The type changes after three prompts while the name taken from others changes with each one,
    // so types and tags do not run in step. One prompt in four is a screenshot and has no text.
    const QList<T> types = {T::text, T::textWithScreenshot, T::text, T::screenshot};
    const QStringList others = {"music", "garden", "travel"};
    const QStringList categories = {"code", "food", "design"};
    const QStringList sources = {"Terminal", "Notes", "Browser", "Mail"};
    for (int i = 0; i < count; ++i) {
        QStringList tags;
        // Of 240 prompts 60 get poetry. Every third of those, such as prompts 0 and 12, carries
        // music too, so renaming poetry to music meets rows that already have the new name.
        if (i % 4 == 0)
            tags.append(QStringLiteral("poetry"));
        tags.append(others[i % others.size()]);
        if (i % 6 == 1)
            tags.append(others[(i + 1) % others.size()]);
        const T type = types[(i / 3) % types.size()];
        const QString text = type == T::screenshot ? QString() : QStringLiteral("notes on item %1").arg(i);
        store.add({QStringLiteral("Prompt %1").arg(i % 9), type, categories[i % categories.size()],
                   sources[(i / 2) % sources.size()], tags, text, i % 5 == 0, i % 11 == 0, i % 7});
    }
    // The list is copied into a temporary of its own, which the loop keeps alive; a reference into
    // the object fetchAllPrompts returned would dangle once that object is gone.
    for (const PromptItem& p : QList<PromptItem>(store.context().fetchAllPrompts().value())) {
        // Each tag line gets a record with a fresh id, so one name is handed over under many ids:
        // poetry under 60 of them for 240 prompts.
        QList<TagEntity> tags;
        for (const QString& name : p.tagsStorage.split(u'\n', Qt::SkipEmptyParts))
            tags.append(TagEntity(QUuid::createUuid(), name, {{"en", name}}, QDateTime::currentDateTimeUtc(), {}));
        ASSERT_TRUE(store.context().replaceTags(p.id, tags));
    }
}

struct Case {
    const char* what;
    QString from;
    QString to;
    LibrarySelection selection;
    QString search;
    PromptSort sort = PromptSort::newest;
};

TEST(LibraryWindowTagRename, ATagOnManyPromptsRenamedInTheTagsWindowLeavesWhatAWholeReadShows)
{
    // No prompt holds "vers" before the rename, so that search starts empty and fills up; "poe"
    // goes the other way, from the poetry prompts to none.
    const Case cases[] = {
        {"rename, all prompts", "poetry", "verse", LibrarySelection::all(), {}},
        {"rename into a tag other prompts carry", "poetry", "music", LibrarySelection::all(), {}},
        {"rename while a search for the old name is active", "poetry", "verse", LibrarySelection::all(), "poe"},
        {"rename while a search for the new name is active", "poetry", "verse", LibrarySelection::all(), "vers"},
        {"rename of the selected tag", "poetry", "verse", LibrarySelection::tag("poetry"), {}},
        {"rename into the selected tag", "poetry", "music", LibrarySelection::tag("music"), {}, PromptSort::rating},
        {"rename with favourites shown by use", "garden", "poetry", LibrarySelection::favorites(), {},
         PromptSort::mostUsed},
    };
    for (const auto& [c, onWorker] : [&] {
             QList<std::pair<Case, bool>> runs;
             for (const Case& c : cases)
                 runs.append({{c, false}, {c, true}});
             return runs;
         }()) {
        SCOPED_TRACE(std::string(c.what) + (onWorker ? ", applied on a worker" : ", applied here"));
        LibraryStore store;
        fillTaggedLibrary(store, 240);
        LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
        if (onWorker) { // as a large library does
            // Both limits are set low enough for this small library to reach: it has 240 rows, and
            // the smallest rename here touches 60 of them.
            source.rows().setCopyOffThreadRows(1);
            source.rows().setEditOffThreadRows(40);
        }
        std::atomic<int> wholeReads{0};
        // Set before start(), so the first read is counted as well. The real load still runs, and
        // the atomic counter can be raised from whichever thread calls the loader.
        source.rows().setLoader([&wholeReads](const QString& path, const QString& language) {
            ++wholeReads;
            return LibraryRowsLoader::load(path, language);
        });
        LibraryWindowModel::Dependencies d = store.dependencies();
        d.rows = &source;
        LibraryWindowModel library(d);
        library.start();
        waitIdle(library);
        store.toolbar.setSort(c.sort);
        library.setSelection(c.selection);
        store.toolbar.setSearchText(c.search);
        waitIdle(library);
        // The lists follow rows changed in place only once they were made.
        ASSERT_TRUE(library.hasWordIndex());
        (void)library.tagStats();
        (void)library.categories();
        (void)library.rowKeys();
        const QList<QUuid> shownBefore = shownOrder(library);
        const int readsBefore = wholeReads.load();

        AllTagsModel tags(store.context(), *store.defaults, source, AppLanguage::en);
        tags.startInBackground();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tags.isLoading(); }, 10000));
        const auto entry = std::find_if(tags.allEntries().cbegin(), tags.allEntries().cend(),
                                        [&](const TagEntry& e) { return e.display == c.from; });
        ASSERT_NE(entry, tags.allEntries().cend());
        // poetry is on 60 prompts and garden on 80, so both pass. The bar equals the limit given
        // to setEditOffThreadRows, so in the worker runs the edit is large enough for it.
        const qsizetype carried = std::count_if(library.records().cbegin(), library.records().cend(),
                                                [&](const LibraryRecord& r) { return r.tags.contains(c.from); });
        ASSERT_GE(carried, 40);
        ASSERT_TRUE(tags.renameTag(*entry, c.to));
        // The write and the tag list's own read have to end first; the library's rows may still be
        // on their way from a worker then, so it is waited for separately.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tags.isWorking() && !tags.isReadingInBackground(); }, 10000));
        waitIdle(library);
        // Followed in place: the store was not read again.
        EXPECT_EQ(wholeReads.load(), readsBefore);
        EXPECT_EQ(std::count_if(library.records().cbegin(), library.records().cend(),
                                [&](const LibraryRecord& r) { return r.tags.contains(c.from); }),
                  0);

        // This model is not pointed at source, so it does not show the rows edited in place. It
        // shares store.toolbar with library: sort and search text are already set, and only the
        // selection has to be given.
        LibraryWindowModel whole(store.dependencies());
        whole.setSelection(c.selection);
        whole.start();
        waitIdle(whole);
        expectSameAsWhole(library, whole);
        // The case changes what is shown wherever it can.
        if (c.selection.kind() == LibrarySelection::Kind::tag || !c.search.isEmpty()) {
            // Tags decide which rows are shown only through a tag selection or a search; in the
            // other cases the order may rightly stay the same.
            EXPECT_NE(shownOrder(library), shownBefore);
        }
        // The search answers from the word index as before: rows retagged
        // are tested on their own tags.
        if (!c.search.isEmpty()) {
            // "poe" becomes "poet" and "vers" becomes "verst". Neither is part of "verse", so a
            // row still found would be matched on words it no longer carries.
            store.toolbar.setSearchText(c.search + QStringLiteral("t"));
            waitIdle(library);
            waitIdle(whole);
            EXPECT_EQ(shownOrder(library), shownOrder(whole));
        }
    }
}

TEST(LibraryWindowTagRename, ATagOnManyRowsIsAppliedOnAWorkerWhileTheRowsStayAndLaterChangesWait)
{
    LibraryStore store;
    fillTaggedLibrary(store, 240);
    LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
    LibraryStoreRows& rows = source.rows();
    source.request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.hasRows() && !rows.isLoading(); }, 10000));
    rows.setCopyOffThreadRows(1);
    rows.setEditOffThreadRows(40);
    QList<LibraryStoreRows::Change> announced;
    QObject::connect(&rows, &LibraryStoreRows::rowsChanged, &source,
                     [&](const LibraryStoreRows::Change& change) { announced.append(change); });

    QList<QUuid> poetry;
    const std::optional<QList<TagEntity>> tags = store.context().fetchAllTags();
    ASSERT_TRUE(tags);
    for (const TagEntity& t : *tags) {
        if (t.canonical == QLatin1String("poetry"))
            poetry.append(t.id);
    }
    ASSERT_GE(poetry.size(), 40);
    // The job writes to the store directly and the loaded rows are not told, so they still show
    // the old tags until its result is passed to applyEdit.
    const std::shared_ptr<TagWriteJob::Result> result =
        TagWriteJob::run(store.container->path(), nullptr,
                         TagWriteJob::rename(poetry, QStringLiteral("verse"), QStringLiteral("en"), source.languageCode()));
    ASSERT_TRUE(result->write.ok);
    ASSERT_GE(result->rows.retagged.size(), 40);
    const QList<LibraryRecord> before = rows.records();
    int followed = 0;
    ASSERT_TRUE(rows.applyEdit(result->rows, [&] { ++followed; }));
    // Nothing changed here yet: the rows are made on a worker.
    EXPECT_TRUE(rows.isRefreshing());
    EXPECT_EQ(rows.records(), before);
    EXPECT_EQ(followed, 0);
    // A favourite written meanwhile waits behind it.
    const QUuid favourite = rows.records().first().id;
    const bool wasFavourite = rows.records().first().isFavorite;
    ASSERT_TRUE(rows.write({favourite}, [&] {
        std::optional<PromptItem> p = store.context().fetchPrompt(favourite);
        p->isFavorite = !p->isFavorite;
        return store.context().updatePrompt(*p);
    }));
    EXPECT_TRUE(announced.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isRefreshing(); }, 10000));
    EXPECT_EQ(followed, 1);

    // As a whole read shows them; the retag announced with the tags the rows
    // showed.
    expectRowsOfAWholeRead(store, rows);
    // Two changes in the order they were asked for: first the retag, then the favourite that
    // waited behind it.
    ASSERT_EQ(announced.size(), 2);
    EXPECT_FALSE(announced[0].wholeRead);
    EXPECT_EQ(announced[0].retagged.size(), result->rows.retagged.size());
    for (const LibraryStoreRows::Change::Retagged& r : announced[0].retagged) {
        // A retag moves no row, so the announced position can be looked up in the copy taken
        // before the edit.
        ASSERT_GE(r.at, 0);
        EXPECT_EQ(before[r.at].id, r.id);
        EXPECT_EQ(r.tags, before[r.at].tags);
        EXPECT_TRUE(r.tags.contains(QStringLiteral("poetry")));
    }
    EXPECT_EQ(announced[1].changed, QList<QUuid>{favourite});
    EXPECT_EQ(rows.records()[*rows.positionOf(favourite)].isFavorite, !wasFavourite);
}

} // namespace tag_rename_rows
