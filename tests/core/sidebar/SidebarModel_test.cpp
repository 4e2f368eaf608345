/*
 * Drives the sidebar model over a real store and a library window model, covering section state,
 * searches, adding, renaming, deleting and counts. A rename or delete first returns whether it was
 * started; the write then runs on a worker, and operationFinished reports whether it was written.
 * Tests therefore wait for that signal before they look at rows, selection or files. Expected rows
 * mostly come from a second library model read afresh from the same store, so results applied in
 * place are compared with a whole read.
 */
#include "support/LibraryStore.h"

#include "core/librarywindow/LibraryLists.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/sidebar/SidebarModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

using Section = SidebarModel::Section;
using Searchable = SidebarModel::Searchable;
using Kind = SidebarModel::Kind;

struct Fixture {
    // The store is filled before the models are built, so they start with the known library's rows
    // already there. Passing false gives an empty library.
    explicit Fixture(bool filled = true)
    {
        if (filled)
            store.fillKnownLibrary();
        library = std::make_unique<LibraryWindowModel>(store.dependencies());
        sidebar = std::make_unique<SidebarModel>(*library, store.context(), *store.files, *store.defaults);
    }
    QStringList names(const QList<LibraryLists::Named>& list)
    {
        QStringList out;
        for (const auto& n : list)
            out << n.name;
        return out;
    }
    // Until the operation under way ended; whether it was written.
    bool finish()
    {
        // False has three causes: nothing was running, the wait of ten seconds ran out, or the
        // write failed. A caller that expects a failure needs a second sign to tell them apart.
        // Call this straight after starting the operation, before events are processed, or its end
        // may pass unseen.
        QSignalSpy finished(sidebar.get(), &SidebarModel::operationFinished);
        if (!sidebar->isBusy())
            return false;
        if (!finished.wait(10000) || finished.isEmpty())
            return false;
        return finished.constFirst().constFirst().toBool();
    }
    // Members are destroyed in reverse order: the sidebar first, then the library model it was
    // built on, then the store beneath both. Keep this order.
    LibraryStore store;
    std::unique_ptr<LibraryWindowModel> library;
    std::unique_ptr<SidebarModel> sidebar;
};

} // namespace

TEST(SidebarModel, AnEmptyLibraryShowsOnlyTheTypesSection)
{
    Fixture f(false);
    EXPECT_TRUE(f.sidebar->isSectionShown(Section::types));
    EXPECT_FALSE(f.sidebar->isSectionShown(Section::sources));
    EXPECT_FALSE(f.sidebar->isSectionShown(Section::categories));
    EXPECT_FALSE(f.sidebar->isSectionShown(Section::tags));
    // A search keeps its section, header and all, even with nothing to list.
    f.sidebar->startSearch(Searchable::sources);
    EXPECT_TRUE(f.sidebar->isSectionShown(Section::sources));
    EXPECT_TRUE(f.sidebar->listed(Searchable::sources).isEmpty());
    EXPECT_FALSE(f.sidebar->isSectionShown(Section::categories));
}

TEST(SidebarModel, SectionsRememberTheirStateAndASearchKeepsRowsOpen)
{
    Fixture f;
    for (Section s : {Section::types, Section::sources, Section::categories, Section::tags})
        EXPECT_TRUE(f.sidebar->isExpanded(s));
    f.sidebar->toggleExpanded(Section::types);
    // The fallback passed here is true, so reading false proves the collapsed state was really
    // written to the defaults.
    EXPECT_FALSE(f.store.defaults->boolean("sidebarTypesExpanded", true));
    EXPECT_FALSE(f.sidebar->areRowsShown(Section::types));

    f.sidebar->setExpanded(Section::sources, false);
    EXPECT_FALSE(f.sidebar->areRowsShown(Section::sources));
    // A search shows the rows without touching the stored state, which is why the section is
    // collapsed again as soon as the search ends.
    f.sidebar->startSearch(Searchable::sources);
    EXPECT_TRUE(f.sidebar->areRowsShown(Section::sources));
    f.sidebar->endSearch(Searchable::sources);
    EXPECT_FALSE(f.sidebar->areRowsShown(Section::sources));

    // A second sidebar over the same defaults (a relaunch) sees the same.
    SidebarModel again(*f.library, f.store.context(), *f.store.files, *f.store.defaults);
    EXPECT_FALSE(again.isExpanded(Section::types));
    EXPECT_FALSE(again.isExpanded(Section::sources));
    // This section was never toggled, so it still has its expanded default; the collapsed states
    // of the others did not spill over.
    EXPECT_TRUE(again.isExpanded(Section::categories));
}

