#include "support/LibraryStore.h"

#include "core/librarywindow/LibraryLists.h"
#include "core/librarywindow/LibraryRows.h"
#include "core/librarywindow/LibraryRowsLoader.h"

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
    store.fillKnownLibrary();
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    const auto tag = [&](const QString& canonical, TagEntity::Translations translations) {
        return TagEntity(QUuid::createUuid(), canonical, translations, when, {});
    };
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
    ASSERT_TRUE(store.context().replaceTags(broken, {odd, tag("odd", {{"en", "Odd"}})}));
    std::optional<PromptItem> annotated = store.context().fetchPrompt(store.sunset);
    ASSERT_TRUE(annotated);
    annotated->annotationData = QByteArray("{\"shapes\":[]}");
    ASSERT_TRUE(store.context().updatePrompt(*annotated));
}

} // namespace

TEST(LibraryRowsLoaderTest, RowsMadeOffTheMainThreadEqualThoseMadeOnIt)
{
    LibraryStore store;
    fillVariedLibrary(store);
    const QString path = store.container->path();
    const std::optional<qint64> serial = store.context().writeSerial();
    ASSERT_TRUE(serial);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("de")}) {
        SCOPED_TRACE(language.toStdString());
        const std::optional<LibraryRowsRead> read =
            QtConcurrent::run([&] { return LibraryRowsLoader::load(path, language); }).result();
        const std::optional<QList<PromptItem>> prompts = store.context().fetchAllPrompts();
        ASSERT_TRUE(read && prompts);
        // Made from whole records as the window made them before.
        const QList<LibraryRecord> rows = LibraryRows(language).rows(*prompts);
        EXPECT_EQ(read->serial, *serial);
        EXPECT_EQ(read->language, language);
        ASSERT_EQ(rows.size(), 10);
        ASSERT_EQ(read->rows.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(read->rows[i] == rows[i]) << rows[i].title.toStdString();
        const auto shown = [&](const QString& title) {
            return std::find_if(rows.cbegin(), rows.cend(), [&](const LibraryRecord& r) { return r.title == title; })->tags;
        };
        EXPECT_EQ(shown("Emptied"), QStringList());
        EXPECT_EQ(shown("Broken tag"), QStringList{"odd"});
        EXPECT_EQ(shown("Grocery list"), QStringList{"home"});
        EXPECT_EQ(shown("Résumé").size(), 2);
        EXPECT_EQ(shown("Résumé").last(), QStringLiteral("Été"));
        EXPECT_EQ(shown("Crème brûlée").first(), language == "ru" ? QStringLiteral("поздно") : QStringLiteral("late"));
        ASSERT_EQ(read->annotations.size(), 1);
        EXPECT_EQ(read->annotations[0].first, store.sunset);
        EXPECT_EQ(read->annotations[0].second, QByteArray("{\"shapes\":[]}"));
        const QList<LibraryLists::Named> stats = LibraryLists::tagStats(rows);
        ASSERT_FALSE(stats.isEmpty());
        EXPECT_TRUE(read->tagStats == stats);
    }
}

TEST(LibraryRowsLoaderTest, AStoreThatCannotBeReadGivesNothing)
{
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage.sqlite"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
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
    };
    for (const Case& c : {Case{"once", 1, 2}, Case{"every time", 1000, 3}}) {
        SCOPED_TRACE(c.name);
        LibraryStore store;
        fillVariedLibrary(store);
        int tries = 0;
        const auto write = [&] {
            if (tries++ >= c.writes)
                return;
            std::optional<PromptItem> prompt = store.context().fetchPrompt(store.sunset);
            ASSERT_TRUE(prompt);
            prompt->title = QStringLiteral("Renamed %1").arg(tries);
            ASSERT_TRUE(store.context().updatePrompt(*prompt));
        };
        const std::optional<LibraryRowsRead> read =
            LibraryRowsLoader::loadWith(store.container->path(), QStringLiteral("en"), write);
        EXPECT_EQ(tries, c.tries);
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
        EXPECT_EQ(renamed->title, QStringLiteral("Renamed %1").arg(std::min(c.writes, c.tries)));
    }
}
