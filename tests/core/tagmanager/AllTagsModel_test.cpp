/*
 * Runs AllTagsModel against an SQLite store, checking what its list, filters, paging and writes
 * show after each step. A typical test stores prompts through the fixture, takes the shared
 * library rows, builds a model on the same context, defaults and rows, and then starts it. With
 * the rows already in, start() has the list ready on return, while searches, background starts and
 * tag writes end later, so those tests wait with the event loop running. Loaders, announcers and
 * thread thresholds are set before the start so that the first read already uses them. Counting
 * loaders tell a change followed in memory from one that caused another read.
 */
#include "TagLibraryFixture.h"
#include "core/l10n/TagColorManager.h"
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/store/Database.h"
#include "core/tagmanager/AllTagsModel.h"
#include "support/BackgroundWork.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>

using namespace kestrum;
using kestrum::test::TagLibraryFixture;

class AllTagsModelTest : public TagLibraryFixture {
protected:
    static QStringList displays(const QList<TagEntry>& entries)
    {
        // Keeps the model's order, so comparing the result with a list checks the sorting as well
        // as the names.
        QStringList out;
        for (const TagEntry& e : entries)
            out.append(e.display);
        return out;
    }

    // `n` tags used once each, named z000, z001, ...
    void addManyTags(int n)
    {
        QList<TagEntity> tags;
        // Zero padding makes name order match number order for up to 1000 tags: z099 sorts before
        // z100, where unpadded z99 would sort after it. Tests that look at page contents depend on
        // this.
        for (int i = 0; i < n; ++i)
            tags.append(tag(QString::asprintf("z%03d", i)));
        // All the tags go on a single prompt, so their use counts tie at one and popularity alone
        // cannot order them.
        addPrompt(tags);
    }
};

TEST_F(AllTagsModelTest, StartsLoadingAndShowsTheFirstPage)
{
    // One tag more than fits a page of 100, so the last page holds a single entry, z100.
    addManyTags(101);
    AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
    // A new model counts as loading until its first read is done, which keeps an unread list apart
    // from an empty one.
    EXPECT_TRUE(model.isLoading());
    model.start();
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.allEntries().size(), 101);
    EXPECT_EQ(model.totalPages(), 2);
    EXPECT_EQ(model.pageEntries().size(), 100);
    // Page indexes start at zero, so two pages are 0 and 1.
    EXPECT_EQ(model.visiblePageRange(), (QList<int>{0, 1}));
    EXPECT_EQ(model.countText(), "101 Tags");

    model.setCurrentPage(1);
    EXPECT_EQ(displays(model.pageEntries()), QStringList{"z100"});
    // Index 2 would need a third page; the model stays on 1, the last one.
    model.setCurrentPage(2); // past the end
    EXPECT_EQ(model.currentPage(), 1);
}

TEST_F(AllTagsModelTest, SearchWaitsForTheLastKeystroke)
{
    addPrompt({tag("zapple"), tag("zapricot"), tag("zbanana")});
    AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
    model.start();
    // Created after start(), so the first load is not counted.
    QSignalSpy loads(&model, &AllTagsModel::entriesChanged);

    model.setSearchText("zb");
    // Replaces "zb" inside the pause. Had "zb" been loaded as well, the spy below would hold two
    // signals and zbanana would have been listed for a moment.
    model.setSearchText("zap");
    EXPECT_TRUE(model.isSearchPending());
    EXPECT_EQ(model.allEntries().size(), 3); // nothing reloads before the pause
    // The wait runs the event loop, without which the delayed search could not fire.
    ASSERT_TRUE(loads.wait(5000));
    EXPECT_EQ(loads.size(), 1); // the earlier text never loaded
    EXPECT_EQ(displays(model.allEntries()), (QStringList{"zapple", "zapricot"}));
    EXPECT_EQ(model.countText(), "2 tags found");

    // Spaces search nothing but still count as a search in the footer.
    model.setSearchText("   ");
    // Waits for a further signal; the one already recorded does not satisfy it.
    ASSERT_TRUE(loads.wait(5000));
    EXPECT_EQ(model.allEntries().size(), 3);
    EXPECT_EQ(model.countText(), "3 tags found");
}

