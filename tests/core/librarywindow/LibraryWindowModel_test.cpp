/*
 * Drives a LibraryWindowModel over a small store and checks which prompts it lists, changes and
 * deletes. Rows come from a whole read; later writes are followed in place or lead to another
 * read, and search, sort and selection turn the rows into a list of positions. Expected results
 * often come from a second model that reads the store afresh. Models made on one store share its
 * toolbar, so a search text or sort reaches them all. Tests of background work often hold a worker
 * or its rows, make a change, and then wait until the model is idle.
 */
#include "support/BackgroundWork.h"
#include "support/LibraryModelProbe.h"
#include "support/LibraryStore.h"
#include "support/StatementCounter.h"

#include "core/editor/PromptEditorSave.h"
#include "core/librarywindow/LibraryFirstPage.h"
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/l10n/L10n.h"
#include "core/sidebar/SidebarWriteJob.h"
#include "core/store/PromptActionService.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPromise>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <limits>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// The store's dependencies with the rows every window shares.
LibraryWindowModel::Dependencies onSharedRows(LibraryStore& store, LibraryRowsSource& source)
{
    // Everything but the rows stays the store's own, so models made from this still share its
    // toolbar. Only the address of the source is kept here, so the source has to outlive each
    // model made from the result; the tests declare it before the model, which makes C++ destroy
    // it afterwards.
    LibraryWindowModel::Dependencies d = store.dependencies();
    d.rows = &source;
    return d;
}

// Starts `model` with a loader that counts the whole reads, and waits for it.
void startCountingWholeReads(LibraryWindowModel& model, std::atomic<int>& wholeReads)
{
    // The loader has to be in place before start(): on shared rows the first whole read begins
    // only then, and it would otherwise go uncounted. The counter is atomic because a loader can
    // run on a worker.
    model.setLoader([&wholeReads](const QString& path, const QString& language) {
        ++wholeReads;
        return LibraryRowsLoader::load(path, language);
    });
    model.start();
    waitIdle(model);
}

// GoogleTest makes a new fixture for each test, so no test sees another's writes. Within one test
// the store carries over from one table row to the next, so the order of those rows can matter.
class LibraryWindowModelTest : public ::testing::Test {
protected:
    // Gives six prompts. In the table of the first test, deploy, groceries and dashboard are under
    // all, draft and oldShot appear in the archive alone, and sunset appears only under the
    // screenshot type: 3 + 2 + 1.
    void SetUp() override { store.fillKnownLibrary(); }
    LibraryStore store;
};

} // namespace

TEST_F(LibraryWindowModelTest, EachSelectionOverTheStoreListsItsPrompts)
{
    // No start() is needed here: with the default first read the rows are there once the
    // constructor returns, and setSelection makes the new list before it returns.
    LibraryWindowModel model(store.dependencies());
    using S = LibrarySelection;
    using T = PromptCaptureType;
    const struct {
        S selection;
        QSet<QUuid> expected;
    } table[] = {
        {S::all(), {store.deploy, store.groceries, store.dashboard}},
        {S::favorites(), {store.groceries}},
        {S::archive(), {store.draft, store.oldShot}},
        {S::category("code"), {store.deploy}},
        {S::source("Browser"), {store.dashboard}},
        {S::tag("devops"), {store.deploy, store.dashboard}},
        {S::captureType(T::text), {store.deploy, store.groceries}},
        {S::captureType(T::textWithScreenshot), {store.dashboard}},
        {S::captureType(T::screenshot), {store.sunset}},
    };
    for (const auto& row : table) {
        model.setSelection(row.selection);
        EXPECT_EQ(shownIds(model), row.expected) << int(row.selection.kind()) << row.selection.name().toStdString();
    }
    // The counts agree with the lists.
    EXPECT_EQ(model.allCount(), 3);
    // The counts belong to the library and not to the selection. The last table row left the
    // screenshot type selected, with one prompt on show, yet the model still counts 3, 1 and 2.
    EXPECT_EQ(model.favoritesCount(), 1);
    EXPECT_EQ(model.archiveCount(), 2);
}

TEST_F(LibraryWindowModelTest, WordSearchFindsFileTextOnceIndexedAndTheNewTextAfterAnEdit)
{
    LibraryWindowModel model(store.dependencies());
    // Typed in upper case while the file holds kubectl in lower case, so the match has to ignore
    // case. The text is set before start() and stays in the toolbar, so the list must fill by
    // itself once the file texts are indexed, without another keystroke.
    store.toolbar.setSearchText(QStringLiteral("KUBECTL"));
    EXPECT_TRUE(model.displayed().isEmpty()); // not indexed yet
    model.start();
    waitIdle(model);
    EXPECT_EQ(shownIds(model), QSet<QUuid>{store.deploy});

    // The file is rewritten in place (same path) and the record saved.
    std::optional<PromptItem> p = store.context().fetchPrompt(store.deploy);
    ASSERT_TRUE(p);
    // The file is written before the record is saved, because the saved record is what makes the
    // model read this prompt again. That read has to find the new text already in place.
    ASSERT_TRUE(store.files->saveText(QStringLiteral("helm upgrade --install"), store.deploy));
    // The new title holds neither kubectl nor helm, so the title cannot answer either of the
    // searches that follow.
    p->title = QStringLiteral("Deploy notes v2");
    ASSERT_TRUE(store.context().updatePrompt(*p));
    // The new text is indexed in the background. Without this wait the old text could still answer
    // the search for kubectl.
    waitIdle(model);
    EXPECT_TRUE(model.displayed().isEmpty());
    store.toolbar.setSearchText(QStringLiteral("helm"));
    EXPECT_EQ(shownIds(model), QSet<QUuid>{store.deploy});
}

namespace {

// Meaning searches the test answers itself.
struct HeldSearches {
    // One entry for each request the model makes, in order of arrival, so a test can name a search
    // by its index and check afterwards what was asked.
    struct Call {
        QString query;
        qsizetype items = 0;
        // The flag the model itself sets, not a snapshot of it. A test reads it later with load()
        // to see whether the model has given the search up.
        SemanticSearchCancel cancel;
        // QPromise can be moved but not copied, while appending to a QList needs a type it can
        // copy, hence the shared pointer. Keeping it here also keeps the search open: a promise
        // destroyed before it is finished cancels its future.
        std::shared_ptr<QPromise<QList<QUuid>>> promise;
    };
    QList<Call> calls;

    LibraryWindowModel::SemanticSearch search()
    {
        // Captures this, so the object has to stay where it is and outlive the model; the tests
        // declare it first. The future returned is started but has no result, so the model sees a
        // search that runs until answer() is called.
        return [this](const QString& q, QList<SemanticSearchItem> items, SemanticSearchCancel cancel) {
            auto promise = std::make_shared<QPromise<QList<QUuid>>>();
            promise->start();
            calls.append({q, items.size(), std::move(cancel), promise});
            return promise->future();
        };
    }
    // Adds the whole list as a single result and then finishes the future. Qt ignores results
    // added after finish(), so each call can be answered once, and the index has to be that of a
    // call already made.
    void answer(qsizetype call, const QList<QUuid>& ids)
    {
        calls[call].promise->addResult(ids);
        calls[call].promise->finish();
    }
};


} // namespace

TEST_F(LibraryWindowModelTest, WordResultsShowAtOnceAndMeaningResultsOfTheTextStillTypedJoinThem)
{
    HeldSearches searches;
    LibraryWindowModel model(store.dependencies(searches.search()));
    model.start();
    waitIdle(model);

    // Typing: the words match at once (the untrimmed text); only the pause
    // after the last keystroke searches by meaning, for the trimmed text.
    store.toolbar.setSearchText(QStringLiteral("g"));
    // The three texts are set in one turn of the event loop, so only the pause after the last one
    // can run out. Three keystrokes therefore lead to one search, and the query it gets is the
    // trimmed one.
    store.toolbar.setSearchText(QStringLiteral("gr"));
    store.toolbar.setSearchText(QStringLiteral("deploy "));
    EXPECT_EQ(shownIds(model), QSet<QUuid>{store.deploy});
    // No event loop has run since the first keystroke, so the pause cannot have ended. The word
    // results above were made inside the setSearchText call itself.
    EXPECT_TRUE(searches.calls.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches.calls.size() == 1; }, 5000));
    EXPECT_EQ(searches.calls[0].query, "deploy");
    EXPECT_EQ(searches.calls[0].items, 6); // the whole library, not just the list

    // The answer is added behind the word results; the archived draft stays
    // outside the selection.
    searches.answer(0, {store.groceries, store.draft});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.semanticResults().isEmpty(); }, 5000));
    // The draft stays in the results although it is not on show. The model keeps the answer as
    // given, and the selection is applied only when the list is made.
    EXPECT_EQ(model.semanticResults(), (QList<QUuid>{store.groceries, store.draft}));
    EXPECT_EQ(shownIds(model), (QSet<QUuid>{store.deploy, store.groceries}));

    // Another text: its word results show at once, the extras stay until its
    // own answer; a search still running when the text changes again is
    // cancelled and its late answer dropped.
    store.toolbar.setSearchText(QStringLiteral("dashboard"));
    EXPECT_EQ(shownIds(model), (QSet<QUuid>{store.dashboard, store.groceries}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches.calls.size() == 2; }, 5000));
    store.toolbar.setSearchText(QStringLiteral("bug"));
    // The text change itself sets the flag, before the pause for the new text has run out. The
    // search is answered all the same on the next line, which shows that the model drops the
    // answer itself and does not rely on the searcher to obey the flag.
    EXPECT_TRUE(searches.calls[1].cancel->load());
    searches.answer(1, {store.deploy});
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches.calls.size() == 3; }, 5000));
    EXPECT_EQ(searches.calls[2].query, "bug");
    EXPECT_FALSE(searches.calls[2].cancel->load());
    EXPECT_EQ(model.semanticResults(), (QList<QUuid>{store.groceries, store.draft})); // not the dropped answer
    searches.answer(2, {store.sunset, store.deploy});
    waitIdle(model);
    // An answer replaces the results before it and does not add to them, so groceries leaves the
    // list. For this text the words give dashboard and the meaning gives deploy.
    EXPECT_EQ(model.semanticResults(), (QList<QUuid>{store.sunset, store.deploy}));
    // The screenshot is outside the selection.
    EXPECT_EQ(shownIds(model), (QSet<QUuid>{store.dashboard, store.deploy}));

    // A text of spaces clears the results and starts nothing.
    store.toolbar.setSearchText(QStringLiteral("   "));
    // Cleared inside the call, with no wait. That differs from a change to another real text,
    // where the old extras stay until the new answer is in.
    EXPECT_TRUE(model.semanticResults().isEmpty());
    waitIdle(model);
    EXPECT_EQ(searches.calls.size(), 3);
}

