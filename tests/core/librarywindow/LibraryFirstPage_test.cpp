#include "support/LibraryStore.h"

#include "core/librarywindow/LibraryFirstPage.h"
#include "core/librarywindow/LibraryQuery.h"
#include "core/librarywindow/LibraryRowsLoader.h"

#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Prompts of every type, many created at the same minute and with equal
// ratings and use counts, so that every order has ties at its start, some
// archived and some favourites; and tags, which the rows carry.
void fillTiedLibrary(LibraryStore& store)
{
    using T = PromptCaptureType;
    const T types[] = {T::text, T::text, T::textWithScreenshot, T::screenshot, T::text};
    for (int i = 0; i < 40; ++i) {
        const QUuid id = store.add({QStringLiteral("Prompt %1").arg(i), types[i % 5],
                                    i % 3 ? QStringLiteral("code") : QStringLiteral("food"), QStringLiteral("Notes"),
                                    {QStringLiteral("t%1").arg(i % 4)}, {}, i % 4 == 0, i % 7 == 3,
                                    // A few minutes, each shared by several prompts.
                                    (i * 7) % 6});
        std::optional<PromptItem> prompt = store.context().fetchPrompt(id);
        ASSERT_TRUE(prompt);
        prompt->rating = (i * 5) % 3;
        prompt->clickCount = 1 + (i * 3) % 4;
        ASSERT_TRUE(store.context().updatePrompt(*prompt));
    }
}

QList<QUuid> idsOf(const QList<LibraryRecord>& rows, const QList<qsizetype>& positions)
{
    QList<QUuid> ids;
    for (qsizetype i : positions)
        ids.append(rows[i].id);
    return ids;
}

} // namespace

TEST(LibraryFirstPageTest, TheFirstPageIsTheStartOfTheWholeList)
{
    LibraryStore store;
    fillTiedLibrary(store);
    const QString path = store.container->path();
    const std::optional<LibraryRowsRead> whole = LibraryRowsLoader::load(path, QStringLiteral("en"));
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->rows.size(), 40);

    struct Case {
        const char* name;
        LibrarySelection selection;
    };
    const Case selections[] = {
        {"all", LibrarySelection::all()},
        {"favourites", LibrarySelection::favorites()},
        {"archive", LibrarySelection::archive()},
        {"texts", LibrarySelection::captureType(PromptCaptureType::text)},
        {"screenshots", LibrarySelection::captureType(PromptCaptureType::screenshot)},
        {"category", LibrarySelection::category(QStringLiteral("food"))},
        {"tag", LibrarySelection::tag(QStringLiteral("t1"))},
    };
    int shorter = 0;
    for (const Case& c : selections) {
        for (PromptSort sort : allPromptSorts()) {
            for (qsizetype candidates : {1, 5, 9, 17, 40, 96}) {
                SCOPED_TRACE(testing::Message() << c.name << " " << rawValue(sort).toStdString() << " " << candidates);
                LibraryQueryState state;
                state.selection = c.selection;
                state.sort = sort;
                const QList<QUuid> list = idsOf(whole->rows, LibraryQuery::displayed(whole->rows, state, {}));
                const std::optional<LibraryFirstPage> page =
                    LibraryFirstPage::read(path, QStringLiteral("en"), state, candidates, 100);
                ASSERT_TRUE(page);
                EXPECT_EQ(page->serial, whole->serial);
                const QList<QUuid> start = idsOf(page->rows, page->displayed);
                ASSERT_LE(start.size(), list.size());
                EXPECT_EQ(start, list.mid(0, start.size()));
                // Ties are read whole: at least as many prompts as asked for.
                EXPECT_GE(page->rows.size(), std::min<qsizetype>(candidates, 40));
                if (candidates >= 40) {
                    EXPECT_EQ(start, list);
                }
                if (start.size() < list.size())
                    ++shorter;
                // Each row as the whole read makes it.
                for (const LibraryRecord& row : page->rows)
                    EXPECT_TRUE(row == whole->rows[whole->positions.value(row.id)]) << row.title.toStdString();
                EXPECT_EQ(page->positions, LibraryRowsRead::positionsOf(page->rows));
            }
        }
    }
    // Most small reads leave the end of the list to the whole read.
    EXPECT_GT(shorter, 50);
}

TEST(LibraryFirstPageTest, NoFirstPageForASearchOrForTiesPastTheLimit)
{
    LibraryStore store;
    fillTiedLibrary(store);
    const QString path = store.container->path();
    LibraryQueryState state;
    EXPECT_TRUE(LibraryFirstPage::read(path, QStringLiteral("en"), state, 4, 100));
    // Seven prompts share the newest minute.
    EXPECT_FALSE(LibraryFirstPage::read(path, QStringLiteral("en"), state, 4, 6));
    EXPECT_TRUE(LibraryFirstPage::read(path, QStringLiteral("en"), state, 4, 7));
    state.searchText = QStringLiteral("prompt");
    EXPECT_FALSE(LibraryFirstPage::read(path, QStringLiteral("en"), state, 96, 100));
    // A store that cannot be opened.
    EXPECT_FALSE(LibraryFirstPage::read(store.dir.filePath(QStringLiteral("missing.sqlite")), QStringLiteral("en"),
                                        LibraryQueryState{}, 96, 100));
}
