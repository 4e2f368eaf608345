/*
 * Checks that AllTagsModel, reading its tag list on another thread, ends with the same entries as
 * a read on the main thread, and what it shows when the store is written to meanwhile. Tests
 * replace the model's loader to count reads, write to the store after a read, hold a read open or
 * make it fail. The loader is set before startInBackground and runs off the main thread, so the
 * counters it shares with a test are atomic. QTest::qWaitFor keeps the test thread's event loop
 * running while a load is awaited.
 */
#include "TagLibraryFixture.h"
#include "core/store/Database.h"
#include "core/tagmanager/AllTagsModel.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace kestrum;
using kestrum::test::TagLibraryFixture;

namespace {

class AllTagsModelBackgroundTest : public TagLibraryFixture {
protected:
    // Turns each entry into "name:count", for example "zapple:1", so one list comparison covers
    // names, counts and order.
    static QStringList displays(const QList<TagEntry>& entries)
    {
        QStringList out;
        for (const TagEntry& e : entries)
            out.append(e.display + QStringLiteral(":") + QString::number(e.count));
        return out;
    }

    QString storePath() const { return container->path(); }

    // Starts in the background and waits until the first load has ended.
    static void startAndWait(AllTagsModel& model)
    {
        model.startInBackground();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10000));
        EXPECT_FALSE(model.isReadingInBackground());
    }

    // A library with something for each kind of filter: zapple appears under several sources and
    // categories, zcafe has a name per language, one prompt is archived and one tag belongs to no
    // prompt.
    void addLibrary()
    {
        addPrompt({tag("zapple"), tag("zpear")}, {.source = "Mail", .category = "code", .type = "text"});
        addPrompt({tag("zapple"), tag("zplum")}, {.source = "Firefox", .category = "design", .type = "text"});
        addPrompt({tag("zcafe", {{"en", "Zcafé"}, {"ru", "Zкафе"}})},
                  {.source = "Kate", .category = "writing", .type = "screenshot"});
        addPrompt({tag("zapple")}, {.source = "Terminal", .category = "food", .type = "text", .archived = true});
        addOrphan(tag("zorphan"));
    }
};

TEST_F(AllTagsModelBackgroundTest, GivesWhatTheReadOnTheMainThreadGives)
{
    addLibrary();
    // A source that no prompt in the library has, so finding "Notes" among the available sources
    // below shows that the background load takes the settings into account too.
    defaults->setValue(QStringLiteral("manualSourcesData"), QStringLiteral("[\"Notes\"]"));
    for (AppLanguage language : {AppLanguage::en, AppLanguage::ru}) {
        // The reference: start() loads on the main thread from the same store, settings and
        // language, so any difference lies in the background path.
        AllTagsModel here(context(), *defaults, libraryRows(), language);
        here.start();
        AllTagsModel background(context(), *defaults, libraryRows(), language);
        std::atomic<int> reads{0};
        background.setLoader([&reads](const TagListRequest& request) {
            reads.fetch_add(1);
            return TagListLoader::load(request);
        });
        QSignalSpy filters(&background, &AllTagsModel::filtersChanged);
        startAndWait(background);
        EXPECT_EQ(reads.load(), 1); // nothing was written: read once
        EXPECT_EQ(displays(background.allEntries()), displays(here.allEntries()));
        EXPECT_EQ(background.availableSources(), here.availableSources());
        EXPECT_EQ(background.availableCategories(), here.availableCategories());
        EXPECT_TRUE(background.availableSources().contains("Notes"));
        EXPECT_GE(filters.size(), 1);

        // Later loads are served from what the background read kept.
        for (AllTagsModel* m : {&here, &background}) {
            m->setFilterCategory(QStringLiteral("code"));
            m->setSearchText(QStringLiteral("ZAP"));
            m->loadEntries();
        }
        // Of the prompts with zapple only the one from Mail has the category code, so the count
        // drops to 1. The search text is in capitals while the tag is not.
        EXPECT_EQ(displays(background.allEntries()), QStringList{"zapple:1"});
        EXPECT_EQ(displays(background.allEntries()), displays(here.allEntries()));
    }
}