TEST_F(LibraryWindowModelTest, KeystrokesAndTheMeaningSearchTheyStartNeverReadTheStore)
{
    HeldSearches searches;
    LibraryWindowModel model(store.dependencies(searches.search()), LibraryWindowModel::FirstRead::inBackground);
    model.start();
    waitIdle(model);
    ASSERT_EQ(model.records().size(), 6);

    // Counting starts once the first read is over, so it covers just what typing does on the
    // store's own connection. A read on a worker would use another connection and escape the
    // count, which is why isRefreshing() is checked as well.
    StatementCounter statements(store.context().database().handle());
    // These texts change without the event loop running in between, so none of them gets as far as
    // a search by meaning, and the empty one at the end leaves nothing pending. The one call
    // awaited below can then only be for kubectl.
    for (const char* text : {"d", "da", "das", "dash", "dashb", "dash", "kubectl", "golden hour", ""}) {
        store.toolbar.setSearchText(QString::fromUtf8(text));
        EXPECT_FALSE(model.isRefreshing()) << text;
    }
    store.toolbar.setSearchText(QStringLiteral("kubectl"));
    EXPECT_EQ(shownIds(model), QSet<QUuid>{store.deploy}); // from the file texts already read
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches.calls.size() == 1; }, 5000));
    searches.answer(0, {store.dashboard});
    waitIdle(model);
    EXPECT_EQ(shownIds(model), (QSet<QUuid>{store.deploy, store.dashboard}));
    EXPECT_EQ(statements.count(), 0);
}

TEST_F(LibraryWindowModelTest, WithoutTheWordIndexALargeLibrarysSearchRunsOffTheMainThreadAndShowsTheSameList)
{
    // Not started: no search texts, so no word index either.
    LibraryWindowModel sync(store.dependencies());
    LibraryWindowModel model(store.dependencies());
    // Six rows are below the one limit and above the other. With the same toolbar, this model
    // searches inside the call and the other one on a worker, so their lists can be compared.
    sync.setSearchOffThreadRows(std::numeric_limits<qsizetype>::max());
    model.setSearchOffThreadRows(1);
    // The worker search under test is the one used while no word index exists. If this failed, the
    // cases would go another way and prove nothing about it.
    ASSERT_FALSE(model.hasWordIndex());
    StatementCounter statements(store.context().database().handle());

    struct Case {
        QStringList typed; // in one turn; the last one counts
        QSet<QUuid> shown;
    };
    // Each case starts from the list the one before it left. In the fourth the text goes o, ol and
    // then empty, so what was begun for o or ol must not replace the full list when it comes in.
    const QList<Case> cases = {
        {{"d", "de", "dep"}, {store.deploy}},
        {{"devops"}, {store.deploy, store.dashboard}},
        {{"nothing like it"}, {}},
        {{"o", "ol", ""}, {store.deploy, store.groceries, store.dashboard}},
        {{"GROC"}, {store.groceries}},
    };
    for (const Case& c : cases) {
        // These are positions into records(), not ids. They can be compared between the two models
        // because both hold the same rows in the same order.
        const QList<qsizetype> before = model.displayed();
        for (const QString& text : c.typed)
            store.toolbar.setSearchText(text);
        // Only a text with something to search for is expected to keep the old list and leave the
        // model busy. For the case that ends empty the test claims no more than the final list.
        if (!c.typed.last().trimmed().isEmpty()) {
            // The keystroke returns at once; the list it had stays meanwhile.
            EXPECT_EQ(model.displayed(), before) << c.typed.join('|').toStdString();
            EXPECT_TRUE(model.isBusy());
        }
        waitIdle(model);
        EXPECT_EQ(shownIds(model), c.shown) << c.typed.join('|').toStdString();
        EXPECT_EQ(model.displayed(), sync.displayed()) << c.typed.join('|').toStdString();
    }
    EXPECT_EQ(statements.count(), 0);
}

TEST_F(LibraryWindowModelTest, ARowChangeWhileASearchRunsOffTheMainThreadShowsTheNewRows)
{
    LibraryWindowModel model(store.dependencies());
    model.setSearchOffThreadRows(1);
    store.toolbar.setSearchText(QStringLiteral("o"));
    waitIdle(model);
    // Asked again, and a row changes before the answer: what is shown is of
    // the new rows, and the late answer for the old ones is dropped.
    store.toolbar.setSearchText(QStringLiteral("ot"));
    // Archiving takes deploy out of the current selection. A late answer worked out from the rows
    // before this change would give itself away by still listing it.
    ASSERT_TRUE(model.toggleArchive(store.deploy));
    store.toolbar.setSearchText(QStringLiteral("ote"));
    waitIdle(model);
    // The expected list is computed directly from the current rows, toolbar and selection, with no
    // meaning results. It therefore does not depend on the timing of a second model.
    const LibraryQueryState state = LibraryQueryState::from(store.toolbar, model.selection(), {});
    EXPECT_EQ(model.displayed(), LibraryQuery::displayed(model.records(), state, {}));
    EXPECT_FALSE(shownIds(model).contains(store.deploy));
}

TEST_F(LibraryWindowModelTest, ALargeLibrarysOtherSortOrSelectionIsMadeOffTheMainThreadAndShowsTheSameList)
{
    LibraryWindowModel sync(store.dependencies());
    LibraryWindowModel model(store.dependencies());
    sync.setSearchOffThreadRows(std::numeric_limits<qsizetype>::max());
    model.setSearchOffThreadRows(1);
    waitIdle(model);
    StatementCounter statements(store.context().database().handle());

    // The order counts: each change has to give a list that differs from the one the case before
    // it left, as the last check in the loop demands. Without that, a model that did nothing would
    // pass.
    const struct {
        const char* name;
        std::function<void()> change; // of the toolbar both models follow, or of each selection
    } cases[] = {
        {"oldest", [&] { store.toolbar.setSort(PromptSort::oldest); }},
        {"rating", [&] { store.toolbar.setSort(PromptSort::rating); }},
        {"newest, searched",
         [&] {
             // Two changes in one turn, each of which asks for a list. Only the one for the final
             // state, dep sorted by newest, may end up on show.
             store.toolbar.setSearchText(QStringLiteral("dep"));
             store.toolbar.setSort(PromptSort::newest);
         }},
        {"favourites",
         [&] {
             // The selection belongs to each model, so both have to be told. The sort and the
             // search text need to be set only once, on the toolbar they share.
             sync.setSelection(LibrarySelection::favorites());
             model.setSelection(LibrarySelection::favorites());
         }},
        {"all again, oldest",
         [&] {
             sync.setSelection(LibrarySelection::all());
             model.setSelection(LibrarySelection::all());
             store.toolbar.setSort(PromptSort::oldest);
             store.toolbar.setSearchText(QString());
         }},
        {"most used", [&] { store.toolbar.setSort(PromptSort::mostUsed); }},
    };
    for (const auto& c : cases) {
        const QList<qsizetype> before = model.displayed();
        c.change();
        // The change returns at once; the list it had stays meanwhile.
        EXPECT_EQ(model.displayed(), before) << c.name;
        EXPECT_TRUE(model.isBusy()) << c.name;
        waitIdle(model);
        EXPECT_EQ(model.displayed(), sync.displayed()) << c.name;
        EXPECT_NE(model.displayed(), before) << c.name << ": the case shows nothing new";
    }
    EXPECT_EQ(statements.count(), 0);

    // A row changes before the sorted list comes: what is shown is of the
    // new rows, and the late list for the old ones is dropped.
    store.toolbar.setSort(PromptSort::newest);
    ASSERT_TRUE(model.toggleArchive(store.deploy));
    waitIdle(model);
    // Taken after the wait, so the state holds the newest sort and the rows already have deploy
    // archived. A list sorted from the earlier rows would differ from what this gives.
    const LibraryQueryState state = LibraryQueryState::from(store.toolbar, model.selection(), {});
    EXPECT_EQ(model.displayed(), LibraryQuery::displayed(model.records(), state, {}));
    EXPECT_FALSE(shownIds(model).contains(store.deploy));
}

TEST(LibrarySemanticItems, ARevisionFollowsTheTextFileAndTheShortTextsNeverTheFileText)
{
    const QUuid id = QUuid::createUuid();
    LibraryRecord row;
    row.id = id;
    row.title = QStringLiteral("Deploy notes");
    row.ocrText = QStringLiteral("GOLDEN HOUR");
    // The members are the records, the file texts, the file revisions and the annotations, the
    // last three keyed by prompt id. The 13 in the revision equals the length of the text, kubectl
    // apply: 7 + 1 + 5.
    const LibrarySemanticSearch::Sources base{{row},
                                              {{id, QStringLiteral("kubectl apply")}},
                                              {{id, FileRevision{1000, 13}}},
                                              {{id, QStringLiteral("a cluster diagram")}}};
    const QList<SemanticSearchItem> first = LibrarySemanticSearch::buildItems(base, {});
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].id, id);
    EXPECT_EQ(first[0].title, "Deploy notes");
    // The file text comes first and the annotation after it, joined by a line break. The
    // recognised text is kept apart in a field of its own.
    EXPECT_EQ(first[0].providerText, "kubectl apply\na cluster diagram");
    EXPECT_EQ(first[0].ocrText, "GOLDEN HOUR");

    // The first two file changes each touch one half of the revision: {1000, 13} becomes {2000,
    // 13} or {1000, 14}. Either half alone has to be enough to make the item count as new.
    const struct {
        const char* change;
        std::function<void(LibrarySemanticSearch::Sources&)> apply;
        bool newRevision;
    } table[] = {
        {"nothing", [](auto&) {}, false},
        {"file rewritten", [id](auto& s) { s.textRevisions[id] = FileRevision{2000, 13}; }, true},
        {"file grown", [id](auto& s) { s.textRevisions[id] = FileRevision{1000, 14}; }, true},
        {"title", [](auto& s) { s.records[0].title = QStringLiteral("Deploy"); }, true},
        {"recognised text", [](auto& s) { s.records[0].ocrText = std::nullopt; }, true},
        {"annotation", [id](auto& s) { s.annotations[id] = QStringLiteral("a diagram"); }, true},
        // The file's revision stands for its text.
        {"text only", [id](auto& s) { s.texts[id] = QStringLiteral("kubectl delete"); }, false},
    };
    for (const auto& row : table) {
        LibrarySemanticSearch::Sources changed = base;
        row.apply(changed);
        // Passing the earlier items is what allows reuse. An item whose inputs give the same
        // revision keeps its old texts, and one whose revision differs is built from the changed
        // sources.
        const QList<SemanticSearchItem> again = LibrarySemanticSearch::buildItems(changed, first);
        ASSERT_EQ(again.size(), 1) << row.change;
        // In the text-only row the revision stays the same, and so does the provider text with
        // kubectl apply, although the sources now say kubectl delete. A changed file text
        // therefore reaches the meaning search only together with a new file revision.
        EXPECT_EQ(again[0].textRevision != first[0].textRevision, row.newRevision) << row.change;
        if (row.newRevision) // made anew from the new texts
            EXPECT_EQ(again[0].title, changed.records[0].title) << row.change;
        else
            EXPECT_EQ(again[0].providerText, first[0].providerText) << row.change;
    }
    // A prompt no longer listed is left out.
    EXPECT_TRUE(LibrarySemanticSearch::buildItems({}, first).isEmpty());
}