TEST_F(AllTagsModelTest, FiltersReloadAtOnceOnTheFirstPage)
{
    addManyTags(250);
    addPrompt({tag("zmailonly")}, {.source = "Mail", .category = "code", .type = "text"});
    AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
    model.start();
    // There are 250 + 1 = 251 tags, which makes three pages, so index 2 is the last valid one and
    // holds 51 entries.
    model.setCurrentPage(2);
    ASSERT_EQ(model.currentPage(), 2);

    model.setSortOption(TagSortOption::mostPopular); // already in force: only back to page 1
    EXPECT_EQ(model.currentPage(), 0);
    EXPECT_FALSE(model.hasActiveFilters());

    model.setCurrentPage(2);
    model.setSearchText("z");
    // Comes while the search for "z" is still waiting for its pause. The checks below run with no
    // wait in between, so the filter has to reload before it returns.
    model.setFilterCategory(QStringLiteral("code"));
    EXPECT_EQ(model.currentPage(), 0);
    EXPECT_TRUE(model.hasActiveFilters());
    EXPECT_EQ(model.allEntries().size(), 251); // every prompt of the fixture is "code"

    // The prompts here have type "text", so adding this filter to the category leaves nothing.
    model.setFilterPromptTypeRaw(QStringLiteral("screenshot"));
    EXPECT_TRUE(model.allEntries().isEmpty());
    EXPECT_EQ(model.countText(), "0 tags found");

    model.clearFilters();
    EXPECT_FALSE(model.hasActiveFilters());
    EXPECT_FALSE(model.filterPromptTypeRaw());
    EXPECT_EQ(model.searchText(), "z"); // clear-all keeps the search
    EXPECT_EQ(model.allEntries().size(), 251);

    model.setSortOption(TagSortOption::oldest);
    EXPECT_TRUE(model.hasActiveFilters()); // an order alone counts
    // Both prompts come from Mail with category "code", and each choice is listed once, however
    // many prompts share it.
    EXPECT_EQ(model.availableSources(), QStringList{"Mail"});
    EXPECT_EQ(model.availableCategories(), QStringList{"code"});
}

TEST_F(AllTagsModelTest, RecolourUpdatesTheLoadedEntryWithoutAReload)
{
    addPrompt({tag("zred", {}, "FF0000")});
    AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
    model.start();
    // Both spies start after the first load, so they record what the recolouring alone causes. No
    // events are processed before the checks, so the change must be complete when setTagColor()
    // returns.
    QSignalSpy loads(&model, &AllTagsModel::entriesChanged);
    QSignalSpy colours(&model, &AllTagsModel::entryColorChanged);

    model.setTagColor(model.allEntries().at(0), "");
    EXPECT_EQ(loads.size(), 0);
    ASSERT_EQ(colours.size(), 1);
    EXPECT_EQ(colours.at(0).at(0).toString(), "zred");
    EXPECT_EQ(model.allEntries().at(0).colorHex, "");
}