TEST_F(AllTagsModelBackgroundTest, AWriteDuringTheReadIsNotShownStale)
{
    addPrompt({tag("zold"), tag("zother")});
    AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
    std::atomic<int> reads{0};
    const QString path = storePath();
    // The loader reads first and writes afterwards, on the first call only. The result it returns
    // is therefore already out of date, while the second call meets no further write.
    model.setLoader([&reads, path](const TagListRequest& request) {
        std::optional<TagListLoad> load = TagListLoader::load(request);
        if (reads.fetch_add(1) == 0) {
            // Another connection writes after the first read: that read is stale.
            QString error;
            std::unique_ptr<Database> db = Database::open(path, false, &error);
            EXPECT_TRUE(db && db->exec("UPDATE tag_entity SET canonical = 'znew' WHERE canonical = 'zold'"))
                << error.toStdString();
        }
        return load;
    });
    QSignalSpy loads(&model, &AllTagsModel::entriesChanged);
    startAndWait(model);
    // One stale read plus one repeat. The name znew, which exists only after the write, shows that
    // the second result was the one used.
    EXPECT_EQ(reads.load(), 2);
    EXPECT_EQ(displays(model.allEntries()), (QStringList{"znew:1", "zother:1"}));
    EXPECT_EQ(loads.size(), 1); // the stale read was never shown
}

TEST_F(AllTagsModelBackgroundTest, AFirstLoadThatKeepsMeetingWritesShowsItsLastReadWithoutReadingHere)
{
    addPrompt({tag("zfirst")});
    AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
    std::atomic<int> reads{0};
    std::atomic<bool> writeDuringReads{true};
    const QString path = storePath();
    // Every read is followed by a write of its own number as the colour, so the result tells which
    // read it came from: read 1 leaves 000001, which read 2 then sees, and so on.
    model.setLoader([&, path](const TagListRequest& request) {
        std::optional<TagListLoad> load = TagListLoader::load(request);
        const int n = reads.fetch_add(1) + 1;
        if (writeDuringReads.load()) {
            QString error;
            std::unique_ptr<Database> db = Database::open(path, false, &error);
            const QString color = QStringLiteral("0000%1").arg(n, 2, 10, QLatin1Char('0'));
            EXPECT_TRUE(
                db
                && db->exec(QStringLiteral("UPDATE tag_entity SET color_hex = '%1'").arg(color).toUtf8().constData()))
                << error.toStdString();
        }
        return load;
    });
    startAndWait(model);
    // The repeats are bounded: with a write after each read no result would ever be current, so
    // the model stops after kBackgroundAttempts reads.
    EXPECT_EQ(reads.load(), AllTagsModel::kBackgroundAttempts);
    // The last read, not one made here: it saw the write after the read
    // before it, not its own.
    ASSERT_EQ(model.allEntries().size(), 1);
    // Read n sees the colour written after read n - 1. A further read on the main thread would
    // have seen the colour of the last write, kBackgroundAttempts itself.
    EXPECT_EQ(model.allEntries().at(0).colorHex,
              QStringLiteral("0000%1").arg(AllTagsModel::kBackgroundAttempts - 1, 2, 10, QLatin1Char('0')));

    // A write behind: the next load reads again, off this thread, and is current.
    writeDuringReads = false;
    // Changing the order asks for a new load. With the writes stopped, one more read is enough,
    // and it sees the colour left by the last attempt.
    model.setSortOption(TagSortOption::oldest);
    EXPECT_TRUE(model.isReadingInBackground());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading() && !model.isReadingInBackground(); }, 10000));
    EXPECT_EQ(reads.load(), AllTagsModel::kBackgroundAttempts + 1);
    ASSERT_EQ(model.allEntries().size(), 1);
    EXPECT_EQ(model.allEntries().at(0).colorHex,
              QStringLiteral("0000%1").arg(AllTagsModel::kBackgroundAttempts, 2, 10, QLatin1Char('0')));
}