TEST_F(LibraryWindowModelTest, CopyPutsTheFullTextOnTheClipboardAndCountsTheUse)
{
    LibraryWindowModel model(store.dependencies());
    // The clipboard is shared by the whole process, so a text left there earlier could pass for a
    // copied one. A known value put there first makes the check after the copy mean something.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(model.copy(store.deploy));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kubectl apply -f cluster.yaml");
    EXPECT_EQ(store.context().fetchPrompt(store.deploy)->clickCount, 2);

    // Without its text file, the copy fails instead of handing out the title.
    QFile::remove(store.files->textFilePath(store.groceries));
    // The text can also come from a cache after its file is gone. Both have to be removed before
    // the copy has nothing left to read.
    store.files->removeCachedText(store.files->textFilePath(store.groceries));
    EXPECT_FALSE(model.copy(store.groceries));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kubectl apply -f cluster.yaml");
    // A failed copy counts no use: this prompt stays at 1, while the successful copy took deploy
    // to 2.
    EXPECT_EQ(store.context().fetchPrompt(store.groceries)->clickCount, 1);
}

TEST_F(LibraryWindowModelTest, FavouriteArchiveAndRatingAreSaved)
{
    LibraryWindowModel model(store.dependencies());
    ASSERT_TRUE(model.toggleFavorite(store.deploy));
    EXPECT_TRUE(store.context().fetchPrompt(store.deploy)->isFavorite);
    ASSERT_TRUE(model.toggleArchive(store.deploy));
    EXPECT_TRUE(store.context().fetchPrompt(store.deploy)->isArchived);
    EXPECT_FALSE(shownIds(model).contains(store.deploy)); // left the view
    // A rating outside 0 to 5 is moved to the nearer end and still saved, not refused: 9 is stored
    // as 5 and -2 as 0, and the call returns true for both.
    const struct {
        int given, stored;
    } ratings[] = {{3, 3}, {0, 0}, {5, 5}, {9, 5}, {-2, 0}};
    for (const auto& r : ratings) {
        ASSERT_TRUE(model.setRating(store.groceries, r.given));
        EXPECT_EQ(store.context().fetchPrompt(store.groceries)->rating, r.stored) << r.given;
    }
    // An id that belongs to no prompt makes the action return false; it does not create anything
    // or crash.
    EXPECT_FALSE(model.toggleFavorite(QUuid::createUuid()));
}

TEST_F(LibraryWindowModelTest, DeleteRemovesRecordsThenFilesAndAFailedCommitKeepsBoth)
{
    LibraryWindowModel model(store.dependencies());
    const QString text = store.files->textFilePath(store.deploy);
    const QString image = store.files->imageFilePath(store.dashboard);
    // Both files are seen on disk first. Otherwise their absence after the delete could simply
    // mean that they had never been written.
    ASSERT_TRUE(QFile::exists(text) && QFile::exists(image));

    store.failDeleteCommits();
    QSignalSpy failed(&model, &LibraryWindowModel::actionFailed);
    EXPECT_FALSE(model.deletePrompts({store.deploy, store.dashboard}));
    // One signal for the whole call, not one for each of the two prompts.
    EXPECT_EQ(failed.count(), 1);
    // The records go in one transaction and the files only after it has committed, so a failed
    // commit leaves both prompts whole. In the other order a failure here would leave records that
    // point to files already gone.
    EXPECT_TRUE(store.context().fetchPrompt(store.deploy));
    EXPECT_TRUE(QFile::exists(text) && QFile::exists(image));
    EXPECT_TRUE(shownIds(model).contains(store.deploy));

    QString error;
    // The failure is a trigger stored in the database, so dropping it over a second connection
    // ends it for the model's connection as well. The same delete, called again, then goes
    // through.
    std::unique_ptr<Database> db = Database::open(store.container->path(), false, &error);
    ASSERT_TRUE(db && db->exec("DROP TRIGGER injected_commit_failure", &error)) << error.toStdString();
    EXPECT_TRUE(model.deletePrompts({store.deploy, store.dashboard}));
    EXPECT_FALSE(store.context().fetchPrompt(store.deploy));
    EXPECT_FALSE(store.context().fetchPrompt(store.dashboard));
    EXPECT_FALSE(QFile::exists(text) || QFile::exists(image));
    EXPECT_EQ(shownIds(model), QSet<QUuid>{store.groceries});
    // The deleted prompts' tag records go one turn later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.context().fetchOrphanTags()->isEmpty(); }, 5000));
}

TEST_F(LibraryWindowModelTest, AFailedActionSaysThatTheChangeOrTheDeleteFailed)
{
    LibraryWindowModel model(store.dependencies());
    const QString changeFailed = L10n::text(QStringLiteral("promptChangeFailed"), AppLanguage::en);
    const QString deleteFailed = L10n::text(QStringLiteral("promptsDeleteFailed"), AppLanguage::en);
    // If the lookup gave back the key itself, the comparisons of messages below would still match.
    // These two checks rule that out before the messages are used.
    ASSERT_NE(changeFailed, QStringLiteral("promptChangeFailed"));
    ASSERT_NE(deleteFailed, QStringLiteral("promptsDeleteFailed"));
    test::failPromptCommitsAfter(store.container->path(), "UPDATE");
    {
        QString error;
        // The helper above makes updates fail; this adds a trigger for deletes, so one store
        // refuses all four actions in the table. The connection closes at the end of the block,
        // before the actions write.
        std::unique_ptr<Database> db = Database::open(store.container->path(), false, &error);
        ASSERT_TRUE(db && db->exec("CREATE TRIGGER injected_delete_failure AFTER DELETE ON prompt_item "
                                   "BEGIN INSERT INTO injected_child VALUES (1); END",
                                   &error))
            << error.toStdString();
    }
    const struct {
        const char* action;
        std::function<bool()> run;
        QString message;
    } cases[] = {
        {"favourite", [&] { return model.toggleFavorite(store.deploy); }, changeFailed},
        {"archive", [&] { return model.toggleArchive(store.deploy); }, changeFailed},
        {"rating", [&] { return model.setRating(store.deploy, 4); }, changeFailed},
        {"delete", [&] { return model.deletePrompts({store.deploy}); }, deleteFailed},
    };
    for (const auto& c : cases) {
        // A new spy for each case, so the count of 1 belongs to that case alone and index 0 is its
        // own message.
        QSignalSpy failed(&model, &LibraryWindowModel::actionFailed);
        EXPECT_FALSE(c.run()) << c.action;
        ASSERT_EQ(failed.count(), 1) << c.action;
        EXPECT_EQ(failed.at(0).at(0).toString(), c.message) << c.action;
    }
    // Read back from the store and not from the model, since a message alone would not show
    // whether part of a change had been saved.
    const std::optional<PromptItem> kept = store.context().fetchPrompt(store.deploy);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->isArchived);
    EXPECT_NE(kept->rating, 4);
}

TEST_F(LibraryWindowModelTest, DeletingPickedScreenshotsCoversHiddenPicks)
{
    LibraryWindowModel model(store.dependencies());
    model.setSelection(LibrarySelection::captureType(PromptCaptureType::screenshot));
    model.setSelectedScreenshotIDs({store.sunset});
    // No screenshot has this source, so the filter empties the list while the pick stays. The
    // delete goes by the picks and not by what is displayed; afterwards the picks are emptied, as
    // they would name a prompt that is gone.
    store.toolbar.setScreenshotSourceFilter(QStringLiteral("Nobody"));
    EXPECT_TRUE(model.displayed().isEmpty());
    ASSERT_TRUE(model.deleteSelectedScreenshots());
    EXPECT_FALSE(store.context().fetchPrompt(store.sunset));
    EXPECT_TRUE(model.selectedScreenshotIDs().isEmpty());
}

TEST_F(LibraryWindowModelTest, SelectionChangesResetFiltersPagingAndPicks)
{
    LibraryWindowModel model(store.dependencies());
    model.setSelection(LibrarySelection::captureType(PromptCaptureType::screenshot));
    model.setSelectedScreenshotIDs({store.sunset});
    EXPECT_EQ(store.toolbar.toolbarSection(), LibraryToolbarSection::screenshot);
    EXPECT_EQ(store.toolbar.screenshotCategories(), QStringList{"photo"});
    // Choosing the selection already in force is no change, so nothing is reset and the pick
    // survives.
    model.setSelection(LibrarySelection::captureType(PromptCaptureType::screenshot));
    EXPECT_EQ(model.selectedScreenshotIDs().size(), 1);

    store.toolbar.setSelectedCategory(QStringLiteral("code"));
    store.toolbar.setCategorySourceFilter(QStringLiteral("Terminal"));
    // Takes the limit from 10 to 20, so that the selection change below has something to put back.
    // The two filters set above serve the same purpose.
    model.showMore();
    model.setSelection(LibrarySelection::category("code"));
    EXPECT_FALSE(store.toolbar.selectedCategory());
    EXPECT_FALSE(store.toolbar.categorySourceFilter());
    EXPECT_EQ(model.textLimit(), 10);
    EXPECT_TRUE(model.selectedScreenshotIDs().isEmpty());
    EXPECT_FALSE(store.toolbar.supportsFilters());
    // The toolbar offers only values found among the prompts of the current section. Here that is
    // the one source of the prompts in the code category.
    EXPECT_EQ(store.toolbar.categorySectionSources(), QStringList{"Terminal"});

    model.setSelection(LibrarySelection::all());
    EXPECT_TRUE(store.toolbar.supportsFilters());
    // The photo category, offered under screenshots above, is missing here because the prompts
    // listed under all do not have it.
    EXPECT_EQ(store.toolbar.categories(), (QStringList{"code", "design", "food"}));
    EXPECT_EQ(store.toolbar.sources(), (QStringList{"Browser", "Notes", "Terminal"}));

    // The category menu, a search change and a new selection reset paging;
    // the sort does not.
    model.showMore();
    // A sort only reorders the same prompts, so the longer page of 20 stays. A source filter or a
    // search gives a different set of prompts, so there the limit goes back to 10.
    store.toolbar.setSort(PromptSort::oldest);
    EXPECT_EQ(model.textLimit(), 20);
    store.toolbar.setSelectedSource(QStringLiteral("Notes"));
    EXPECT_EQ(model.textLimit(), 10);
    model.showMore();
    store.toolbar.setSearchText(QStringLiteral("x"));
    EXPECT_EQ(model.textLimit(), 10);
}

TEST_F(LibraryWindowModelTest, TagChipsToggleBetweenTheTagAndItsTypeAndTheTagsWindowSelectsAnyType)
{
    LibraryWindowModel model(store.dependencies());
    model.selectTag(QStringLiteral("devops"), PromptCaptureType::textWithScreenshot);
    EXPECT_EQ(model.selection(), LibrarySelection::tag("devops", PromptCaptureType::textWithScreenshot));
    // The tag is on deploy as well, as the first test shows. The capture type that goes with the
    // chip narrows the list to dashboard.
    EXPECT_EQ(shownIds(model), QSet<QUuid>{store.dashboard});
    // The same tag and type a second time is the way back: the tag is dropped and the type stays
    // selected.
    model.selectTag(QStringLiteral("devops"), PromptCaptureType::textWithScreenshot);
    EXPECT_EQ(model.selection(), LibrarySelection::captureType(PromptCaptureType::textWithScreenshot));
    model.selectTag(QStringLiteral("devops"), PromptCaptureType::text);
    // The model already has this tag selected together with a type. Coming from the tags window,
    // the choice drops the type and keeps the tag, where a chip with the same tag and type would
    // have switched the tag off.
    model.selectTagFromTagsWindow(QStringLiteral("devops"));
    EXPECT_EQ(model.selection(), LibrarySelection::tag("devops"));
}

