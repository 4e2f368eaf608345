// The first read after a launch reads only the text files that changed
// since the last read, and answers as a read of every file does.
#include "IndexFixture.h"

#include "core/captureindex/FileStamp.h"
#include "core/captureindex/FoldedTextCache.h"

#include <QSignalSpy>

#include <fcntl.h>
#include <sys/stat.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

const QStringList kStoredTexts{QStringLiteral("Plan a garden"), QStringLiteral("Write an email to the team"),
                         QStringLiteral("Budget for spring"), QStringLiteral("Notes on the meeting")};
// Same length as the first text: its file keeps its size.
const QString kEdited = QStringLiteral("Plan a garret");
const QStringList kLaunchProbes{QStringLiteral("plan a GARDEN"), QStringLiteral("plan a garret"),
                          QStringLiteral("write an email to the team"), QStringLiteral("BUDGET FOR SPRING"),
                          QStringLiteral("notes on the meeting"), QStringLiteral("A new one"),
                          QStringLiteral("never stored")};

timespec modifiedTime(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mtim;
}

void setModifiedTime(const QString& path, timespec time)
{
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Files written in the clock tick they were read in are read again anyway;
// the launches here should find them settled, as a real launch does.
void waitUntilSettled(const QList<PromptItem>& prompts)
{
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const PromptItem& p : prompts) {
                const std::optional<FileStamp> stamp = FileStamp::of(*p.textFilePath);
                if (stamp && !stamp->settled())
                    return false;
            }
            return true;
        },
        10000));
}

struct Launch {
    IndexFixture& f;
    QList<PromptItem> stored;

    // A new index, as the application makes at launch, after its first read.
    qsizetype relaunch()
    {
        f.index.reset();
        f.index = std::make_unique<CaptureLibraryIndex>(f.context(), f.files);
        f.indexedContext();
        return f.index->filesReadByLastRebuild();
    }
    QString cacheFile() const { return FoldedTextCache::pathFor(f.files.baseDirectory()); }
};

struct Row {
    const char* name;
    std::function<void(Launch&)> changeWhileClosed;
    qsizetype filesRead; // of the relaunch after the change
};

} // namespace

TEST(LaunchRead, ReadsOnlyChangedFilesAndAnswersAsAFullRead)
{
    const Row rows[] = {
        {"nothing changed", [](Launch&) {}, 0},
        {"edited outside, same size, the modification time moved back",
         [](Launch& l) {
             const QString path = *l.stored[0].textFilePath;
             timespec old = modifiedTime(path);
             writeOutside(path, kEdited.toUtf8());
             old.tv_sec -= 3600;
             setModifiedTime(path, old);
         },
         1},
        {"edited outside, same size, the modification time put back as it was",
         [](Launch& l) {
             const QString path = *l.stored[0].textFilePath;
             const timespec old = modifiedTime(path);
             writeOutside(path, kEdited.toUtf8());
             setModifiedTime(path, old);
         },
         1},
        {"edited outside, another size",
         [](Launch& l) { writeOutside(*l.stored[1].textFilePath, "Write a letter\r\n"); }, 1},
        {"deleted",
         [](Launch& l) {
             ASSERT_TRUE(l.f.context().deletePrompts({l.stored[2].id}));
             l.f.files.deleteFiles(l.stored[2].id);
         },
         0},
        {"new",
         [](Launch& l) {
             ASSERT_TRUE(l.f.context().insertPrompt(
                 l.f.makePrompt(QStringLiteral("A new one"), PromptCaptureType::text, "writing", {"design"})));
         },
         1},
        {"new, with tags only as lines and with odd stored translations",
         [](Launch& l) {
             PromptItem lines = l.f.makePrompt(QStringLiteral("Tags as lines"), PromptCaptureType::text, "code", {});
             lines.tagsStorage = QStringLiteral("Design\n\n rust\ndesign");
             ASSERT_TRUE(l.f.context().insertPrompt(lines));
             PromptItem odd = l.f.makePrompt(QStringLiteral("Odd tags"), PromptCaptureType::text, "code", {});
             for (const QString& data : {QStringLiteral("not json"), QStringLiteral("{\"de\":\"Reise\"}"),
                                         QStringLiteral("{\"en\":\"design\\/ux\"}")}) {
                 TagEntity tag(QUuid::createUuid(), QStringLiteral("travel"), {}, QDateTime::currentDateTimeUtc(), {});
                 tag.setTranslationsData(data);
                 odd.tagsRelation.append(tag);
             }
             ASSERT_TRUE(l.f.context().insertPrompt(odd));
         },
         2},
        {"the cache file is gone", [](Launch& l) { QFile::remove(l.cacheFile()); }, 4},
        {"the cache file is damaged",
         [](Launch& l) {
             QByteArray bytes = FoldedTextCache::load(l.cacheFile()).serialized();
             ASSERT_GT(bytes.size(), 40);
             bytes.chop(5);
             writeOutside(l.cacheFile(), bytes);
         },
         4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IndexFixture f;
        Launch launch{f, {}};
        f.indexedContext(); // the index over the empty library has read it
        for (const QString& text : kStoredTexts) {
            launch.stored.append(f.makePrompt(text, PromptCaptureType::text, "writing", {"design", "budget"}));
            ASSERT_TRUE(f.context().insertPrompt(launch.stored.last()));
        }
        waitUntilSettled(launch.stored);
        EXPECT_EQ(launch.relaunch(), kStoredTexts.size()) << "the first launch knows no file";
        ASSERT_TRUE(QFile::exists(launch.cacheFile()));

        f.index.reset();
        ASSERT_NO_FATAL_FAILURE(row.changeWhileClosed(launch));
        EXPECT_EQ(launch.relaunch(), row.filesRead);
        f.expectEquivalent(kLaunchProbes);

        // The launch after that finds everything as it left it.
        waitUntilSettled(f.prompts());
        launch.relaunch();
        EXPECT_EQ(launch.relaunch(), 0);
        f.expectEquivalent(kLaunchProbes);
    }
}

// A full read leaves nothing of the library in memory that it does not need:
// the texts it read are not kept in the file store's cache, and the stamps
// of the files are loaded again for the next full read of the same run,
// which then reads no file it knows.
TEST(LaunchRead, AFullReadKeepsNoTextsAndALaterOneReadsNoKnownFile)
{
    IndexFixture f;
    Launch launch{f, {}};
    f.indexedContext();
    for (const QString& text : kStoredTexts) {
        launch.stored.append(f.makePrompt(text, PromptCaptureType::text, "writing", {"design"}));
        ASSERT_TRUE(f.context().insertPrompt(launch.stored.last()));
    }
    waitUntilSettled(launch.stored);
    ASSERT_EQ(launch.relaunch(), kStoredTexts.size());
    for (const PromptItem& p : launch.stored)
        EXPECT_FALSE(f.files.cachedText(*p.textFilePath)) << "cached: " << p.textFilePath->toStdString();

    // A new interface language makes the same index read the library again.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    QSignalSpy rebuilt(f.index.get(), &CaptureLibraryIndex::rebuilt);
    f.expectEquivalent(kLaunchProbes);
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(f.index->filesReadByLastRebuild(), 0);
}
