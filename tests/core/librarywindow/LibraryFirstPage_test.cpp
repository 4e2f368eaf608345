#include "support/LibraryStore.h"

#include "core/librarywindow/LibraryFirstPage.h"
#include "core/librarywindow/LibraryQuery.h"
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/store/Statement.h"

#include <QFile>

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

// Each order is read along an index: a scan of every prompt would take most
// of a second at a large library, racing the whole read for the same pages.
TEST(LibraryFirstPageTest, EachSortOrderWalksAnIndex)
{
    LibraryStore store;
    fillTiedLibrary(store);
    for (PromptSort sort : allPromptSorts()) {
        SCOPED_TRACE(rawValue(sort).toStdString());
        const QByteArray sql = QByteArray("EXPLAIN QUERY PLAN ") + LibraryFirstPage::orderSql(sort);
        Statement plan = store.context().database().prepare(sql.constData());
        QStringList steps;
        for (Statement::Step step = plan.step(); step == Statement::Step::Row; step = plan.step())
            steps.append(plan.text(3));
        ASSERT_EQ(steps.size(), 1) << steps.join(QLatin1String(" | ")).toStdString();
        EXPECT_TRUE(steps[0].contains(QLatin1String("USING COVERING INDEX"))) << steps[0].toStdString();
    }
}

// The first text cards' files come with the page, in display order; other
// capture types and unreadable files are left to the cards.
TEST(LibraryFirstPageTest, ThePageCarriesTheFilesOfItsFirstTextPrompts)
{
    LibraryStore store;
    using T = PromptCaptureType;
    const T types[] = {T::text, T::textWithScreenshot, T::text, T::screenshot, T::text, T::text, T::text};
    QHash<QUuid, QString> texts;
    for (int i = 0; i < 7; ++i) {
        const QString text = QStringLiteral("Text of prompt %1\n").arg(i).repeated(i + 1);
        texts.insert(store.add({QStringLiteral("Prompt %1").arg(i), types[i], "code", "Notes", {}, text, false,
                                false, i}),
                     text);
    }
    // A text prompt without a readable file.
    const QUuid lost = store.add({QStringLiteral("Lost"), T::text, "code", "Notes", {}, QStringLiteral("gone"), false,
                                  false, 3});
    const std::optional<PromptItem> lostPrompt = store.context().fetchPrompt(lost);
    ASSERT_TRUE(lostPrompt && lostPrompt->textFilePath);
    ASSERT_TRUE(QFile::remove(*lostPrompt->textFilePath));

    const std::optional<LibraryFirstPage> page =
        LibraryFirstPage::read(store.container->path(), QStringLiteral("en"), LibraryQueryState{});
    ASSERT_TRUE(page);
    QList<const LibraryRecord*> textRows; // the text prompts in display order
    for (qsizetype i : page->displayed) {
        if (page->rows[i].captureType == T::text)
            textRows.append(&page->rows[i]);
    }
    ASSERT_EQ(textRows.size(), 6);
    struct Case {
        qsizetype count;
        qsizetype expected; // the lost file is the third text prompt: tried, not kept
    };
    ASSERT_EQ(textRows[2]->id, lost);
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 3}, Case{12, 5}}) {
        SCOPED_TRACE(c.count);
        LibraryFirstPage copy = *page;
        copy.loadContents(*store.files, c.count);
        EXPECT_EQ(copy.contents.size(), c.expected);
        for (qsizetype i = 0; i < std::min(c.count, textRows.size()); ++i) {
            const LibraryRecord& row = *textRows[i];
            const auto it = copy.contents.constFind(*row.textFilePath);
            if (row.id == lost) {
                EXPECT_EQ(it, copy.contents.cend());
                continue;
            }
            ASSERT_NE(it, copy.contents.cend()) << row.title.toStdString();
            EXPECT_EQ(it->text, texts.value(row.id));
            EXPECT_EQ(it->textRevision, FileRevision::of(*row.textFilePath));
            EXPECT_FALSE(it->image);
        }
    }
}
