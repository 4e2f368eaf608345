/*
 * Checks what has to hold between launches: the cache of text hashes on disk, the hash values
 * themselves, and the index's lookup by path. The two cache tests share one helper that fills
 * three entries. One test sends them through a file and back, the other damages their serialized
 * bytes in one way at a time and expects parse to refuse each result. The index tests pin the hash
 * function and follow four entries through setting, lookup and removal.
 */
#include "core/captureindex/FoldedTextCache.h"
#include "core/captureindex/FoldedTextIndex.h"
#include "core/store/PromptFileNames.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <algorithm>
#include <QUuid>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Appends the created names in entry order, so names[i] belongs to entry i. Entry i has size 10 +
// i, a modification time i nanoseconds later and inode 42 + i. Entry 1 alone has no hash.
FoldedTextCache sample(QStringList* names)
{
    FoldedTextCache cache;
    for (int i = 0; i < 3; ++i) {
        names->append(PromptFileNames::text(QUuid::createUuid()));
        cache.insert(names->last(), FileStamp{10 + i, 1'700'000'000'123'456'789 + i, 1'700'000'001'000'000'000, 42u + i},
                     i == 1 ? std::nullopt : std::optional<quint64>(FoldedTextIndex::hashOf(QString::number(i))));
    }
    return cache;
}

} // namespace

TEST(FoldedTextCache, KeepsEveryFileWithItsStampAcrossASaveAndALoad)
{
    test::ScopedXdgDirs xdg;
    QStringList names;
    const FoldedTextCache cache = sample(&names);
    const QString path = FoldedTextCache::pathFor(xdg.root() + QStringLiteral("/Data"));
    // Fatal, so nothing is written if the path lies outside the scoped cache directory.
    ASSERT_TRUE(path.startsWith(xdg.cacheHome()));
    ASSERT_TRUE(cache.save(path));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    const FoldedTextCache loaded = FoldedTextCache::load(path);
    ASSERT_EQ(loaded.size(), 3);
    const FileStamp first{10, 1'700'000'000'123'456'789, 1'700'000'001'000'000'000, 42};
    // The result is a nested optional: the outer one is empty when no entry fits the name and
    // stamp, the inner one when the entry is known but has no hash.
    EXPECT_EQ(loaded.find(names[0], first), std::optional<std::optional<quint64>>(FoldedTextIndex::hashOf("0")));
    EXPECT_EQ(loaded.find(names[1], FileStamp{11, 1'700'000'000'123'456'790, 1'700'000'001'000'000'000, 43}),
              std::optional<std::optional<quint64>>(std::optional<quint64>()))
        << "a file that could not be read as text is known as such";
    // Any field of the stamp that differs means the file changed.
    for (FileStamp changed : {FileStamp{11, first.modifiedNs, first.changedNs, first.inode},
                              FileStamp{first.size, first.modifiedNs + 1, first.changedNs, first.inode},
                              FileStamp{first.size, first.modifiedNs, first.changedNs + 1, first.inode},
                              FileStamp{first.size, first.modifiedNs, first.changedNs, first.inode + 1}})
        EXPECT_EQ(loaded.find(names[0], changed), std::nullopt);
}

TEST(FoldedTextCache, ReadsADamagedOrForeignFileAsEmpty)
{
    QStringList names;
    const QByteArray good = sample(&names).serialized();
    // Without this check the refusals below would prove nothing, since bytes that never parsed
    // would be refused as well.
    ASSERT_TRUE(FoldedTextCache::parse(good));
    QByteArray otherName = good;
    // Padding the 26 characters to the old name's length keeps the byte positions after it
    // unchanged, so only the name itself can cause the refusal.
    otherName.replace(names[0].toUtf8(), QByteArray("../../../../etc/passwd.txt").leftJustified(names[0].size(), 'x'));
    QByteArray badFlag = good;
    // Skips 8 bytes of header, 8 of count, 4 ahead of the name, the name and 32 more bytes to
    // reach the first entry's flag. A change of the layout must be followed here, or this row
    // damages another field.
    badFlag[8 + 8 + 4 + names[0].size() + 32] = char(7);
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() - 3)},
        {"trailing bytes", good + "x"},
        {"another format", QByteArray(good).replace(4, 1, "\x02")},
        {"a name that is not a prompt file", otherName},
        {"a flag out of range", badFlag},
        {"a huge count", QByteArray(good).replace(8, 8, QByteArray(8, '\xff'))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(FoldedTextCache::parse(row.bytes).has_value());
    }
}

TEST(FoldedTextIndex, HashesAreTheSameInEveryRun)
{
    // Kept in files between launches: fixed values, not those of this process.
    EXPECT_EQ(FoldedTextIndex::hashOf(QString()), 0xcbf29ce484222325ull);
    EXPECT_EQ(FoldedTextIndex::hashOf(QStringLiteral("a")), 0xaf63dc4c8601ec8cull);
    // Both texts have 13 characters and differ only in the last two.
    EXPECT_NE(FoldedTextIndex::hashOf(QStringLiteral("plan a garden")),
              FoldedTextIndex::hashOf(QStringLiteral("plan a garret")));
}

TEST(FoldedTextIndex, GivesBackEveryPathAsSetAndFindsThePromptsOfAPath)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const QUuid d = QUuid::createUuid();
    const QString folder = QStringLiteral("/data/Kestrum/Data");
    const QString usualA = folder + u'/' + PromptFileNames::text(a);
    struct Row {
        const char* name;
        QUuid id;
        QString path;
    };
    // The first and third rows share one path on purpose, so a path must be able to lead to
    // several prompts.
    const Row rows[] = {
        {"the usual place", a, usualA},
        {"the usual name in another folder", b, QStringLiteral("/elsewhere/") + PromptFileNames::text(b)},
        {"another prompt's file", c, usualA},
        {"the name in lower case", d, folder + u'/' + PromptFileNames::text(d).toLower()},
    };
    FoldedTextIndex index;
    for (const Row& row : rows)
        index.set({row.id, 1, QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC), row.path, 7});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(index.entry(row.id).has_value());
        EXPECT_EQ(index.entry(row.id)->path, row.path);
        EXPECT_TRUE(index.idsWithPath(row.path).contains(row.id));
    }
    // Lets the comparison ignore the order in which the ids come back.
    auto sorted = [](QList<QUuid> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(index.idsWithPath(usualA)), sorted({a, c}));
    // Neither b nor d was set with its usual path, so a match by file name alone, or one that
    // ignores case, would fail here and on the next line.
    EXPECT_EQ(index.idsWithPath(folder + u'/' + PromptFileNames::text(b)), QList<QUuid>());
    EXPECT_EQ(index.idsWithPath(folder + u'/' + PromptFileNames::text(d)), QList<QUuid>());

    index.remove(a);
    EXPECT_FALSE(index.entry(a).has_value());
    EXPECT_EQ(index.idsWithPath(usualA), QList<QUuid>{c});
    index.remove(c);
    EXPECT_EQ(index.idsWithPath(usualA), QList<QUuid>());
    // Of the four entries a and c are removed; b and d stay.
    EXPECT_EQ(index.size(), 2);
}