TEST(LibraryWindowModelPaging, MoreAddsTenAndAllShowsEveryTextPrompt)
{
    LibraryStore store;
    // Twenty-five is no multiple of ten, so the limits 10, 20 and 30 show that adding ten is not
    // cut off at the number of prompts, whereas showing all gives exactly 25.
    for (int i = 0; i < 25; ++i)
        store.add({QStringLiteral("p%1").arg(i)});
    LibraryWindowModel model(store.dependencies());
    EXPECT_EQ(model.textLimit(), 10);
    model.showMore();
    EXPECT_EQ(model.textLimit(), 20);
    model.showMore();
    EXPECT_EQ(model.textLimit(), 30);
    // Going to favourites and back puts the limit at 10 again, so the 25 below can come only from
    // showAll() and not from the earlier steps.
    model.setSelection(LibrarySelection::favorites());
    model.setSelection(LibrarySelection::all());
    model.showAll();
    EXPECT_EQ(model.textLimit(), 25);
}

namespace {

// Wraps the real read: the first call reads, then holds its (by then
// possibly stale) result until the test lets it go.
struct HeldLoader {
    // Released by the loader once its first read is done. A test that has acquired it knows that
    // the worker holds a result it has not handed over yet.
    QSemaphore read;
    // The worker waits on this after its first read. The test has to release it once, or that read
    // never ends and the model never becomes idle.
    QSemaphore release;
    // Atomic because the loader runs on a worker while the test reads the value. It picks out the
    // first call and also lets a test check how many reads were made.
    std::atomic<int> calls = 0;

    LibraryWindowModel::Loader loader()
    {
        return [this](const QString& path, const QString& language) {
            // The read comes before the wait, so a write made while the worker is held is missing
            // from the result. The other way round the loader would read fresh rows and nothing
            // would be stale.
            std::optional<LibraryRowsRead> result = LibraryRowsLoader::load(path, language);
            // Tests the value from before the increment, so only the first call is held. Later
            // calls, such as the repeat of an overtaken read, pass straight through, and a single
            // release is enough.
            if (calls++ == 0) {
                read.release();
                release.acquire();
            }
            return result;
        };
    }
};

} // namespace

TEST_F(LibraryWindowModelTest, TheStartOfTheListShowsWhileTheWholeReadRuns)
{
    for (int i = 0; i < 20; ++i)
        store.add({QStringLiteral("Later %1").arg(i), i % 3 ? PromptCaptureType::text : PromptCaptureType::screenshot,
                   "misc", "Notes", {}, {}, false, i % 5 == 0, 10 + i % 7});
    const QList<QUuid> whole = shownOrder(LibraryWindowModel(store.dependencies()));
    // Of the 20 added prompts, i = 0, 3, ..., 18 are screenshots, which leaves 13 with text. Every
    // fifth one is archived, and of i = 0, 5, 10 and 15 only 5 and 10 are texts, so 11 join the 3
    // listed before.
    ASSERT_EQ(whole.size(), 3 + 11);
    // The limits passed here have to give a page shorter than the 14 prompts of the whole list, or
    // the check that the start is only a part of it would fail.
    const auto reader = [](const QString& path, const QString& language, const LibraryQueryState& state) {
        return LibraryFirstPage::read(path, language, state, 8, 100);
    };
    // The first page, then the whole list it starts; or a change of the
    // query meanwhile, after which only the whole read shows a list.
    for (bool changeSelection : {false, true}) {
        SCOPED_TRACE(changeSelection);
        HeldLoader held;
        LibraryWindowModel model(store.dependencies(), LibraryWindowModel::FirstRead::inBackground);
        model.setLoader(held.loader());
        model.setFirstPageReader(reader);
        EXPECT_EQ(model.firstPage(), nullptr);
        model.start();
        // From here the whole read has its rows but cannot hand them over, so whatever the model
        // shows before the release can come only from the first page.
        ASSERT_TRUE(held.read.tryAcquire(1, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.firstPage() != nullptr; }, 10000));
        // The page belongs to the model, which lets go of it when the query changes or the whole
        // read arrives. What the test needs later is copied out of it first.
        const LibraryFirstPage* page = model.firstPage();
        QList<QUuid> start;
        // The page carries its own rows, and its positions point into those. They mean nothing in
        // records(), which is still empty.
        for (qsizetype i : page->displayed)
            start.append(page->rows[i].id);
        EXPECT_GT(start.size(), 0);
        EXPECT_LT(start.size(), whole.size());
        EXPECT_EQ(start, whole.mid(0, start.size()));
        EXPECT_TRUE(model.isLoading());
        EXPECT_TRUE(model.records().isEmpty()); // the counts still wait
        EXPECT_TRUE(model.shows(start.first()));
        if (changeSelection) {
            // The page was made for the selection of all prompts, so it is dropped at once. No
            // list follows until the whole read is in, and that list has to be the one for
            // favourites.
            model.setSelection(LibrarySelection::favorites());
            EXPECT_EQ(model.firstPage(), nullptr);
        }
        held.release.release();
        waitIdle(model);
        EXPECT_EQ(model.firstPage(), nullptr);
        LibraryWindowModel now(store.dependencies());
        now.setSelection(model.selection());
        EXPECT_EQ(shownOrder(model), shownOrder(now));
        if (!changeSelection) {
            EXPECT_EQ(shownOrder(model), whole);
        }
    }
}

TEST_F(LibraryWindowModelTest, AFirstReadInTheBackgroundShowsWhatAReadOnTheMainThreadShows)
{
    LibraryWindowModel now(store.dependencies());
    LibraryWindowModel background(store.dependencies(), LibraryWindowModel::FirstRead::inBackground);
    // Nothing has been read before start(). The model reports loading and gives empty rows and
    // lists, so that a caller can tell this from a library without prompts.
    EXPECT_TRUE(background.isLoading());
    EXPECT_TRUE(background.records().isEmpty());
    EXPECT_TRUE(background.displayed().isEmpty());
    // Connected before start(), or the signal for the first rows could be missed.
    QSignalSpy changed(&background, &LibraryWindowModel::changed);
    background.start();
    waitIdle(background);
    EXPECT_FALSE(background.isLoading());
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(background.records(), now.records());
    EXPECT_EQ(shownOrder(background), shownOrder(now));
    EXPECT_EQ(background.allCount(), now.allCount());
    EXPECT_EQ(background.archiveCount(), now.archiveCount());
    EXPECT_TRUE(background.tagStats() == now.tagStats());
    // The index builds followed the rows.
    store.toolbar.setSearchText(QStringLiteral("KUBECTL"));
    EXPECT_EQ(shownIds(background), QSet<QUuid>{store.deploy});
}

TEST_F(LibraryWindowModelTest, TheFirstReadsListsAreTheOnesTheMainThreadMakesForTheSelectionOfTheirTime)
{
    using S = LibrarySelection;
    using T = PromptCaptureType;
    const S selections[] = {S::all(),           S::favorites(),       S::archive(),
                            S::category("code"), S::source("Notes"),   S::tag("devops"),
                            S::captureType(T::text), S::captureType(T::screenshot)};
    const auto toolbarLists = [&] {
        const LibraryToolbarState& t = store.toolbar;
        return QList<QStringList>{t.categories(),          t.sources(),
                                  t.categorySectionSources(), t.sourceSectionCategories(),
                                  t.screenshotCategories(), t.screenshotSources()};
    };
    for (const S& selection : selections) {
        const std::string name = std::to_string(int(selection.kind())) + " " + selection.name().toStdString();
        LibraryWindowModel background(store.dependencies(), LibraryWindowModel::FirstRead::inBackground);
        // Chosen while the rows are read: the lists are made for it.
        background.setSelection(selection);
        background.start();
        waitIdle(background);
        // Both models write to the one toolbar. The lists of the background model are copied here,
        // before the second model is made; otherwise the second model's lists would be compared
        // with themselves.
        const QList<QStringList> backgroundToolbar = toolbarLists();

        LibraryWindowModel now(store.dependencies());
        now.setSelection(selection);
        EXPECT_EQ(shownOrder(background), shownOrder(now)) << name;
        // Two empty lists would also be equal, so this makes sure that each selection has
        // something to compare.
        EXPECT_FALSE(now.displayed().isEmpty()) << name;
        EXPECT_TRUE(background.categories() == now.categories()) << name;
        EXPECT_TRUE(background.sources() == now.sources()) << name;
        EXPECT_EQ(backgroundToolbar, toolbarLists()) << name;
    }
}

TEST_F(LibraryWindowModelTest, AChangeWhileTheFirstListsAreMadeIsShownAndTheirLateResultDropped)
{
    LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
    const LibraryWindowModel::Dependencies d = onSharedRows(store, source);
    LibraryWindowModel model(d);
    bool sawGap = false;
    // Runs after the model took the rows in, before their lists come back.
    QObject::connect(&source.rows(), &LibraryStoreRows::rowsChanged, &model, [&] {
        // Acts on the first announcement only, because the steps below hold just for the moment
        // between the rows and their first lists.
        if (sawGap)
            return;
        sawGap = true;
        EXPECT_TRUE(model.isLoading());
        EXPECT_TRUE(model.displayed().isEmpty()); // never positions into other rows
        // The change of selection makes its list inside the call, from the rows already taken in.
        // That ends the loading without waiting for the worker.
        model.setSelection(LibrarySelection::favorites());
        EXPECT_FALSE(model.isLoading());
        EXPECT_EQ(shownIds(model), QSet<QUuid>{store.groceries});
    });
    model.start();
    waitIdle(model);
    ASSERT_TRUE(sawGap);
    // The lists made for the selection before the change come back, and go.
    test::waitForBackgroundWork();
    // Delivers what the workers have posted to this thread, so the late lists have reached the
    // model before the checks. Without this the test could pass merely because they were still in
    // the queue.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.selection(), LibrarySelection::favorites());
    EXPECT_EQ(shownIds(model), QSet<QUuid>{store.groceries});
}

TEST_F(LibraryWindowModelTest, WindowsOverSharedRowsShowWhatRowsOfTheirOwnShowFromOneRead)
{
    LibraryWindowModel own(store.dependencies());
    LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
    const LibraryWindowModel::Dependencies d = onSharedRows(store, source);
    LibraryWindowModel shared(d);
    // Nothing is read until a window shows.
    EXPECT_FALSE(source.hasRows());
    EXPECT_TRUE(shared.isLoading());
    EXPECT_TRUE(shared.records().isEmpty());
    shared.start();
    waitIdle(shared);
    ASSERT_TRUE(source.hasRows());
    EXPECT_EQ(shared.records(), own.records());
    EXPECT_EQ(shownOrder(shared), shownOrder(own));
    EXPECT_TRUE(shared.tagStats() == own.tagStats());

    // A second window made later shows the rows already read, reading nothing.
    StatementCounter statements(store.context().database().handle());
    // Made after the counter starts, so reads by the constructor would be counted too, not only
    // those of start().
    LibraryWindowModel later(d);
    later.start();
    waitIdle(later);
    EXPECT_EQ(shownOrder(later), shownOrder(own));
    EXPECT_EQ(statements.count(), 0);

    // An action in one window changes the rows every subscriber sees.
    QSignalSpy sourceChanged(&source, &LibraryRowsSource::rowsChanged);
    ASSERT_TRUE(later.toggleFavorite(store.deploy));
    EXPECT_EQ(sourceChanged.count(), 1);
    // The position is valid only for the rows as they are now, so it is asked for after the write.
    // The optional is opened unchecked because deploy is known to be listed.
    const qsizetype at = *shared.positionOf(store.deploy);
    EXPECT_TRUE(shared.records()[at].isFavorite);
    // The count in the other window includes groceries, a favourite from the beginning, and
    // deploy, made one through the later window.
    EXPECT_EQ(shared.favoritesCount(), 2);
}