TEST(SidebarModel, AddTrimsStoresOpensAndSelects)
{
    Fixture f;
    // Collapsed and filtered by a text that does not match the new name, so a successful add has
    // to undo both before its entry can be seen.
    f.sidebar->setExpanded(Section::categories, false);
    f.sidebar->startSearch(Searchable::categories);
    f.sidebar->setSearchText(Searchable::categories, "zz");
    // Nothing is left of " \t " after trimming, so the add is refused and the list of manual
    // entries stays empty.
    EXPECT_FALSE(f.sidebar->add(Searchable::categories, " \t "));
    EXPECT_TRUE(LibraryLists::manualCategories(*f.store.defaults).isEmpty());

    EXPECT_TRUE(f.sidebar->add(Searchable::categories, "  Ideas  "));
    EXPECT_EQ(LibraryLists::manualCategories(*f.store.defaults), QSet<QString>{"Ideas"});
    EXPECT_TRUE(f.sidebar->isExpanded(Section::categories));
    EXPECT_FALSE(f.sidebar->isSearchActive(Searchable::categories));
    EXPECT_TRUE(f.sidebar->searchText(Searchable::categories).isEmpty());
    EXPECT_EQ(f.library->selection(), LibrarySelection::category("Ideas"));

    // An existing name is selected and listed once; another case is another entry.
    EXPECT_TRUE(f.sidebar->add(Searchable::categories, "code"));
    EXPECT_TRUE(f.sidebar->add(Searchable::categories, "Code"));
    EXPECT_EQ(LibraryLists::manualCategories(*f.store.defaults), (QSet<QString>{"Ideas", "code", "Code"}));
    EXPECT_EQ(f.library->selection(), LibrarySelection::category("Code"));

    EXPECT_TRUE(f.sidebar->add(Searchable::sources, "\tEditor "));
    EXPECT_EQ(LibraryLists::manualSources(*f.store.defaults), QSet<QString>{"Editor"});
    EXPECT_EQ(f.library->selection(), LibrarySelection::source("Editor"));
}

TEST(SidebarModel, ReturnInTheSearchPicksTheFirstListedEntry)
{
    Fixture f;
    f.sidebar->startSearch(Searchable::categories);
    // The search text is still empty, so this is the first of the unfiltered list. The name is
    // kept because the failed pick further down must leave this selection in place.
    const QString first = f.sidebar->categories().first().name;
    EXPECT_TRUE(f.sidebar->pickFirst(Searchable::categories));
    EXPECT_EQ(f.library->selection(), LibrarySelection::category(first));
    EXPECT_FALSE(f.sidebar->isSearchActive(Searchable::categories));

    f.sidebar->startSearch(Searchable::sources);
    f.sidebar->setSearchText(Searchable::sources, "no such source");
    // With no match there is nothing to pick: the call returns false, the search stays open for
    // another try and the selection does not move.
    EXPECT_FALSE(f.sidebar->pickFirst(Searchable::sources));
    EXPECT_TRUE(f.sidebar->isSearchActive(Searchable::sources));
    EXPECT_EQ(f.library->selection(), LibrarySelection::category(first));

    // Matching ignores case and accepts part of a name: "not" finds "Notes".
    f.sidebar->setSearchText(Searchable::sources, "not");
    EXPECT_EQ(f.names(f.sidebar->listed(Searchable::sources)), QStringList{"Notes"});
    EXPECT_TRUE(f.sidebar->pickFirst(Searchable::sources));
    EXPECT_EQ(f.library->selection(), LibrarySelection::source("Notes"));
    EXPECT_FALSE(f.sidebar->isSearchActive(Searchable::sources));
}

TEST(SidebarModel, ChoosingARowEndsOnlyItsOwnSectionsSearch)
{
    Fixture f;
    f.sidebar->startSearch(Searchable::categories);
    f.sidebar->setSearchText(Searchable::categories, "co");
    f.sidebar->startSearch(Searchable::sources);
    // Choosing a tag ends neither of the two running searches; choosing a category then ends the
    // category search and leaves the one for sources.
    f.sidebar->selectTag("devops");
    EXPECT_TRUE(f.sidebar->isSearchActive(Searchable::categories));
    f.sidebar->selectCategory("code");
    EXPECT_FALSE(f.sidebar->isSearchActive(Searchable::categories));
    EXPECT_TRUE(f.sidebar->isSearchActive(Searchable::sources));
}