TEST_F(AllTagsModelTest, RenameAndDeleteAreWrittenOffTheMainThreadAndFollowedInPlace)
{
    const PromptItem p = addPrompt({tag("zold"), tag("zother")});
    LibraryRowsSource& rows = libraryRows();
    int rowReads = 0;
    // Counts reads and passes them on to the real loader. libraryRows() has already waited for the
    // first read, so the counter stays at zero unless a later change makes the rows read the
    // library again.
    rows.rows().setLoader([&rowReads](const QString& path, const QString& language) {
        ++rowReads;
        return LibraryRowsLoader::load(path, language);
    });
    AllTagsModel model(context(), *defaults, rows, AppLanguage::en);
    // Atomic because the loader can run on a worker thread after startInBackground().
    std::atomic<int> tagReads{0};
    model.setLoader([&tagReads](const TagListRequest& request) {
        tagReads.fetch_add(1);
        return TagListLoader::load(request);
    });
    int announced = 0;
    // Takes over the announcing of the model's writes. It must still pass them to the container,
    // since that is how the shared rows learn of a write.
    model.setWriteAnnouncer([&] {
        ++announced;
        container->announceWrite();
    });
    model.startInBackground();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10000));
    // Both flags have to drop: the write may be finished while the list is still being brought up
    // to date in the background.
    const auto settle = [&] {
        return QTest::qWaitFor([&] { return !model.isWorking() && !model.isReadingInBackground(); }, 10000);
    };
    // Looks up the position on every call instead of keeping it, as the rows may change between
    // calls. The prompt has to be among the rows, because the result is dereferenced unchecked.
    const auto rowTags = [&] { return rows.records().at(*rows.rows().positionOf(p.id)).tags; };
    QSignalSpy working(&model, &AllTagsModel::workingChanged);
    // True means the write was accepted, not that it is finished. Entry 0 is zold: both tags are
    // used once, so the name decides the order.
    ASSERT_TRUE(model.renameTag(model.allEntries().at(0), "znew"));
    EXPECT_TRUE(model.isWorking());
    EXPECT_FALSE(model.deleteTag(model.allEntries().at(1))); // one at a time
    ASSERT_TRUE(settle());
    // One signal when work began and one when it ended; the refused delete added none, and it
    // announced nothing either.
    EXPECT_EQ(working.size(), 2);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(displays(model.allEntries()), (QStringList{"znew", "zother"}));
    EXPECT_EQ(rowTags(), (QStringList{"znew", "zother"}));
    ASSERT_TRUE(model.deleteTag(model.allEntries().at(1)));
    ASSERT_TRUE(settle());
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(displays(model.allEntries()), QStringList{"znew"});
    EXPECT_EQ(rowTags(), QStringList{"znew"});
    // Lets the rows finish any refresh before the counters are checked, so that a late read cannot
    // slip in after the checks.
    settleRows();
    // Neither the tag records nor the library were read again.
    EXPECT_EQ(tagReads.load(), 1);
    EXPECT_EQ(rowReads, 0);
    EXPECT_FALSE(rows.rows().isRefreshing());
}

TEST_F(AllTagsModelTest, AWriteCommittedAfterTheWindowClosedStillReachesTheRowsAndColours)
{
    const PromptItem p = addPrompt({tag("zold")});
    // This colour is kept in the user defaults under the tag's name, apart from the tag record, so
    // a rename has to carry it over to the new name.
    TagColorManager::setColor("FF0000", "zold", *defaults);
    LibraryRowsSource& rows = libraryRows();
    int rowReads = 0;
    rows.rows().setLoader([&rowReads](const QString& path, const QString& language) {
        ++rowReads;
        return LibraryRowsLoader::load(path, language);
    });
    // Held by pointer so that the test can destroy the model in the middle of a write.
    auto model = std::make_unique<AllTagsModel>(context(), *defaults, rows, AppLanguage::en);
    model->start();
    ASSERT_TRUE(model->renameTag(model->allEntries().at(0), "znew"));
    // The test runs no event loop between the rename and this line, so the rest of the work must
    // not depend on the model being alive.
    model.reset(); // the window closes while the worker writes
    // Watches the shared rows, which outlive the model, since there is no working flag left to
    // ask.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rows.records().at(*rows.rows().positionOf(p.id)).tags == QStringList{"znew"}; }, 10000));
    EXPECT_EQ(stored(p.id).tagsStorage, "znew");
    EXPECT_EQ(TagColorManager::storage(*defaults).value("znew"), "FF0000");
    // The rows took the new name from the write itself, without reading the library again.
    EXPECT_EQ(rowReads, 0);
}