TEST_F(LibraryWindowModelTest, AHiddenWindowComputesNothingFromChangedRowsUntilShown)
{
    LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
    const LibraryWindowModel::Dependencies d = onSharedRows(store, source);
    LibraryWindowModel hidden(d);
    LibraryWindowModel shown(d);
    shown.start();
    waitIdle(shown);
    // Both windows are brought to the same rows and then to the same selection before one is
    // hidden, so the differences below come from hiding alone.
    hidden.start();
    waitIdle(hidden);
    hidden.setSelection(LibrarySelection::favorites());
    shown.setSelection(LibrarySelection::favorites());
    ASSERT_EQ(shownIds(hidden), QSet<QUuid>{store.groceries});

    hidden.setShown(false);
    QSignalSpy changed(&hidden, &LibraryWindowModel::changed);
    // Written through the other window, and by a write of its own; a
    // prompt deleted leaves fewer rows than the old list had.
    ASSERT_TRUE(shown.toggleFavorite(store.deploy));
    ASSERT_TRUE(hidden.toggleFavorite(store.dashboard));
    ASSERT_TRUE(shown.deletePrompts({store.groceries}));
    const QSet<QUuid> now{store.deploy, store.dashboard};
    EXPECT_EQ(shownIds(shown), now);
    // Neither the other window's writes nor the hidden window's own lead to a signal. The old list
    // is emptied and not kept, because it holds positions, and after a delete these could name
    // another prompt or lie past the end.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(hidden.displayed().isEmpty()); // no list made for the new rows

    // Showing the window makes up for all three writes inside the call. The favourites began with
    // groceries, gained deploy and dashboard and lost groceries, which leaves two.
    hidden.setShown(true);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(shownIds(hidden), now);
    EXPECT_EQ(hidden.favoritesCount(), 2);
}

TEST_F(LibraryWindowModelTest, ABackgroundReadOvertakenByAWriteOrALanguageChangeIsReadAgain)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // A tag with an English and a Russian name makes the language of a read visible in the rows,
    // so the second case can tell which language was used.
    ASSERT_TRUE(store.context().replaceTags(
        store.groceries, {TagEntity(QUuid::createUuid(), "travel", {{"en", "travel"}, {"ru", "путешествия"}}, when, {})}));
    // The language stays changed in the store's defaults, so that case comes last and the first
    // still reads in the language the test began with.
    const struct {
        const char* meanwhile;
        std::function<void()> change;
        std::function<void(const LibraryWindowModel&)> check;
    } table[] = {
        {"a write",
         [&] { store.add({"Added meanwhile"}); },
         [](const LibraryWindowModel& m) {
             EXPECT_TRUE(std::any_of(m.records().cbegin(), m.records().cend(),
                                     [](const LibraryRecord& r) { return r.title == "Added meanwhile"; }));
         }},
        {"a language change",
         [&] { store.defaults->setValue(QStringLiteral("appLanguage"), QStringLiteral("ru")); },
         [&](const LibraryWindowModel& m) {
             EXPECT_EQ(m.records()[*m.positionOf(store.groceries)].tags, QStringList{"путешествия"});
         }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.meanwhile);
        HeldLoader held;
        LibraryWindowModel model(store.dependencies(), LibraryWindowModel::FirstRead::inBackground);
        model.setLoader(held.loader());
        model.start();
        ASSERT_TRUE(held.read.tryAcquire(1, 10000));
        row.change(); // after the read, before its rows are handed over
        EXPECT_TRUE(model.isLoading());
        held.release.release();
        waitIdle(model);
        // One call is the held read, whose rows were out of date when it was let go, and the other
        // is the read after the change. A single call would mean that the stale rows had been
        // accepted.
        EXPECT_EQ(held.calls, 2);
        row.check(model);
        // As a read made now on the main thread.
        LibraryWindowModel now(store.dependencies());
        EXPECT_EQ(model.records(), now.records());
    }
}

TEST_F(LibraryWindowModelTest, ABackgroundReadThatNeverCatchesUpIsShownAndReadAgainOffTheMainThread)
{
    std::atomic<int> calls = 0;
    std::atomic<bool> behind = true;
    LibraryWindowModel model(store.dependencies(), LibraryWindowModel::FirstRead::inBackground);
    const QString mark = QStringLiteral(" (read behind)");
    model.setLoader([&](const QString& path, const QString& language) {
        ++calls;
        std::optional<LibraryRowsRead> read = LibraryRowsLoader::load(path, language);
        // While the flag is set, each read claims to be one write behind and marks its titles. The
        // mark tells rows from this loader apart from rows read in any other way.
        if (read && behind) {
            read->serial -= 1; // always one write behind, as while other connections keep writing
            for (LibraryRecord& row : read->rows)
                row.title += mark;
        }
        return read;
    });
    model.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10000));
    // After at least this many attempts the model takes the rows it has, though they are behind.
    // Otherwise a library that others keep writing to would leave the window loading for good.
    EXPECT_GE(calls, LibraryWindowModel::kBackgroundAttempts);
    // The newest background read is shown: no whole read on this thread.
    ASSERT_FALSE(model.records().isEmpty());
    for (const LibraryRecord& row : model.records())
        EXPECT_TRUE(row.title.endsWith(mark)) << row.title.toStdString();

    // Once a read catches up, the rows are those of the store.
    behind = false;
    LibraryWindowModel now(store.dependencies());
    // The test makes no further write or call here. The model goes on reading by itself until a
    // read matches the store, and the marked titles then give way to the real ones.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.records() == now.records(); }, 10000));
    waitIdle(model);
    EXPECT_EQ(shownOrder(model), shownOrder(now));
}

TEST_F(LibraryWindowModelTest, AfterTheLibraryWasReplacedTheFirstReadIsShownThoughOthersWroteDuringIt)
{
    for (const bool replaced : {false, true}) {
        LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
        LibraryWindowModel model(onSharedRows(store, source), LibraryWindowModel::FirstRead::inBackground);
        model.start();
        waitIdle(model);
        std::atomic<int> reads = 0;
        const QString mark = QStringLiteral(" (read behind)");
        // Set after the first rows are in, so only reads that follow the write below are marked
        // and counted.
        source.rows().setLoader([&](const QString& path, const QString& language) {
            ++reads;
            std::optional<LibraryRowsRead> read = LibraryRowsLoader::load(path, language);
            if (read) {
                read->serial -= 1; // another connection wrote during it
                for (LibraryRecord& row : read->rows)
                    row.title += mark;
            }
            return read;
        });
        // A write on this connection the rows have not seen, announced.
        ASSERT_TRUE(store.context().database().exec("UPDATE prompt_item SET title = title || '!'"));
        // Has to be asked for before the write is announced, since the announcement is what starts
        // the next read. The update above went straight to the connection, past the rows, so until
        // then they know nothing of it.
        if (replaced)
            source.rows().showNextRead();
        store.container->announceWrite();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.records().first().title.endsWith(mark); }, 10000));
        // Without showNextRead() the rows try the full number of times before they accept a read
        // that is behind. With it, the first read is taken although its serial says that it is
        // behind.
        EXPECT_EQ(reads, replaced ? 1 : LibraryStoreRows::kBackgroundAttempts) << replaced;
        // The exclamation mark comes from the update and the mark from the loader. Both together
        // show that the accepted rows were read after the write, even though they count as behind.
        EXPECT_TRUE(model.records().first().title.endsWith(QStringLiteral("!") + mark)) << replaced;
        // With the plain loader the next read catches up, so the rows settle before this round's
        // source goes and the next round begins.
        source.rows().setLoader(LibraryRowsLoader::load);
        waitIdle(model);
    }
}

namespace {

// What a model shows, to compare with a model that read the whole store.
void expectShowsAsAWholeRead(LibraryWindowModel& model, LibraryStore& store)
{
    // The default first read is over when the constructor returns, so this model needs neither
    // start() nor a wait. The search text and sort already match through the shared toolbar; only
    // the selection has to be carried over.
    LibraryWindowModel whole(store.dependencies());
    whole.setSelection(model.selection());
    expectSameAsWhole(model, whole);
}

} // namespace

TEST_F(LibraryWindowModelTest, ACardActionReadsOnlyItsPromptsAndShowsWhatAWholeReadShows)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // One tag with translated names and one without any, so the comparison with a whole read also
    // covers how tag names are chosen for the rows an action reads again.
    ASSERT_TRUE(store.context().replaceTags(
        store.groceries, {TagEntity(QUuid::createUuid(), "travel", {{"en", "travel"}, {"de", "Reisen"}}, when, {}),
                          TagEntity(QUuid::createUuid(), "home", {}, when, {})}));
    using Model = LibraryWindowModel;
    // The actions run on one store, one after the other, and each starts from what the earlier
    // ones left. Deploy is made a favourite, for example, before it is deleted, so a new row has
    // to suit the state at its place.
    const struct {
        const char* action;
        std::function<bool(Model&)> run;
    } table[] = {
        {"copy", [&](Model& m) { return m.copy(store.deploy); }},
        {"favourite", [&](Model& m) { return m.toggleFavorite(store.deploy); }},
        {"unfavourite", [&](Model& m) { return m.toggleFavorite(store.groceries); }},
        {"archive", [&](Model& m) { return m.toggleArchive(store.dashboard); }},
        {"unarchive", [&](Model& m) { return m.toggleArchive(store.draft); }},
        {"rate", [&](Model& m) { return m.setRating(store.groceries, 4); }},
        {"delete", [&](Model& m) { return m.deletePrompts({store.deploy, store.oldShot}); }},
        {"delete picked screenshots",
         [&](Model& m) {
             // The selection has to come first, because a change of selection clears the picks.
             m.setSelection(LibrarySelection::captureType(PromptCaptureType::screenshot));
             m.setSelectedScreenshotIDs({store.sunset});
             return m.deleteSelectedScreenshots();
         }},
    };
    std::atomic<int> wholeReads = 0;
    for (const auto& row : table) {
        SCOPED_TRACE(row.action);
        // This model has read the store in its constructor, before the counting loader is set.
        // That is why the total at the end has to be 0 and not one read for each action.
        Model model(store.dependencies());
        model.setLoader([&wholeReads](const QString& path, const QString& language) {
            ++wholeReads;
            return LibraryRowsLoader::load(path, language);
        });
        model.start();
        waitIdle(model);
        ASSERT_TRUE(row.run(model));
        // The action has already been followed when it returns, and no background read is under
        // way that might hide a mistake by replacing the rows later.
        EXPECT_FALSE(model.isRefreshing());
        // The tag records a delete leaves behind go one turn later, also
        // without a whole read.
        waitIdle(model);
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.context().fetchOrphanTags()->isEmpty(); }, 5000));
        EXPECT_FALSE(model.isRefreshing());
        expectShowsAsAWholeRead(model, store);
        // The file texts still find what they found.
        model.setSelection(LibrarySelection::all());
        // This word finds groceries through its file text. Finding it after each action shows that
        // following a few prompts did not lose the texts of the others.
        store.toolbar.setSearchText(QStringLiteral("milk"));
        EXPECT_EQ(shownIds(model), QSet<QUuid>{store.groceries});
        store.toolbar.setSearchText(QString());
    }
    EXPECT_EQ(wholeReads, 0);
}

