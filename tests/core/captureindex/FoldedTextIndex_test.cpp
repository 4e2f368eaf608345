#include "core/captureindex/FoldedTextIndex.h"
#include "core/store/PromptFileNames.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

const QString kFolder = QStringLiteral("/home/u/.local/share/Kestrum/Data");

QString ownPath(const QUuid& id)
{
    return kFolder + QLatin1Char('/') + PromptFileNames::text(id);
}

FoldedTextIndex::Entry entry(const QUuid& id, const QString& path, std::optional<QString> folded, qint64 order = 1,
                             qint64 secs = 0)
{
    return FoldedTextIndex::Entry{id, order, QDateTime::fromSecsSinceEpoch(1700000000 + secs, Qt::UTC), path,
                                  folded ? std::optional<quint64>(FoldedTextIndex::hashOf(*folded)) : std::nullopt};
}

} // namespace

// Whatever path an entry has, the index gives it back as it was set, finds
// its prompt by that path and by no other, and forgets it on removal.
TEST(FoldedTextIndex, EveryKindOfPathIsKeptFoundAndForgotten)
{
    const QUuid id = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    struct Case {
        const char* what;
        QString folder;
        QString path;
        QString lookAlike; // a path that must not find the prompt
    };
    const QList<Case> cases = {
        {"the folder's own path", kFolder, ownPath(id), ownPath(other)},
        {"another prompt's name in the folder", kFolder, ownPath(other), ownPath(id)},
        {"lower-case name in the folder", kFolder, kFolder + "/" + PromptFileNames::text(id).toLower(), ownPath(id)},
        {"a version file in the folder", kFolder, kFolder + "/" + PromptFileNames::version(id, 2), ownPath(id)},
        {"outside the folder", kFolder, "/tmp/elsewhere/" + PromptFileNames::text(id), ownPath(id)},
        {"a folder that only starts like it", kFolder, kFolder + "2/" + PromptFileNames::text(id), ownPath(id)},
        {"no folder given", QString(), ownPath(id), ownPath(other)},
        {"an empty path", kFolder, QString(), ownPath(id)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FoldedTextIndex index(c.folder);
        index.set(entry(id, c.path, QStringLiteral("plan a garden"), 7, 3));
        const std::optional<FoldedTextIndex::Entry> kept = index.entry(id);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->path, c.path);
        EXPECT_EQ(kept->order, 7);
        EXPECT_EQ(kept->createdAt, QDateTime::fromSecsSinceEpoch(1700000003, Qt::UTC));
        EXPECT_EQ(kept->hash, FoldedTextIndex::hashOf(QStringLiteral("plan a garden")));
        EXPECT_EQ(index.idsWithPath(c.path), QList<QUuid>{id});
        EXPECT_TRUE(index.idsWithPath(c.lookAlike).isEmpty());

        // Moved to the other kind of path, then removed: nothing is left behind.
        const QString moved = c.path == ownPath(id) ? QStringLiteral("/tmp/x/") + PromptFileNames::text(id) : ownPath(id);
        index.set(entry(id, moved, std::nullopt));
        EXPECT_TRUE(index.idsWithPath(c.path).isEmpty() || c.path == moved);
        EXPECT_EQ(index.idsWithPath(moved), QList<QUuid>{id});
        EXPECT_EQ(index.entry(id)->path, moved);
        EXPECT_FALSE(index.entry(id)->hash);
        index.remove(id);
        EXPECT_EQ(index.size(), 0);
        EXPECT_FALSE(index.entry(id));
        EXPECT_TRUE(index.idsWithPath(moved).isEmpty());
        EXPECT_TRUE(index.idsWithPath(c.path).isEmpty());
    }
}

// The newest matching prompt wins, of equally new ones the first stored; a
// shared hash whose text differs, or a text that cannot be read, never
// matches. Each candidate is read at the path it was set with.
TEST(FoldedTextIndex, FindsTheNewestPromptWithTheSameText)
{
    const QUuid older = QUuid::createUuid();
    const QUuid newer = QUuid::createUuid();
    const QUuid sameTimeLater = QUuid::createUuid();
    const QUuid elsewhere = QUuid::createUuid();
    const QUuid unreadable = QUuid::createUuid();
    const QString outside = QStringLiteral("/tmp/outside/") + PromptFileNames::text(elsewhere);
    FoldedTextIndex index(kFolder);
    QHash<QString, QString> files = {{ownPath(older), "plan a garden"},
                                     {ownPath(newer), "plan a garden"},
                                     {ownPath(sameTimeLater), "plan a garden"},
                                     {outside, "write a poem"}};
    index.set(entry(older, ownPath(older), QStringLiteral("plan a garden"), 1, 0));
    index.set(entry(newer, ownPath(newer), QStringLiteral("plan a garden"), 2, 10));
    index.set(entry(sameTimeLater, ownPath(sameTimeLater), QStringLiteral("plan a garden"), 3, 10));
    index.set(entry(elsewhere, outside, QStringLiteral("write a poem"), 4, 20));
    // Claims the poem's hash but its file is gone.
    index.set(entry(unreadable, ownPath(unreadable), QStringLiteral("write a poem"), 5, 30));
    QStringList reads;
    const auto at = [&](const QString& path) -> std::optional<QString> {
        reads << path;
        const auto it = files.constFind(path);
        return it == files.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    EXPECT_EQ(index.find(QStringLiteral("plan a garden"), at), newer);
    EXPECT_EQ(index.find(QStringLiteral("write a poem"), at), elsewhere);
    EXPECT_TRUE(reads.contains(outside));
    EXPECT_FALSE(index.find(QStringLiteral("plan a gardens"), at));

    // A file rewritten with another text (same hash kept in the index).
    files[ownPath(newer)] = "something else";
    EXPECT_EQ(index.find(QStringLiteral("plan a garden"), at), sameTimeLater);
    index.remove(sameTimeLater);
    EXPECT_EQ(index.find(QStringLiteral("plan a garden"), at), older);
}