TEST(SidebarModel, PendingDeletesSurviveCancelAndAreReplacedByTheNextRequest)
{
    Fixture f;
    // The spy stands in for the confirmation dialog: a request merely records the name and emits
    // the signal, and nothing is deleted before confirmDelete.
    QSignalSpy asked(f.sidebar.get(), &SidebarModel::deleteRequested);
    f.sidebar->requestDelete(Kind::category, "design");
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(f.sidebar->pendingDelete(Kind::category), QStringLiteral("design"));
    // Cancel does nothing to it; the next request replaces it.
    f.sidebar->requestDelete(Kind::category, "code");
    EXPECT_EQ(f.sidebar->pendingDelete(Kind::category), QStringLiteral("code"));
    EXPECT_EQ(f.sidebar->pendingDeleteCount(Kind::category), 2); // the live text and the archived draft
    // The category about to go is selected, so the selection has to fall back to all once its
    // prompts are deleted.
    f.library->setSelection(LibrarySelection::category("code"));
    EXPECT_TRUE(f.sidebar->confirmDelete(Kind::category));
    // The pending name is cleared when the operation starts, not when it ends, so a second
    // confirmation cannot start the same delete again.
    EXPECT_FALSE(f.sidebar->pendingDelete(Kind::category));
    ASSERT_TRUE(f.finish());
    EXPECT_EQ(f.library->selection(), LibrarySelection::all());
    EXPECT_FALSE(f.store.context().fetchPrompt(f.store.deploy));
    EXPECT_FALSE(f.store.context().fetchPrompt(f.store.draft));
    EXPECT_TRUE(f.store.context().fetchPrompt(f.store.dashboard));
    // Nothing pending: nothing happens.
    EXPECT_FALSE(f.sidebar->confirmDelete(Kind::category));

    // Deleting another source leaves the selection alone.
    f.library->setSelection(LibrarySelection::source("Notes"));
    f.sidebar->requestDelete(Kind::source, "Camera");
    EXPECT_TRUE(f.sidebar->confirmDelete(Kind::source));
    ASSERT_TRUE(f.finish());
    EXPECT_EQ(f.library->selection(), LibrarySelection::source("Notes"));
}

TEST(SidebarModel, RenamesMoveTheSelectionAlong)
{
    Fixture f;
    f.library->setSelection(LibrarySelection::category("code"));
    // A blank new name is refused before any work begins, so the model is not busy and there is no
    // end to wait for.
    EXPECT_FALSE(f.sidebar->rename(Kind::category, "code", "  "));
    EXPECT_FALSE(f.sidebar->isBusy());
    EXPECT_TRUE(f.sidebar->rename(Kind::category, "code", "Code"));
    ASSERT_TRUE(f.finish());
    EXPECT_EQ(f.library->selection(), LibrarySelection::category("Code"));

    f.library->setSelection(LibrarySelection::source("Terminal"));
    // The selection must follow the name as it was stored: " Shell\t" is trimmed, and selecting
    // the raw text would show no prompts.
    EXPECT_TRUE(f.sidebar->rename(Kind::source, "Terminal", " Shell\t"));
    ASSERT_TRUE(f.finish());
    EXPECT_EQ(f.library->selection(), LibrarySelection::source("Shell"));

    // Renaming another category leaves the selection.
    EXPECT_TRUE(f.sidebar->rename(Kind::category, "food", "meals"));
    ASSERT_TRUE(f.finish());
    EXPECT_EQ(f.library->selection(), LibrarySelection::source("Shell"));

    f.library->setSelection(LibrarySelection::tag("devops"));
    // Tags are stored in lower case, unlike categories and sources: " Ops " becomes "ops", while
    // the category above kept its capital in "Code".
    EXPECT_TRUE(f.sidebar->rename(Kind::tag, "devops", " Ops "));
    ASSERT_TRUE(f.finish());
    EXPECT_EQ(f.library->selection(), LibrarySelection::tag("ops"));
}