TEST_F(AllTagsModelBackgroundTest, AFailedReadFallsBackToTheMainThread)
{
    addPrompt({tag("zonly")});
    AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
    // An empty optional stands for a failed read. This loader never delivers anything, so the
    // entry expected below can only come from the fallback.
    model.setLoader([](const TagListRequest&) { return std::optional<TagListLoad>(); });
    startAndWait(model);
    EXPECT_EQ(displays(model.allEntries()), QStringList{"zonly:1"});
}

TEST_F(AllTagsModelBackgroundTest, ChangesMadeDuringTheReadApplyToItsResult)
{
    addPrompt({tag("zapple"), tag("zbanana")}, {.source = "Mail", .category = "code", .type = "text"});
    addPrompt({tag("zapricot")}, {.source = "Kate", .category = "design", .type = "text"});
    AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
    // The two semaphores hold the read at a known point: the loader announces through the first
    // that it has begun, then blocks on the second until the test lets it go on.
    QSemaphore reading;
    QSemaphore release;
    model.setLoader([&](const TagListRequest& request) {
        reading.release();
        release.acquire();
        return TagListLoader::load(request);
    });
    QSignalSpy loads(&model, &AllTagsModel::entriesChanged);
    model.startInBackground();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.available() == 1; }, 10000));

    // The debounce and the filter ask for reloads the read has not finished.
    model.setSearchText(QStringLiteral("zap"));
    model.setFilterCategory(QStringLiteral("code"));
    model.loadEntries();
    // None of the three calls above may show a list of its own: the first load is still pending,
    // the entries stay empty and no change is signalled.
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.allEntries().isEmpty());
    EXPECT_EQ(loads.size(), 0);

    // One permit lets exactly one read through; a second read would block in the loader and the
    // wait below would time out. The changed search and filter must therefore be applied to the
    // read already under way.
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10000));
    // The search "zap" matches zapple and zapricot, but zapricot belongs to design, so the filter
    // for code leaves one entry. The list of categories still offers both.
    EXPECT_EQ(displays(model.allEntries()), QStringList{"zapple:1"});
    EXPECT_EQ(model.availableCategories(), (QStringList{"code", "design"}));
    EXPECT_EQ(model.currentPage(), 0);
    EXPECT_EQ(loads.size(), 1);
}

// The second model must not take over what the first one read: the prompt added in between raises
// zone from 1 to 2 and brings in ztwo.
TEST_F(AllTagsModelBackgroundTest, ANewModelReadsAfresh)
{
    addPrompt({tag("zone")});
    {
        AllTagsModel first(context(), *defaults, libraryRows(), AppLanguage::en);
        startAndWait(first);
        EXPECT_EQ(displays(first.allEntries()), QStringList{"zone:1"});
    }
    addPrompt({tag("ztwo"), tag("zone")});
    AllTagsModel second(context(), *defaults, libraryRows(), AppLanguage::en);
    startAndWait(second);
    EXPECT_EQ(displays(second.allEntries()), (QStringList{"zone:2", "ztwo:1"}));
}

} // namespace