TEST_F(AllTagsModelTest, FilterChoicesAndMatchesComeFromTheLibraryRows)
{
    addPrompt({tag("zmail")}, {.source = "Mail", .category = "code"});
    LibraryRowsSource& rows = libraryRows();
    AllTagsModel model(context(), *defaults, rows, AppLanguage::en);
    model.start();
    EXPECT_EQ(model.availableSources(), QStringList{"Mail"});
    // The one prompt comes from Mail, so this filter matches nothing until the source is changed
    // below.
    model.setFilterSource(QStringLiteral("Kate"));
    EXPECT_TRUE(model.allEntries().isEmpty());

    // Written on another connection and not yet announced: the rows, and
    // so the filters, do not show it.
    {
        QString error;
        // A second connection bypasses the main context, so nothing is told of the change. The
        // block closes the connection before the test goes on.
        std::unique_ptr<Database> db = Database::open(container->path(), false, &error);
        ASSERT_TRUE(db && db->exec("UPDATE prompt_item SET source_app = 'Kate'")) << error.toStdString();
    }
    // Even an explicit reload must keep to the rows as they stand. Choices or matches read
    // straight from the store would already show Kate here.
    model.loadFilterOptions();
    model.loadEntries();
    EXPECT_EQ(model.availableSources(), QStringList{"Mail"});
    EXPECT_TRUE(model.allEntries().isEmpty());

    // Once the rows follow the write, the model follows them by itself (the
    // list may be read again off the main thread, after the filters).
    QSignalSpy filters(&model, &AllTagsModel::filtersChanged);
    // The spy is attached before this, so a signal sent during the announcement is caught too. At
    // least one is expected, as the number of refreshes is not fixed.
    container->announceWrite();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.availableSources() == QStringList{"Kate"}; }, 10000));
    EXPECT_GE(filters.size(), 1);
    // The Kate filter chosen earlier is still set, so zmail appears without the filter being
    // applied again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return displays(model.allEntries()) == QStringList{"zmail"}; }, 10000))
        << displays(model.allEntries()).join(u',').toStdString();
}

TEST_F(AllTagsModelTest, FilterChoicesGatheredOnAWorkerFollowTheRowsAsThoseGatheredHere)
{
    addPrompt({tag("zmail")}, {.source = "Mail", .category = "code"});
    addPrompt({tag("zdoc")}, {.source = "Notes", .category = "writing"});
    LibraryRowsSource& rows = libraryRows();
    // The same steps run with the model's own row threshold and with zero, so that a library of
    // just two prompts can exercise both ways of gathering the choices.
    const struct {
        const char* name;
        qsizetype offThreadRows;
    } cases[] = {{"here", AllTagsModel::kFilterOptionsOffThreadRows}, {"on a worker", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AllTagsModel model(context(), *defaults, rows, AppLanguage::en);
        // Set before start() so that the first gathering already goes by it.
        model.setFilterOptionsOffThreadRows(c.offThreadRows);
        model.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.availableSources() == QStringList({"Mail", "Notes"}); },
                                    10000));
        EXPECT_EQ(model.availableCategories(), QStringList({"code", "writing"}));

        // Several changes in a row: whatever order the answers come in,
        // the choices end as the last rows have them.
        QString error;
        std::unique_ptr<Database> db = Database::open(container->path(), false, &error);
        ASSERT_TRUE(db) << error.toStdString();
        // Changes one of the two prompts: the sources go from Mail and Notes to Kate and Notes,
        // and the categories stay as they are.
        ASSERT_TRUE(db->exec("UPDATE prompt_item SET source_app = 'Kate' WHERE source_app = 'Mail'"));
        container->announceWrite();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.availableSources() == QStringList({"Kate", "Notes"}); },
                                    10000));
        // Three requests made before the category changes. Their answers may still carry "code"
        // and may arrive after the newer one, in which case they must not replace it.
        for (int i = 0; i < 3; ++i)
            model.loadFilterOptions();
        ASSERT_TRUE(db->exec("UPDATE prompt_item SET category = 'design' WHERE source_app = 'Kate'"));
        container->announceWrite();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.availableCategories() == QStringList({"design", "writing"}); },
                                    10000));
        // The workers finish first, then the events they posted are handled. In this order a stale
        // answer that arrives late has had its chance to do harm before the final checks.
        test::waitForBackgroundWork();
        QCoreApplication::processEvents();
        EXPECT_EQ(model.availableSources(), QStringList({"Kate", "Notes"}));
        EXPECT_EQ(model.availableCategories(), QStringList({"design", "writing"}));
        // Back as they were for the next case.
        ASSERT_TRUE(db->exec("UPDATE prompt_item SET source_app = 'Mail', category = 'code' WHERE source_app = 'Kate'"));
        container->announceWrite();
        // The next model uses the same shared rows, so the restored values must have reached them
        // before it is built.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.availableSources() == QStringList({"Mail", "Notes"}); },
                                    10000));
    }
}