TEST_F(LibraryWindowModelTest, AnyOtherWriteIsReadInTheBackgroundWhileTheRowsStay)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    using Model = LibraryWindowModel;
    const struct {
        const char* write;
        std::function<void(Model&)> run;
    } table[] = {
        {"tags saved elsewhere",
         [&](Model&) {
             ASSERT_TRUE(store.context().replaceTags(
                 store.deploy, {TagEntity(QUuid::createUuid(), "travel", {{"en", "travel"}}, when, {})}));
         }},
        {"a capture", [&](Model&) { store.add({"Captured meanwhile", PromptCaptureType::text, "code"}); }},
        {"a language change",
         [&](Model&) { store.defaults->setValue(QStringLiteral("appLanguage"), QStringLiteral("de")); }},
        {"an action after a write another connection has not announced yet",
         [&](Model& m) {
             // The other connection changes a title without announcing it. The action that follows
             // must notice that the rows lack a write: taking in only its own prompt would leave
             // the old title on show, so a whole read is needed.
             QString error;
             std::unique_ptr<Database> db = AppModelContainer::openConnection(store.container->path(), &error);
             ASSERT_TRUE(db && db->exec("UPDATE prompt_item SET title = 'Renamed elsewhere' WHERE rowid = 2", &error))
                 << error.toStdString();
             ASSERT_TRUE(m.toggleFavorite(store.dashboard));
         }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.write);
        // The model makes its first read in the constructor, before this loader is set. The first
        // call, the one that is held, is therefore the refresh itself, and the count ends at 1.
        HeldLoader held;
        Model model(store.dependencies());
        model.setLoader(held.loader());
        model.start();
        waitIdle(model);
        const QList<LibraryRecord> before = model.records();
        row.run(model);
        ASSERT_TRUE(held.read.tryAcquire(1, 10000));
        // Refreshing means that newer rows are on their way while the old ones can still be used;
        // loading means that there are none to show yet. A window must not go blank for a write
        // made elsewhere.
        EXPECT_TRUE(model.isRefreshing());
        EXPECT_FALSE(model.isLoading());
        // The rows stay exactly as they were, even in the last case: the favourite set by the
        // model's own action shows only with the rows of the whole read.
        EXPECT_EQ(model.records(), before);
        held.release.release();
        waitIdle(model);
        EXPECT_FALSE(model.isRefreshing());
        EXPECT_EQ(held.calls, 1);
        expectShowsAsAWholeRead(model, store);
    }
}

TEST_F(LibraryWindowModelTest, ANewPromptJoinsTheRowsInPlaceAndIsFoundByItsFileText)
{
    using T = PromptCaptureType;
    const struct {
        const char* what;
        T type;
        QString category;
        bool favorite;
        QString text;
        QString word; // only in the file text
    } table[] = {
        {"text in a known category", T::text, "code", false, "zebra crossing at noon", "zebra"},
        {"favourite in a new category", T::text, "travel", true, "passport and tickets", "passport"},
        {"text with a picture", T::textWithScreenshot, "design", false, "a misplaced xylophone", "xylophone"},
    };
    LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
    const LibraryWindowModel::Dependencies d = onSharedRows(store, source);
    LibraryWindowModel model(d);
    std::atomic<int> wholeReads = 0;
    startCountingWholeReads(model, wholeReads);
    // Rows of a shared source are read only after start(), so here the first read does go through
    // the counting loader. The total has to be the same 1 at the end.
    ASSERT_EQ(wholeReads, 1);
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("New prompt");
        p.category = row.category;
        p.sourceApp = QStringLiteral("Terminal");
        p.captureTypeRaw = rawValue(row.type);
        p.isFavorite = row.favorite;
        p.clickCount = 1;
        p.createdAt = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
        // The files are written before the record, because the record carries their paths. The row
        // that joins is read from the record and has to find the paths there.
        p.textFilePath = store.files->saveText(row.text, p.id);
        if (row.type != T::text) {
            QImage image(64, 40, QImage::Format_RGB32);
            image.fill(Qt::gray);
            p.imageFilePath = store.files->saveImage(image, p.id);
        }
        // As a capture stores its prompt.
        ASSERT_TRUE(source.rows().write({p.id}, [&] { return store.context().insertPrompt(p); }));
        // The write has already put the prompt among the rows when it returns. Only its file text
        // comes later, which is why the search further down has to wait.
        EXPECT_FALSE(model.isRefreshing());
        ASSERT_TRUE(model.positionOf(p.id));
        expectShowsAsAWholeRead(model, store);
        // Its file text is read off the main thread; then the search finds it.
        waitIdle(model);
        store.toolbar.setSearchText(row.word);
        EXPECT_EQ(shownIds(model), QSet<QUuid>{p.id});
        // Adding the text of a new prompt must leave the earlier texts in the index, so an old
        // prompt has to be found as before.
        store.toolbar.setSearchText(QStringLiteral("milk"));
        EXPECT_EQ(shownIds(model), QSet<QUuid>{store.groceries});
        store.toolbar.setSearchText(QString());
    }
    EXPECT_EQ(wholeReads, 1);
}

TEST_F(LibraryWindowModelTest, AnEditorSaveOrADeleteOfOnePromptReadsItAloneAndItsNewTextIsFound)
{
    LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
    const LibraryWindowModel::Dependencies d = onSharedRows(store, source);
    LibraryWindowModel model(d);
    std::atomic<int> wholeReads = 0;
    startCountingWholeReads(model, wholeReads);
    ASSERT_EQ(wholeReads, 1);
    // The id tells the rows which prompt to read again once the work has run. The editor's save
    // and the delete below both go through this, so neither needs a whole read.
    const auto commit = [&](const QUuid& id, const std::function<bool()>& work) {
        return LibraryRowsSource::writePrompts(&source, store.context(), {id}, work, true);
    };

    // The text of an edited prompt is replaced, as the editor saves it.
    PromptEditorSave::Services services;
    services.createTagEntity = [](const QString& name) {
        return TagEntity(QUuid::createUuid(), name, {}, QDateTime::currentDateTimeUtc(), {});
    };
    services.commit = commit;
    PromptSaveRequest request;
    request.promptId = store.deploy;
    request.isEditing = true;
    // The new draft shares no word with the old command, so a search for kubectl shows whether the
    // old text has left the index.
    request.draft = QStringLiteral("helm rollback of the cluster");
    ASSERT_TRUE(PromptEditorSave(store.context(), *store.files, services).save(request).saved);
    EXPECT_FALSE(model.isRefreshing());
    waitIdle(model);

    // Deleted as the quick look deletes: records in the rows' transaction, files after.
    const std::optional<QString> groceryFile = store.context().fetchPrompt(store.groceries)->textFilePath;
    // The path was taken from the record while the record still existed; after the delete there is
    // nothing left to ask.
    ASSERT_TRUE(groceryFile && QFile::exists(*groceryFile));
    QString error;
    // The last argument wraps the deletion of the record, so it happens inside a write of the rows
    // and the model follows it. The files are removed only once that has succeeded.
    ASSERT_TRUE(PromptActionService::deletePrompts(
        store.context(), *store.files, {store.groceries}, &error,
        [&](const std::function<bool()>& work) { return commit(store.groceries, work); }))
        << error.toStdString();
    EXPECT_FALSE(QFile::exists(*groceryFile));
    EXPECT_FALSE(model.positionOf(store.groceries));
    waitIdle(model);

    const struct {
        QString search;
        QSet<QUuid> expected;
    } table[] = {
        {QStringLiteral("rollback"), {store.deploy}}, // the new text
        {QStringLiteral("kubectl"), {}}, // the old one
        {QStringLiteral("milk"), {}}, // a deleted prompt's
    };
    for (const auto& row : table) {
        store.toolbar.setSearchText(row.search);
        EXPECT_EQ(shownIds(model), row.expected) << row.search.toStdString();
    }
    store.toolbar.setSearchText(QString());
    expectShowsAsAWholeRead(model, store);
    EXPECT_EQ(wholeReads, 1);
}

TEST_F(LibraryWindowModelTest, RowsAWorkerStillHoldsAreCopiedOffThisThreadBeforeTheyChange)
{
    LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
    LibraryStoreRows& rows = source.rows();
    // Asks for the rows directly, as there is no window here whose start() would do so.
    source.request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.hasRows() && !rows.isLoading(); }, 10000));
    ASSERT_GT(rows.records().size(), 2);
    // With a limit of 1 even these six rows count as a large library, so a copy that is needed is
    // made on a worker and not on this thread.
    rows.setCopyOffThreadRows(1);
    QList<QUuid> announced;
    QObject::connect(&rows, &LibraryStoreRows::rowsChanged, &source,
                     [&](const LibraryStoreRows::Change& c) { announced += c.changed; });
    const auto favourite = [&](const QUuid& id) {
        return rows.write({id}, [&] {
            std::optional<PromptItem> p = store.context().fetchPrompt(id);
            p->isFavorite = !p->isFavorite;
            return store.context().updatePrompt(*p);
        });
    };
    // Gives a copy of the row, so a later change to the list does not reach it. The end of the
    // list is not checked, so the id has to be present.
    const auto row = [&](const QList<LibraryRecord>& list, const QUuid& id) {
        return *std::find_if(list.cbegin(), list.cend(), [&](const LibraryRecord& r) { return r.id == id; });
    };

    // What an index build on a worker holds.
    const QList<LibraryRecord> held = rows.records();
    // The held list shares its data with the rows. A QList that is changed while shared first
    // copies all its elements on the thread that changes it, and that is the copy which has to
    // move to a worker.
    const bool wasFavourite = row(held, store.deploy).isFavorite;
    ASSERT_TRUE(favourite(store.deploy));
    ASSERT_TRUE(favourite(store.dashboard)); // waits behind the first
    // Nothing was copied here: the rows are still the held ones.
    EXPECT_EQ(rows.records().constData(), held.constData());
    // The write is in the store already, but the rows do not show it and nobody has been told.
    // Rows and announcement have to change together, or a listener would look up a change that is
    // not there.
    EXPECT_TRUE(rows.isRefreshing());
    EXPECT_TRUE(announced.isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isRefreshing(); }, 10000));
    EXPECT_NE(rows.records().constData(), held.constData());
    // Each write is announced by itself, in the order in which they were made, although the second
    // was asked for while the first still waited.
    EXPECT_EQ(announced, (QList<QUuid>{store.deploy, store.dashboard}));
    EXPECT_EQ(row(rows.records(), store.deploy).isFavorite, !wasFavourite);
    EXPECT_EQ(row(held, store.deploy).isFavorite, wasFavourite); // the worker's view stays
    // The same rows a whole read gives.
    LibraryRowsSource fresh(store.context(), store.container.get(), *store.defaults);
    fresh.rows().readNow();
    EXPECT_TRUE(rows.records() == fresh.records());

    // Not shared any more: a change is made here at once.
    ASSERT_TRUE(favourite(store.deploy));
    // The held list still exists, but it has kept the old data and the rows now have their own.
    // The change needs no copy and is done inside the call; this second flip brings the first
    // value back.
    EXPECT_FALSE(rows.isRefreshing());
    EXPECT_EQ(row(rows.records(), store.deploy).isFavorite, wasFavourite);
}

