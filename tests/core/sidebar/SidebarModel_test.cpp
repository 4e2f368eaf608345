#include "support/LibraryStore.h"

#include "core/librarywindow/LibraryLists.h"
#include "core/sidebar/SidebarModel.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

using Section = SidebarModel::Section;
using Searchable = SidebarModel::Searchable;
using Kind = SidebarModel::Kind;

struct Fixture {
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
    EXPECT_FALSE(f.store.defaults->boolean("sidebarTypesExpanded", true));
    EXPECT_FALSE(f.sidebar->areRowsShown(Section::types));

    f.sidebar->setExpanded(Section::sources, false);
    EXPECT_FALSE(f.sidebar->areRowsShown(Section::sources));
    f.sidebar->startSearch(Searchable::sources);
    EXPECT_TRUE(f.sidebar->areRowsShown(Section::sources));
    f.sidebar->endSearch(Searchable::sources);
    EXPECT_FALSE(f.sidebar->areRowsShown(Section::sources));

    // A second sidebar over the same defaults (a relaunch) sees the same.
    SidebarModel again(*f.library, f.store.context(), *f.store.files, *f.store.defaults);
    EXPECT_FALSE(again.isExpanded(Section::types));
    EXPECT_FALSE(again.isExpanded(Section::sources));
    EXPECT_TRUE(again.isExpanded(Section::categories));
}

TEST(SidebarModel, AddTrimsStoresOpensAndSelects)
{
    Fixture f;
    f.sidebar->setExpanded(Section::categories, false);
    f.sidebar->startSearch(Searchable::categories);
    f.sidebar->setSearchText(Searchable::categories, "zz");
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
    const QString first = f.sidebar->categories().first().name;
    EXPECT_TRUE(f.sidebar->pickFirst(Searchable::categories));
    EXPECT_EQ(f.library->selection(), LibrarySelection::category(first));
    EXPECT_FALSE(f.sidebar->isSearchActive(Searchable::categories));

    f.sidebar->startSearch(Searchable::sources);
    f.sidebar->setSearchText(Searchable::sources, "no such source");
    EXPECT_FALSE(f.sidebar->pickFirst(Searchable::sources));
    EXPECT_TRUE(f.sidebar->isSearchActive(Searchable::sources));
    EXPECT_EQ(f.library->selection(), LibrarySelection::category(first));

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
    f.sidebar->selectTag("devops");
    EXPECT_TRUE(f.sidebar->isSearchActive(Searchable::categories));
    f.sidebar->selectCategory("code");
    EXPECT_FALSE(f.sidebar->isSearchActive(Searchable::categories));
    EXPECT_TRUE(f.sidebar->isSearchActive(Searchable::sources));
}

TEST(SidebarModel, PendingDeletesSurviveCancelAndAreReplacedByTheNextRequest)
{
    Fixture f;
    QSignalSpy asked(f.sidebar.get(), &SidebarModel::deleteRequested);
    f.sidebar->requestDelete(Kind::category, "design");
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(f.sidebar->pendingDelete(Kind::category), QStringLiteral("design"));
    // Cancel does nothing to it; the next request replaces it.
    f.sidebar->requestDelete(Kind::category, "code");
    EXPECT_EQ(f.sidebar->pendingDelete(Kind::category), QStringLiteral("code"));
    EXPECT_EQ(f.sidebar->pendingDeleteCount(Kind::category), 2); // the live text and the archived draft
    f.library->setSelection(LibrarySelection::category("code"));
    EXPECT_TRUE(f.sidebar->confirmDelete(Kind::category));
    EXPECT_FALSE(f.sidebar->pendingDelete(Kind::category));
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
    EXPECT_EQ(f.library->selection(), LibrarySelection::source("Notes"));
}

TEST(SidebarModel, RenamesMoveTheSelectionAlong)
{
    Fixture f;
    f.library->setSelection(LibrarySelection::category("code"));
    EXPECT_FALSE(f.sidebar->rename(Kind::category, "code", "  "));
    EXPECT_TRUE(f.sidebar->rename(Kind::category, "code", "Code"));
    EXPECT_EQ(f.library->selection(), LibrarySelection::category("Code"));

    f.library->setSelection(LibrarySelection::source("Terminal"));
    EXPECT_TRUE(f.sidebar->rename(Kind::source, "Terminal", " Shell\t"));
    EXPECT_EQ(f.library->selection(), LibrarySelection::source("Shell"));

    // Renaming another category leaves the selection.
    EXPECT_TRUE(f.sidebar->rename(Kind::category, "food", "meals"));
    EXPECT_EQ(f.library->selection(), LibrarySelection::source("Shell"));

    f.library->setSelection(LibrarySelection::tag("devops"));
    EXPECT_TRUE(f.sidebar->rename(Kind::tag, "devops", " Ops "));
    EXPECT_EQ(f.library->selection(), LibrarySelection::tag("ops"));
}

TEST(SidebarModel, TheShowAllCountCountsEveryTagNotOnlyTheListedOnes)
{
    Fixture f(false);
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