TEST_F(AllTagsModelTest, AFilterChosenBeforeTheRowsAreInWaitsForThem)
{
    addPrompt({tag("zmail")}, {.source = "Mail", .category = "code"});
    addPrompt({tag("zshot")}, {.source = "Mail", .category = "code", .type = "screenshot"});
    // Builds a source of its own because libraryRows() hands out rows that have already been read.
    LibraryRowsSource rows(context(), container.get(), *defaults); // not read yet
    AllTagsModel model(context(), *defaults, rows, AppLanguage::en);
    model.setFilterPromptTypeRaw(QStringLiteral("screenshot"));
    // Without rows the filter cannot be matched, so the model stays in its loading state with no
    // entries instead of showing an unfiltered list.
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.allEntries().isEmpty());
    model.start(); // asks for the rows
    // Unlike in the tests with rows already read, start() can return before the list is ready
    // here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10000));
    // The two prompts differ in type alone, so zshot shows that the filter chosen early was kept
    // and applied.
    EXPECT_EQ(displays(model.allEntries()), QStringList{"zshot"});
    EXPECT_EQ(model.availableSources(), QStringList{"Mail"});
}

TEST_F(AllTagsModelTest, NamesThatDifferOnlyInNormalFormAreOneEntryRenamedTogether)
{
    // The same visible word in two encodings: one code point, U+00E9, here, and "e" followed by
    // the combining accent U+0301 below. As QStrings they compare unequal, though Unicode treats
    // them as equivalent.
    const QString composed = QString::fromUtf8("caf\u00e9");
    const QString decomposed = QString::fromUtf8("cafe\u0301");
    const PromptItem a = addPrompt({tag(composed)});
    const PromptItem b = addPrompt({tag(decomposed)});
    // Plain "cafe" must remain an entry of its own: only the normal form is evened out, the accent
    // still counts. Hence two entries for three prompts.
    addPrompt({tag("cafe")});
    AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
    model.start();
    ASSERT_EQ(model.allEntries().size(), 2);
    // Picks the merged entry by its count, so the test does not depend on where the list puts it.
    const TagEntry& both = model.allEntries().at(0).count == 2 ? model.allEntries().at(0) : model.allEntries().at(1);
    EXPECT_EQ(both.count, 2);
    ASSERT_TRUE(model.renameTag(both, "latte"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isWorking() && !model.isReadingInBackground(); }, 10000));
    // One rename has to reach the records of both prompts, whichever form each of them was stored
    // in.
    EXPECT_EQ(stored(a.id).tagsStorage, "latte");
    EXPECT_EQ(stored(b.id).tagsStorage, "latte");
    EXPECT_EQ(displays(model.allEntries()), (QStringList{"latte", "cafe"})); // most used first
}