TEST_F(LibraryWindowModelTest, NewPromptsJoinTheRowsInPlaceWithoutMovingThemHere)
{
    LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
    LibraryStoreRows& rows = source.rows();
    source.request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.hasRows() && !rows.isLoading(); }, 10000));
    rows.setCopyOffThreadRows(1); // as a large library does
    const auto capture = [&](int k) {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("Captured %1").arg(k);
        p.category = k % 2 ? QStringLiteral("code") : QStringLiteral("travel");
        p.sourceApp = QStringLiteral("Terminal");
        p.captureTypeRaw = rawValue(PromptCaptureType::text);
        p.clickCount = 1;
        // Multiples of three go back in time and the others forward: k = 1, 2, 3, 4 gives +60,
        // +120, -180 and +240 seconds. New prompts thus land on both sides of earlier ones and not
        // just at one end.
        p.createdAt = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC).addSecs(k * (k % 3 ? 60 : -60));
        p.textFilePath = store.files->saveText(QStringLiteral("captured text %1").arg(k), p.id);
        return rows.write({p.id}, [&] { return store.context().insertPrompt(p); });
    };

    // A worker holds the rows for the first one: a copy is made off this thread.
    std::optional<QList<LibraryRecord>> held = rows.records();
    int copies = 0;
    int inPlace = 0;
    // Enough prompts to use up the room a copy is made with.
    const qsizetype count = LibraryRecord::capacityFor(rows.records().size()) - rows.records().size() + 8;
    // The number of rounds is the spare room for the present size plus eight more. The room of a
    // copy is meant to run out on the way, so that both ways of joining are seen.
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE(k);
        const LibraryRecord* data = rows.records().constData();
        const qsizetype size = rows.records().size();
        // Joining in place needs two things: nobody else holds the rows, and the list has a free
        // slot. If either is missing, inserting here would make QList move every row on this
        // thread.
        const bool hadRoom = !held && size < rows.records().capacity();
        ASSERT_TRUE(capture(k));
        // Never moved here: in place at once when they fit, else once a copy is in.
        EXPECT_EQ(rows.records().constData(), data);
        EXPECT_EQ(rows.isRefreshing(), !hadRoom);
        if (hadRoom) {
            ++inPlace;
        } else {
            ++copies;
            // Until the copy is in, the rows keep their old size, and the new prompt is in the
            // store alone.
            EXPECT_EQ(rows.records().size(), size);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isRefreshing(); }, 10000));
            // The copy is made with room to spare, so the prompts that follow can join in place
            // and do not each need a copy.
            EXPECT_GE(rows.records().capacity(), LibraryRecord::capacityFor(size + 1));
            // Only the first round has a holder. From here on a copy is needed just when the room
            // is used up.
            held.reset();
        }
        ASSERT_EQ(rows.records().size(), size + 1);
    }
    // One copy is due to the holder in the first round and at least one more to a full list. The
    // check after it makes sure that some prompts joined in place between copies.
    EXPECT_GE(copies, 2);
    EXPECT_GT(inPlace, 0);
    // The same rows a whole read gives, in the same order.
    expectRowsOfAWholeRead(store, rows);
}


TEST_F(LibraryWindowModelTest, ChangesWaitingForACopyWaitAgainWhenTheFirstHandsTheRowsToAWorker)
{
    LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
    LibraryStoreRows& rows = source.rows();
    source.request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.hasRows() && !rows.isLoading(); }, 10000));
    rows.setCopyOffThreadRows(1); // as a large library does
    // Each change is announced; the first one's announcement hands the rows
    // to a worker again, as an index build that follows a new prompt does.
    std::optional<QList<LibraryRecord>> heldByBuild;
    QList<bool> sameTurnAsTheFirst;
    bool turnEnded = false;
    QObject::connect(&rows, &LibraryStoreRows::rowsChanged, &source, [&](const LibraryStoreRows::Change&) {
        if (!heldByBuild) {
            heldByBuild = rows.records();
            // A timer of zero fires only when the event loop comes round again. The flag therefore
            // stays false for everything announced in the same turn as the first change.
            QTimer::singleShot(0, &source, [&] { turnEnded = true; });
        }
        sameTurnAsTheFirst.append(!turnEnded);
    });
    const auto favourite = [&](const QUuid& id) {
        return rows.write({id}, [&] {
            std::optional<PromptItem> p = store.context().fetchPrompt(id);
            p->isFavorite = !p->isFavorite;
            return store.context().updatePrompt(*p);
        });
    };

    std::optional<QList<LibraryRecord>> heldBefore = rows.records(); // a worker holds them first
    ASSERT_TRUE(favourite(store.deploy));
    ASSERT_TRUE(favourite(store.dashboard)); // waits behind the first
    // This hold was needed only to make both writes wait. Once it is gone, the list taken by the
    // first announcement is what the second change has to respect.
    heldBefore.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isRefreshing(); }, 10000));
    // The second change was not made on the rows the worker got (that would
    // copy them all here): it waited for a copy of its own.
    EXPECT_EQ(sameTurnAsTheFirst, (QList<bool>{true, false}));
    ASSERT_TRUE(heldByBuild);
    // The build still has the rows as they were after the first change, while the current ones
    // live elsewhere. Equal addresses would mean that the second change had been written into data
    // a worker was reading.
    EXPECT_NE(heldByBuild->constData(), rows.records().constData());
    LibraryRowsSource fresh(store.context(), store.container.get(), *store.defaults);
    fresh.rows().readNow();
    EXPECT_TRUE(rows.records() == fresh.records());
}

TEST_F(LibraryWindowModelTest, RowsALargeDeleteRemovesAreTakenOutOnAWorkerInTurn)
{
    // What happens between handing over the edit and its rows coming back. Each value puts
    // something different in the way: a holder, a later write, or a whole read that overtakes the
    // edit.
    enum class Meanwhile { nothing, workerHoldsRows, favouriteWritten, wholeRead };
    const struct {
        const char* what;
        SidebarOperations::Field field;
        QString name;
        Meanwhile meanwhile;
    } cases[] = {
        {"a source", SidebarOperations::Field::source, "Importer", Meanwhile::nothing},
        {"a category while a worker holds the rows", SidebarOperations::Field::category, "code",
         Meanwhile::workerHoldsRows},
        {"a source, then a favourite written before the rows are in", SidebarOperations::Field::source, "Importer",
         Meanwhile::favouriteWritten},
        {"a category, then a whole read before the rows are in", SidebarOperations::Field::category, "import",
         Meanwhile::wholeRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Prompts of their own source and category for each case.
        for (int k = 0; k < 6; ++k)
            store.add({QStringLiteral("Imported %1").arg(k), PromptCaptureType::text, "import", "Importer", {"bulk"},
                       QStringLiteral("imported text %1").arg(k), k % 2 == 0, k == 3, 10 + k});
        LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
        LibraryStoreRows& rows = source.rows();
        source.request();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rows.hasRows() && !rows.isLoading(); }, 10000));
        rows.setCopyOffThreadRows(1); // as a large library does
        QList<LibraryStoreRows::Change> announced;
        QObject::connect(&rows, &LibraryStoreRows::rowsChanged, &source,
                         [&](const LibraryStoreRows::Change& change) { announced.append(change); });
        int followed = 0;
        // Starts at -1, a value no list size can have, so a callback that never ran is told apart
        // from one that ran before any announcement.
        qsizetype changesWhenFollowed = -1;
        const QList<LibraryRecord> rowsBefore = rows.records();
        std::optional<QList<LibraryRecord>> held;
        if (c.meanwhile == Meanwhile::workerHoldsRows)
            held = rows.records();

        // The job writes to the store over a connection of its own and returns an edit that names
        // the removed prompts. The delete is therefore done before the rows hear of it, and
        // applyEdit() only has to follow.
        const std::shared_ptr<SidebarWriteJob::Result> result = SidebarWriteJob::run(
            store.container->path(), nullptr, *store.files, SidebarWriteJob::deleteField(c.field, c.name));
        ASSERT_TRUE(result->write.ok);
        ASSERT_FALSE(result->edit.removed.isEmpty());
        ASSERT_TRUE(rows.applyEdit(result->edit, [&] {
            ++followed;
            changesWhenFollowed = announced.size();
        }));
        // Nothing changed here yet: the rows are made on a worker.
        EXPECT_TRUE(rows.isRefreshing());
        // The removed prompts are still listed here although they are gone from the store. Rows,
        // announcement and callback all wait for the worker.
        EXPECT_EQ(rows.records(), rowsBefore);
        EXPECT_EQ(followed, 0);
        const QUuid favourite = store.groceries;
        bool wasFavourite = false;
        if (c.meanwhile == Meanwhile::favouriteWritten) {
            wasFavourite = store.context().fetchPrompt(favourite)->isFavorite;
            ASSERT_TRUE(rows.write({favourite}, [&] {
                std::optional<PromptItem> p = store.context().fetchPrompt(favourite);
                p->isFavorite = !p->isFavorite;
                return store.context().updatePrompt(*p);
            }));
            EXPECT_TRUE(announced.isEmpty()); // waits behind the removal
        }
        if (c.meanwhile == Meanwhile::wholeRead) {
            // This read already reflects the delete, so the waiting callback runs inside the call.
            // The rows the worker is still making are out of date from now on and have to be
            // dropped.
            rows.readNow();
            EXPECT_EQ(followed, 1); // the whole read shows the delete
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isRefreshing(); }, 10000));
        // Waits for the workers and then lets their results in, so that a second callback or a
        // late announcement would show in the checks below.
        test::waitForBackgroundWork();
        QCoreApplication::processEvents();

        EXPECT_EQ(followed, 1);
        expectRowsOfAWholeRead(store, rows);
        for (const QUuid& id : result->edit.removed)
            EXPECT_FALSE(rows.positionOf(id));
        if (held) {
            EXPECT_EQ(*held, rowsBefore); // the worker's view stays
        }
        if (c.meanwhile == Meanwhile::wholeRead) {
            // A single announcement, that of the whole read. A second one would mean that the
            // worker's removal had been applied on top of rows which already lacked those prompts.
            ASSERT_EQ(announced.size(), 1);
            EXPECT_TRUE(announced[0].wholeRead);
            continue;
        }
        // The removal as a change in place: the rows that went as they were,
        // and their old positions, ascending; the favourite after it.
        ASSERT_EQ(announced.size(), c.meanwhile == Meanwhile::favouriteWritten ? 2 : 1);
        // The callback ran when exactly one change had been announced: after the removal, so that
        // listeners were up to date, and before the favourite that waited behind it.
        EXPECT_EQ(changesWhenFollowed, 1);
        const LibraryStoreRows::Change& removal = announced[0];
        EXPECT_FALSE(removal.wholeRead);
        EXPECT_TRUE(removal.changed.isEmpty());
        EXPECT_EQ(QSet<QUuid>(removal.removed.cbegin(), removal.removed.cend()),
                  QSet<QUuid>(result->edit.removed.cbegin(), result->edit.removed.cend()));
        ASSERT_EQ(removal.before.size(), removal.removed.size());
        ASSERT_EQ(removal.removedPositions.size(), removal.removed.size());
        EXPECT_TRUE(std::is_sorted(removal.removedPositions.cbegin(), removal.removedPositions.cend()));
        // The three lists of the removal run side by side: entry i of the ids and of the old rows
        // is the same prompt. The positions count in the rows before the removal, which is what a
        // listener needs to correct positions it has stored.
        for (qsizetype i = 0; i < removal.removed.size(); ++i) {
            EXPECT_EQ(removal.before[i].id, removal.removed[i]);
            const auto was = std::find_if(rowsBefore.cbegin(), rowsBefore.cend(),
                                          [&](const LibraryRecord& r) { return r.id == removal.removed[i]; });
            ASSERT_NE(was, rowsBefore.cend());
            EXPECT_EQ(removal.before[i], *was);
            EXPECT_TRUE(removal.removedPositions.contains(was - rowsBefore.cbegin()));
        }
        if (c.meanwhile == Meanwhile::favouriteWritten) {
            EXPECT_EQ(announced[1].changed, QList<QUuid>{favourite});
            EXPECT_EQ(rows.records()[*rows.positionOf(favourite)].isFavorite, !wasFavourite);
        }
    }
}