TEST(SidebarModel, EachOperationLeavesTheRowsAWholeReadMakesWithoutReadingAgain)
{
    // The same word in two Unicode forms: here the accented letter is one code point, below it is
    // an e followed by a combining accent. They look alike but compare unequal as QStrings.
    const QString composed = QString::fromUtf8("caf\u00e9");
    const QString decomposed = QString::fromUtf8("cafe\u0301");
    struct Case {
        const char* what;
        std::function<bool(SidebarModel&)> run;
        LibrarySelection selectedBefore;
        LibrarySelection selectedAfter;
    };
    // Request and confirmation are joined into one step so that deletes and renames fit the same
    // table. Captures are by copy, because the returned function runs later, when the arguments it
    // was made from are gone.
    const auto deleting = [](Kind kind, const QString& name) {
        return [kind, name](SidebarModel& m) {
            m.requestDelete(kind, name);
            return m.confirmDelete(kind);
        };
    };
    const auto renaming = [](Kind kind, const QString& from, const QString& to) {
        return [kind, from, to](SidebarModel& m) { return m.rename(kind, from, to); };
    };
    const Case cases[] = {
        {"category rename", renaming(Kind::category, "code", "Dev"), LibrarySelection::category("code"),
         LibrarySelection::category("Dev")},
        {"category rename of both normal forms", renaming(Kind::category, decomposed, "Coffee"),
         LibrarySelection::category(composed), LibrarySelection::category("Coffee")},
        {"source rename", renaming(Kind::source, "Terminal", "Shell"), LibrarySelection::source("Terminal"),
         LibrarySelection::source("Shell")},
        {"tag rename", renaming(Kind::tag, "devops", "Ops"), LibrarySelection::tag("devops"),
         LibrarySelection::tag("ops")},
        {"tag rename of both normal forms", renaming(Kind::tag, composed, "latte"), LibrarySelection::all(),
         LibrarySelection::all()},
        {"category delete", deleting(Kind::category, "photo"), LibrarySelection::category("photo"),
         LibrarySelection::all()},
        {"source delete of both normal forms", deleting(Kind::source, composed), LibrarySelection::all(),
         LibrarySelection::all()},
        {"tag delete", deleting(Kind::tag, "devops"), LibrarySelection::tag("devops"), LibrarySelection::all()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        using T = PromptCaptureType;
        // Category, source and tag of these two prompts differ in normal form alone, so renaming
        // or deleting one spelling has to reach both prompts.
        f.store.add({"composed", T::text, composed, composed, {composed}, "one"});
        f.store.add({"decomposed", T::text, decomposed, decomposed, {decomposed}, "two"});
        // Tag records for every tag line, as captures make them.
        for (const PromptItem& p : QList<PromptItem>(f.store.context().fetchAllPrompts().value())) {
            QList<TagEntity> tags;
            for (const QString& name : p.tagsStorage.split(u'\n', Qt::SkipEmptyParts))
                tags.append(TagEntity(QUuid::createUuid(), name, {{"en", name}}, QDateTime::currentDateTimeUtc(), {}));
            ASSERT_TRUE(f.store.context().replaceTags(p.id, tags));
        }
        f.library->reload();
        // The setup writes must be fully read before the operation starts; otherwise a refresh
        // still running from them would spoil the check that the operation itself causes none.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.library->isRefreshing(); }, 10000));
        f.library->setSelection(c.selectedBefore);
        // A copy taken before the operation, needed below to look up the ids of prompts that may
        // be gone from the model by then.
        const QList<LibraryRecord> rowsBefore = f.library->records();

        ASSERT_TRUE(c.run(*f.sidebar));
        ASSERT_TRUE(f.finish());
        // Applied in place: nothing is being read again.
        EXPECT_FALSE(f.library->isRefreshing());
        EXPECT_EQ(f.library->selection(), c.selectedAfter);
        // Reads the store from scratch as the reference. Whatever the operation changed in place
        // must equal this, including order, names and tag statistics.
        LibraryWindowModel wholeRead(f.store.dependencies());
        EXPECT_EQ(f.library->records(), wholeRead.records());
        EXPECT_EQ(f.library->categories(), wholeRead.categories());
        EXPECT_EQ(f.library->sources(), wholeRead.sources());
        EXPECT_EQ(f.library->tagStats(), wholeRead.tagStats());
        // Every row found where it stands, a deleted prompt nowhere, and the
        // list shown is the one a whole read shows.
        for (qsizetype i = 0; i < f.library->records().size(); ++i)
            EXPECT_EQ(f.library->positionOf(f.library->records()[i].id), i);
        // Prompts missing from the whole read were deleted, so a lookup by id must not find them
        // either; a stale index entry would show up here.
        for (const LibraryRecord& row : rowsBefore) {
            if (!wholeRead.positionOf(row.id)) {
                EXPECT_FALSE(f.library->positionOf(row.id));
            }
        }
        wholeRead.setSelection(c.selectedAfter);
        EXPECT_EQ(f.library->displayed(), wholeRead.displayed());
        // The selected renamed name keeps its prompts on screen.
        if (!(c.selectedAfter == LibrarySelection::all())) {
            EXPECT_FALSE(f.library->displayed().isEmpty());
        }
    }
}

TEST(SidebarModel, TheWriteRunsOffTheMainThreadWhichStaysResponsiveAndBusy)
{
    Fixture f;
    f.library->setSelection(LibrarySelection::category("code"));
    // Another connection holds the store's write lock: the worker waits for it.
    QString error;
    std::unique_ptr<Database> holder = Database::open(f.store.container->path(), false, &error);
    ASSERT_TRUE(holder) << error.toStdString();
    // In SQLite, BEGIN IMMEDIATE takes the write lock at once instead of at the first write. Other
    // connections can still read, which lets the prompt be fetched below while the delete is held
    // up.
    ASSERT_TRUE(holder->exec("BEGIN IMMEDIATE", &error)) << error.toStdString();

    // Created before the delete is confirmed, because busyChanged is emitted within that call and
    // is counted before any events are processed.
    QSignalSpy busy(f.sidebar.get(), &SidebarModel::busyChanged);
    f.sidebar->requestDelete(Kind::category, "code");
    ASSERT_TRUE(f.sidebar->confirmDelete(Kind::category));
    EXPECT_TRUE(f.sidebar->isBusy());
    ASSERT_EQ(busy.size(), 1);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    // No second operation starts meanwhile.
    EXPECT_FALSE(f.sidebar->rename(Kind::category, "food", "meals"));
    // The main thread goes on serving events while the worker is held.
    bool ticked = false;
    // A timer of zero fires only once the event loop gets to run, so a main thread blocked on the
    // write would leave this false.
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 2000));
    EXPECT_TRUE(f.sidebar->isBusy());
    // While the write waits, the prompt is still in the rows and in the store: nothing is removed
    // ahead of the commit.
    EXPECT_TRUE(f.library->positionOf(f.store.deploy));
    EXPECT_TRUE(f.store.context().fetchPrompt(f.store.deploy));

    // Releases the lock so that the worker can go on. The spy made next misses nothing as long as
    // the end is delivered through this thread's event loop, which has not run since.
    ASSERT_TRUE(holder->exec("COMMIT", &error)) << error.toStdString();
    QSignalSpy finished(f.sidebar.get(), &SidebarModel::operationFinished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(f.sidebar->isBusy());
    EXPECT_FALSE(busy.constLast().at(0).toBool());
    // The deleted prompts' rows are gone at once.
    EXPECT_FALSE(f.library->positionOf(f.store.deploy));
    EXPECT_FALSE(f.library->positionOf(f.store.draft));
    EXPECT_FALSE(f.store.context().fetchPrompt(f.store.deploy));
}