TEST_F(AllTagsModelBackgroundTest, AWriteMadeElsewhereIsReadAgainOffTheMainThread)
{
    addLibrary();
    // What the next load does after the write: search, order, filter.
    const std::function<void(AllTagsModel&)> changes[] = {
        [](AllTagsModel& m) { m.setSearchText(QStringLiteral("zp")); m.loadEntries(); },
        [](AllTagsModel& m) { m.setSortOption(TagSortOption::oldest); },
        [](AllTagsModel& m) { m.setFilterSource(QStringLiteral("Mail")); },
    };
    // The store is shared by all rounds, so the number gives each round a tag of its own: zpeach0,
    // zpeach1, zpeach2.
    int n = 0;
    for (const auto& change : changes) {
        AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
        std::atomic<int> readsOffMain{0};
        QThread* main = QThread::currentThread();
        model.setLoader([&](const TagListRequest& request) {
            // Counts only reads made on another thread, so a read that slipped onto the main
            // thread would leave the count short.
            if (QThread::currentThread() != main)
                readsOffMain.fetch_add(1);
            return TagListLoader::load(request);
        });
        startAndWait(model);
        ASSERT_EQ(readsOffMain.load(), 1);

        // A write the model did not make (a capture, the sidebar).
        addPrompt({tag(QStringLiteral("zpeach%1").arg(n++)), tag("zapple")}, {.source = "Mail"});
        settleRows();
        change(model);
        // Checked right after the change, before the event loop runs again: the load must already
        // be pending in the background, not finished on this thread.
        EXPECT_TRUE(model.isLoading());
        EXPECT_TRUE(model.isReadingInBackground());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading() && !model.isReadingInBackground(); }, 10000));
        EXPECT_EQ(readsOffMain.load(), 2);

        // A model built after the write and loaded on the main thread gives the expected list. The
        // final check for zpeach makes sure that the two lists do not agree merely by both missing
        // the new tag.
        AllTagsModel fresh(context(), *defaults, libraryRows(), AppLanguage::en);
        fresh.start();
        change(fresh);
        EXPECT_EQ(displays(model.allEntries()), displays(fresh.allEntries()));
        EXPECT_TRUE(displays(model.allEntries()).join(',').contains("zpeach"));
    }
}

TEST_F(AllTagsModelBackgroundTest, AShownListThatKeepsMeetingWritesShowsItsLastReadInsteadOfReadingHere)
{
    addPrompt({tag("zfirst")});
    AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
    std::atomic<bool> writeDuringReads{false};
    std::atomic<int> reads{0};
    const QString path = storePath();
    // Unlike in the first-load test, the writes start switched off, so the list is first shown
    // after a single read. The colour written is the same each time; the write alone is enough to
    // make a read stale.
    model.setLoader([&, path](const TagListRequest& request) {
        std::optional<TagListLoad> load = TagListLoader::load(request);
        reads.fetch_add(1);
        if (writeDuringReads.load()) {
            QString error;
            std::unique_ptr<Database> db = Database::open(path, false, &error);
            EXPECT_TRUE(db && db->exec("UPDATE tag_entity SET color_hex = 'FF0000'")) << error.toStdString();
        }
        return load;
    });
    startAndWait(model);
    ASSERT_EQ(reads.load(), 1);

    writeDuringReads = true;
    addPrompt({tag("zsecond")});
    model.setSortOption(TagSortOption::oldest);
    EXPECT_TRUE(model.isReadingInBackground());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading() && !model.isReadingInBackground(); }, 10000));
    // The one read of the first load, then the full number of attempts, each overtaken by its own
    // write.
    EXPECT_EQ(reads.load(), 1 + AllTagsModel::kBackgroundAttempts);
    // The last read, a write behind: both tags.
    QStringList shown = displays(model.allEntries());
    // Sorted here so that the check is about which tags are shown, not about their order.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"zfirst:1", "zsecond:1"}));

    // It was a write behind: the next load reads again, once, and is current.
    writeDuringReads = false;
    model.setSortOption(TagSortOption::newest);
    EXPECT_TRUE(model.isReadingInBackground());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading() && !model.isReadingInBackground(); }, 10000));
    // The first load, the attempts that met writes and one last read that met none.
    EXPECT_EQ(reads.load(), 2 + AllTagsModel::kBackgroundAttempts);
    ASSERT_EQ(model.allEntries().size(), 2);
    // The colour was last written after the final overtaken read, and this read finds it in place.
    EXPECT_EQ(model.allEntries().at(0).colorHex, "FF0000");
}