TEST_F(LibraryWindowModelTest, SidebarRenamesAndLargeDeletesFollowedInPlaceLeaveWhatAWholeReadShows)
{
    using Field = SidebarOperations::Field;
    using T = PromptCaptureType;
    const struct {
        const char* what;
        Field field;
        QString name;
        QString renamedTo; // empty: deleted
        LibrarySelection selection;
        bool favouriteMeanwhile = false;
        bool renameOnWorker = false; // as a rename of thousands of prompts is applied
    } cases[] = {
        {"a category of one prompt renamed", Field::category, "food", "meals", LibrarySelection::all()},
        {"a source renamed, texts shown", Field::source, "Terminal", "Shell", LibrarySelection::captureType(T::text)},
        {"a source of many deleted", Field::source, "Importer", {}, LibrarySelection::all()},
        {"a category of many deleted, a favourite written meanwhile", Field::category, "import", {},
         LibrarySelection::favorites(), true},
        {"a source of many renamed on a worker, texts shown", Field::source, "Importer", "Bulk",
         LibrarySelection::captureType(T::text), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Prompts of every type, of their own source and category, placed
        // among the others by their dates: more than a turn's worth of
        // texts to forget when they go.
        for (int k = 0; k < 45; ++k) {
            // Gives fifteen prompts of each type, so a renamed or deleted field touches rows that
            // the chosen selection shows and rows that it does not.
            const T type = k % 3 == 0 ? T::text : k % 3 == 1 ? T::textWithScreenshot : T::screenshot;
            store.add({QStringLiteral("Imported %1").arg(k), type, "import", "Importer", {"bulk"},
                       type == T::screenshot ? QString() : QStringLiteral("imported text %1").arg(k), k % 2 == 0,
                       false, k % 2 == 0 ? 0 : 100 + k});
        }
        LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
        std::atomic<int> wholeReads = 0;
        source.rows().setLoader([&wholeReads](const QString& path, const QString& language) {
            ++wholeReads;
            return LibraryRowsLoader::load(path, language);
        });
        source.rows().setCopyOffThreadRows(1); // as a large library does
        if (c.renameOnWorker)
            source.rows().setEditOffThreadRows(1);
        LibraryWindowModel model(onSharedRows(store, source));
        model.start();
        waitIdle(model);
        model.setSelection(c.selection);
        waitIdle(model);
        // The whole reads so far are noted once the model is idle. The same number at the end
        // shows that the edit was followed without another one.
        const int readsBefore = wholeReads.load();
        // The keys by position are taken before the change, and follow it.
        ASSERT_EQ(model.rowKeys().ids().size(), model.records().size());

        const std::shared_ptr<SidebarWriteJob::Result> result =
            SidebarWriteJob::run(store.container->path(), nullptr, *store.files,
                                 c.renamedTo.isEmpty() ? SidebarWriteJob::deleteField(c.field, c.name)
                                                       : SidebarWriteJob::renameField(c.field, c.name, c.renamedTo));
        ASSERT_TRUE(result->write.ok);
        const QList<QUuid>& removed = result->edit.removed;
        // Each case adds 45 prompts, and the two renames at the start delete none. The third case
        // thus has 135 prompts of this source to remove, more than one turn takes, while the
        // fourth has only the 45 of its own round.
        EXPECT_EQ(removed.size() > LibrarySearchIndexes::kRemovedPerTurn,
                  c.name == QLatin1String("Importer") && c.renamedTo.isEmpty());
        // At least one deleted prompt has its text in the index beforehand. Without that, the
        // check that the texts are forgotten could pass with nothing to forget.
        if (!removed.isEmpty()) {
            EXPECT_TRUE(std::any_of(removed.cbegin(), removed.cend(),
                                    [&](const QUuid& id) { return model.textIndex().contains(id); }));
        }
        bool followed = false;
        ASSERT_TRUE(model.applyRowsEdit(result->edit, std::nullopt, [&] { followed = true; }));
        if (c.renameOnWorker) { // the rows stay as they were until the worker's are in
            EXPECT_TRUE(model.isRefreshing());
            EXPECT_FALSE(followed);
        }
        // Written right after the edit was handed over. It has to end up on the rows without the
        // deleted prompts, whether or not those rows are in yet.
        if (c.favouriteMeanwhile) {
            ASSERT_TRUE(model.toggleFavorite(store.deploy));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return followed; }, 10000));
        waitIdle(model);
        EXPECT_EQ(wholeReads.load(), readsBefore); // followed in place
        expectShowsAsAWholeRead(model, store);
        // The texts of the prompts that went are forgotten, over turns.
        for (const QUuid& id : removed) {
            // The text and its revision have to go together; a revision left behind would stand
            // for a text the index no longer has.
            EXPECT_FALSE(model.textIndex().contains(id));
            EXPECT_FALSE(model.textRevisions().contains(id));
        }
        for (const LibraryRecord& row : model.records()) {
            // The other half of the check: imported prompts that are still listed keep their
            // texts. Prompts without a text file have nothing to index and are passed over.
            if (row.title.startsWith(QStringLiteral("Imported")) && row.textFilePath) {
                EXPECT_TRUE(model.textIndex().contains(row.id));
            }
        }
    }
}

TEST_F(LibraryWindowModelTest, AnotherWholeReadOfALargeLibraryKeepsTheListOnShowUntilItsListsAreMadeOffTheMainThread)
{
    using Model = LibraryWindowModel;
    const struct {
        const char* write;
        std::function<void(Database&)> run;
        bool samePrompts; // the rows read again are the same prompts in the same order
    } table[] = {
        {"a favourite elsewhere",
         [](Database& db) { ASSERT_TRUE(db.exec("UPDATE prompt_item SET is_favorite = 1 WHERE rowid = 1")); }, true},
        {"a favourite captured meanwhile",
         [&](Database&) {
             store.add({"Captured meanwhile", PromptCaptureType::text, "code", "Terminal", {}, "new", true, false, 7});
         },
         false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.write);
        LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
        Model model(onSharedRows(store, source));
        model.setSearchOffThreadRows(1);
        model.start();
        model.setSelection(LibrarySelection::favorites());
        waitIdle(model);
        // Ids and not positions, since the rows are read again below and a position could then
        // mean another prompt.
        const QList<QUuid> before = shownOrder(model);
        ASSERT_FALSE(before.isEmpty());

        // Right after the rows are in, before anything else runs here.
        struct Seen {
            bool loading = false;
            bool busy = false;
            QList<QUuid> shown;
        };
        std::optional<Seen> seen;
        // Connected after the model was made. It records what the model shows at the moment of the
        // announcement, before the event loop can bring in a list from a worker.
        QObject::connect(&source.rows(), &LibraryStoreRows::rowsChanged, &model, [&] {
            seen = Seen{model.isLoading(), model.isBusy(), shownOrder(model)};
        });
        {
            QString error;
            std::unique_ptr<Database> db = AppModelContainer::openConnection(store.container->path(), &error);
            ASSERT_TRUE(db) << error.toStdString();
            row.run(*db);
        }
        model.reload(); // as after a write another connection announces
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, 10000));
        EXPECT_FALSE(seen->loading);
        // A list consists of positions. If the same prompts come back in the same order, the old
        // positions still name the right prompts and can stay on show; if one was added, they may
        // point to others and cannot be kept.
        if (row.samePrompts) {
            // The list made before stays on show while the new one is made on a worker.
            EXPECT_TRUE(seen->busy);
            EXPECT_EQ(seen->shown, before);
        } else {
            // Positions into the rows before point elsewhere: made here, at once.
            EXPECT_NE(seen->shown, before);
        }
        waitIdle(model);
        // Both writes change the favourites, so a model that simply kept its old list would not
        // pass.
        EXPECT_NE(shownOrder(model), before);
        expectShowsAsAWholeRead(model, store);
        EXPECT_EQ(model.favoritesCount(), shownOrder(model).size());
    }
}

TEST_F(LibraryWindowModelTest, ListsStillBeingMadeOfRowsThatChangedWhileHiddenAreDropped)
{
    LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
    LibraryWindowModel model(onSharedRows(store, source));
    model.setSearchOffThreadRows(1);
    model.start();
    waitIdle(model);
    const QUuid archived = store.deploy;
    ASSERT_TRUE(model.positionOf(archived).has_value());

    // A whole read of the same prompts: its lists are made on a worker. Before
    // they come the window is hidden and a prompt is archived.
    bool changedWhilePreparing = false;
    QObject::connect(
        &source.rows(), &LibraryStoreRows::rowsChanged, &model,
        [&] {
            // The archive below announces a change of its own while this handler is still running.
            // The flag is set before that happens, so the steps are carried out only once.
            if (std::exchange(changedWhilePreparing, true))
                return;
            model.setShown(false);
            // The prompts were the same up to here, so the lists being made would have fitted.
            // This write makes them out of date, and the hidden window makes no new ones in their
            // place.
            ASSERT_TRUE(model.toggleArchive(archived));
        },
        Qt::SingleShotConnection);
    {
        QString error;
        std::unique_ptr<Database> db = AppModelContainer::openConnection(store.container->path(), &error);
        ASSERT_TRUE(db && db->exec("UPDATE prompt_item SET rating = 2 WHERE rowid = 2", &error)) << error.toStdString();
    }
    model.reload(); // as after a write another connection announces
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedWhilePreparing; }, 10000));
    waitIdle(model);
    // Not the list made of the rows before the archive.
    for (qsizetype i : model.displayed())
        ASSERT_LT(i, model.records().size());
    // Deploy was listed in the rows the worker started from, so its presence here would show that
    // the late lists had been taken in after all.
    EXPECT_FALSE(shownIds(model).contains(archived));

    // Showing the window makes the lists anew from the current rows, including the rating written
    // over the other connection and the archive made while hidden.
    model.setShown(true);
    waitIdle(model);
    EXPECT_FALSE(shownIds(model).contains(archived));
    expectShowsAsAWholeRead(model, store);
}