TEST_F(AllTagsModelTest, AWriteFollowedOnAWorkerShowsWhatOneFollowedHereShows)
{
    // Use counts at the start: zold 2, zother 2, zthird 1. Renaming zold to zother turns the
    // prompts' tags into zother, then zother and zthird, then zother, which gives zother 3.
    addPrompt({tag("zold"), tag("zother")});
    addPrompt({tag("zold"), tag("zthird")});
    addPrompt({tag("zother")});
    LibraryRowsSource& rows = libraryRows();
    const struct {
        const char* name;
        qsizetype offThreadRecords;
    } cases[] = {{"here", AllTagsModel::kEditOffThreadRecords}, {"on a worker", 0}};
    // Each case starts from the same store: the writes are undone after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AllTagsModel model(context(), *defaults, rows, AppLanguage::en);
        model.setEditOffThreadRecords(c.offThreadRecords);
        std::atomic<int> reads{0};
        model.setLoader([&reads](const TagListRequest& request) {
            reads.fetch_add(1);
            return TagListLoader::load(request);
        });
        model.setWriteAnnouncer([&] { container->announceWrite(); });
        model.startInBackground();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10000));
        // When a write ends, the list shows it already.
        QStringList shownAtEnd;
        QObject::connect(&model, &AllTagsModel::operationFinished, &model,
                         [&] { shownAtEnd = displays(model.allEntries()); });
        QSignalSpy finished(&model, &AllTagsModel::operationFinished);
        const auto settle = [&] {
            return QTest::qWaitFor([&] { return !model.isWorking() && !model.isReadingInBackground(); }, 10000);
        };
        // Returns a copy, so the result does not depend on the list staying unchanged. A missing
        // name is recorded as a failure and yields an empty entry, since a fatal assertion cannot
        // be used in a function that returns a value.
        const auto entry = [&](const QString& display) {
            for (const TagEntry& e : model.allEntries()) {
                if (e.display == display)
                    return e;
            }
            ADD_FAILURE() << display.toStdString();
            return TagEntry();
        };

        // A merge into another name, under a search that the rename changes.
        model.setSearchText(QStringLiteral("zo"));
        // Applies the search at once instead of waiting for the typing pause. "zo" matches zold
        // and zother but not zthird.
        model.loadEntries();
        ASSERT_EQ(displays(model.allEntries()), (QStringList{"zold", "zother"}));
        ASSERT_TRUE(model.renameTag(entry("zold"), "zother"));
        ASSERT_TRUE(settle());
        EXPECT_EQ(displays(model.allEntries()), QStringList{"zother"});
        EXPECT_EQ(model.allEntries().at(0).count, 3); // the first prompt keeps one
        // Taken inside the operationFinished handler, so the list must have been updated before
        // that signal was sent.
        EXPECT_EQ(shownAtEnd, QStringList{"zother"});
        // A delete, with no search.
        model.setSearchText(QString());
        // zthird has to be back in the list before it can be looked up and deleted.
        model.loadEntries();
        ASSERT_TRUE(model.deleteTag(entry("zthird")));
        ASSERT_TRUE(settle());
        EXPECT_EQ(displays(model.allEntries()), QStringList{"zother"});
        EXPECT_EQ(finished.size(), 2);
        EXPECT_TRUE(finished.at(0).at(0).toBool() && finished.at(1).at(0).toBool());
        EXPECT_FALSE(model.isLoading());
        // The two loadEntries() calls above did not go through the loader either; they worked on
        // the records already in memory.
        EXPECT_EQ(reads.load(), 1); // followed, never read again

        // A new model reads the store for itself, so matching it shows that the edits made in
        // memory end where a full read would.
        AllTagsModel fresh(context(), *defaults, rows, AppLanguage::en);
        fresh.start();
        EXPECT_EQ(displays(model.allEntries()), displays(fresh.allEntries()));
        EXPECT_EQ(model.allEntries().at(0).recordIds.size(), fresh.allEntries().at(0).recordIds.size());

        QString error;
        std::unique_ptr<Database> db = Database::open(container->path(), false, &error);
        ASSERT_TRUE(db) << error.toStdString();
        // Removes the tag records directly. The three prompts added below bring back the counts 2,
        // 2 and 1 for the next case.
        ASSERT_TRUE(db->exec("DELETE FROM tag_entity"));
        container->announceWrite();
        // The rows have to take in the deletion before new prompts are added on top of it.
        settleRows();
        addPrompt({tag("zold"), tag("zother")});
        addPrompt({tag("zold"), tag("zthird")});
        addPrompt({tag("zother")});
        settleRows();
    }
}