TEST(SidebarModel, AFailedWriteIsReportedAndChangesNothing)
{
    Fixture f;
    // Makes the commit of a delete fail, so the operation starts normally and goes wrong only at
    // its end. That is why confirmDelete still returns true.
    f.store.failDeleteCommits();
    QSignalSpy failed(f.sidebar.get(), &SidebarModel::actionFailed);
    f.sidebar->requestDelete(Kind::source, "Terminal");
    ASSERT_TRUE(f.sidebar->confirmDelete(Kind::source));
    EXPECT_FALSE(f.finish());
    // finish() also returns false after a timeout, so this one report is what shows that the write
    // itself failed.
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(f.library->positionOf(f.store.deploy));
    EXPECT_TRUE(f.store.context().fetchPrompt(f.store.deploy));
    // The text file must outlive a failed delete: files removed before the commit could not be
    // brought back, and the kept prompt would point to nothing.
    EXPECT_TRUE(QFile::exists(f.store.context().fetchPrompt(f.store.deploy)->textFilePath.value()));
}

TEST(SidebarModel, TheShowAllCountCountsEveryTagNotOnlyTheListedOnes)
{
    Fixture f(false);
    // Gives 35 prompts with one distinct tag each, padded to two digits: 5 becomes "tag05". The
    // library starts empty, so no other tags count, and the popular list leaves out five of them.
    for (int i = 0; i < 35; ++i)
        f.store.add({QStringLiteral("p%1").arg(i), PromptCaptureType::text, "general", "Notes",
                     {QStringLiteral("tag%1").arg(i, 2, 10, QLatin1Char('0'))}});
    // The writes are read in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.library->isRefreshing(); }, 10000));
    EXPECT_EQ(f.sidebar->popularTags().size(), 30);
    EXPECT_EQ(f.sidebar->allTagCount(), 35);
}

TEST(SidebarModel, TheSourcesIdentifierIsTheFirstPromptsThatHasOne)
{
    Fixture f;
    QUuid a = f.store.add({"a", PromptCaptureType::text, "general", "Editor"});
    QUuid b = f.store.add({"b", PromptCaptureType::text, "general", "Editor"});
    // The first prompt gets no identifier and the second gets one, so the lookup has to go past a
    // prompt of the same source that has none.
    for (auto [id, bundle] : {std::pair{a, QString()}, std::pair{b, QStringLiteral("org.example.Editor")}}) {
        PromptItem p = f.store.context().fetchPrompt(id).value();
        p.sourceBundleIdentifier = bundle.isEmpty() ? std::nullopt : std::optional<QString>(bundle);
        ASSERT_TRUE(f.store.context().updatePrompt(p));
    }
    // The writes are read in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.library->isRefreshing(); }, 10000));
    EXPECT_EQ(f.sidebar->bundleIdentifier("Editor"), QStringLiteral("org.example.Editor"));
    EXPECT_FALSE(f.sidebar->bundleIdentifier("Notes"));
}

TEST(SidebarModel, ADeleteAtALargeLibraryIsBusyUntilTheRowsShowIt)
{
    const struct {
        const char* what;
        Kind kind;
        QString name;
        LibrarySelection selected;
        LibrarySelection selectedAfter;
    } cases[] = {
        // The rows go out on a worker.
        {"a source, another selection shown", Kind::source, "Terminal", LibrarySelection::category("food"),
         LibrarySelection::category("food")},
        {"a category, all shown", Kind::category, "photo", LibrarySelection::all(), LibrarySelection::all()},
        // The selection moves with the rows: made at once, in one list.
        {"the selected category", Kind::category, "code", LibrarySelection::category("code"),
         LibrarySelection::all()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryStore store;
        store.fillKnownLibrary();
        // Declared before the library model that uses it, so it is destroyed after that model.
        LibraryRowsSource source(store.context(), store.container.get(), *store.defaults);
        LibraryWindowModel::Dependencies deps = store.dependencies();
        deps.rows = &source;
        LibraryWindowModel library(deps);
        SidebarModel sidebar(library, store.context(), *store.files, *store.defaults);
        source.request();
        ASSERT_TRUE(QTest::qWaitFor([&] { return source.hasRows() && !library.isLoading(); }, 10000));
        source.rows().setCopyOffThreadRows(1); // as a large library does
        library.setSelection(c.selected);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !library.isRefreshing(); }, 10000));

        // When the operation ends, the rows and the list already show it.
        bool checked = false;
        // The checks run inside the signal handler, at the moment the end is announced. Checking
        // after the wait would also accept rows that caught up a little later.
        QObject::connect(&sidebar, &SidebarModel::operationFinished, &sidebar, [&](bool ok) {
            checked = true;
            EXPECT_TRUE(ok);
            EXPECT_FALSE(sidebar.isBusy());
            EXPECT_FALSE(library.isRefreshing());
            LibraryWindowModel wholeRead(store.dependencies());
            EXPECT_EQ(library.records(), wholeRead.records());
            EXPECT_EQ(library.sources(), wholeRead.sources());
            EXPECT_EQ(library.categories(), wholeRead.categories());
            wholeRead.setSelection(library.selection());
            EXPECT_EQ(library.displayed(), wholeRead.displayed());
        });
        // Created after loading and selecting, so it counts the changes of the delete alone.
        // Exactly one is allowed: rows and selection must not arrive as two separate updates.
        QSignalSpy rowsChanged(&source.rows(), &LibraryStoreRows::rowsChanged);
        sidebar.requestDelete(c.kind, c.name);
        ASSERT_TRUE(sidebar.confirmDelete(c.kind));
        EXPECT_TRUE(sidebar.isBusy());
        QSignalSpy finished(&sidebar, &SidebarModel::operationFinished);
        ASSERT_TRUE(finished.wait(10000));
        // Expectations in a handler that never ran would pass silently; this shows that they were
        // reached.
        EXPECT_TRUE(checked);
        EXPECT_EQ(rowsChanged.size(), 1);
        EXPECT_EQ(library.selection(), c.selectedAfter);
    }
}