TEST_F(AllTagsModelTest, AWriteMadeElsewhereWhileAWriteIsFollowedIsShownToo)
{
    const struct {
        const char* name;
        qsizetype offThreadRecords;
    } cases[] = {{"here", AllTagsModel::kEditOffThreadRecords}, {"on a worker", 0}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Names of this case's own.
        ++n;
        // The cases share one store and nothing is undone, so case 1 leaves znew1 and zlater1
        // behind. That is why the checks below look for names instead of comparing the whole list
        // with a fixed one.
        const QString old = QStringLiteral("zold%1").arg(n);
        const QString other = QStringLiteral("zother%1").arg(n);
        const QString later = QStringLiteral("zlater%1").arg(n);
        const QString renamed = QStringLiteral("znew%1").arg(n);
        addPrompt({tag(old), tag(other)});
        // Returns at once in the first case, where the shared rows do not exist yet; in the second
        // it waits for them to show the new prompt.
        settleRows();
        AllTagsModel model(context(), *defaults, libraryRows(), AppLanguage::en);
        model.setEditOffThreadRecords(c.offThreadRecords);
        std::atomic<int> reads{0};
        model.setLoader([&reads](const TagListRequest& request) {
            reads.fetch_add(1);
            return TagListLoader::load(request);
        });
        // Another connection writes as the rows take the rename: whether the
        // worker has followed the rename by then or not, the list ends
        // showing both writes.
        model.setWriteAnnouncer([&] {
            QString error;
            std::unique_ptr<Database> db = Database::open(container->path(), false, &error);
            // A failed assertion leaves just this lambda, and the write is then not announced.
            ASSERT_TRUE(db) << error.toStdString();
            ASSERT_TRUE(db->exec(QStringLiteral("UPDATE tag_entity SET canonical = '%1' WHERE canonical = '%2'")
                                     .arg(later, other)
                                     .toUtf8()
                                     .constData()));
            // A single announcement covers both the model's rename and the change made above, so
            // the model has to notice that more than its own write has happened.
            container->announceWrite();
        });
        model.startInBackground();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10000));
        // Found by name because the tags left by an earlier case can shift its position.
        const auto entry = std::find_if(model.allEntries().cbegin(), model.allEntries().cend(),
                                        [&](const TagEntry& e) { return e.display == old; });
        ASSERT_NE(entry, model.allEntries().cend());
        ASSERT_TRUE(model.renameTag(*entry, renamed));
        // Loading is checked as well, as the change made elsewhere needs a new read of the tag
        // records, beyond following the rename.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !model.isWorking() && !model.isReadingInBackground() && !model.isLoading(); }, 10000));
        const QStringList shown = displays(model.allEntries());
        EXPECT_TRUE(shown.contains(renamed) && shown.contains(later)) << shown.join(',').toStdString();
        EXPECT_FALSE(shown.contains(old) || shown.contains(other)) << shown.join(',').toStdString();
        AllTagsModel fresh(context(), *defaults, libraryRows(), AppLanguage::en);
        fresh.start();
        // Compares order as well as names with a model that has just read the store.
        EXPECT_EQ(shown, displays(fresh.allEntries()));
        EXPECT_EQ(reads.load(), 2); // the first read, then one for the write elsewhere
    }
}
