/*
 * Checks the launch clean-up of the store's folder: which files a sweep deletes, when it declines
 * to delete, and how file modes are narrowed. The fixture tests create real files with set ages or
 * modes, call LaunchHousekeeping, then read the folder or the mode bits back. Rows inserted
 * through context() decide which files count as owned, so they have to be in place before a sweep
 * runs.
 */
#include "StoreFixture.h"

#include "core/store/LaunchHousekeeping.h"
#include "core/store/PromptFileNames.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <utime.h>

using namespace kestrum;
using kestrum::test::writeAll;

namespace {

// A failed ASSERT_EQ leaves only this helper: the test is marked failed, but its body goes on.
void setMode(const QString& path, unsigned m)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), m), 0) << path.toStdString();
}

// Sets the file's modification time `seconds` before now.
void age(const QString& path, qint64 seconds)
{
    const qint64 when = QDateTime::currentSecsSinceEpoch() - seconds;
    struct utimbuf times {time_t(when), time_t(when)};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

class LaunchHousekeepingTest : public test::StoreFixture {
protected:
    QString data() const { return dir.filePath("Kestrum/Data"); }

    // Ages the file after writing it, because a write sets the modification time back to now.
    QString file(const QString& name, qint64 ageSeconds)
    {
        const QString path = QDir(data()).filePath(name);
        writeAll(path, "content");
        age(path, ageSeconds);
        return path;
    }

    // System and Hidden keep broken links and dot files in the list, so counts taken from it
    // include them.
    QStringList dataFiles() const { return QDir(data()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name); }
};

} // namespace

TEST_F(LaunchHousekeepingTest, OldFilesThatNoPromptOwnsAreRemovedAndEverythingElseKept)
{
    QDir().mkpath(data());
    PromptItem owned = StoreFixture::fullPrompt();
    // Stored paths may name files of another identifier (an imported library).
    const QUuid named = QUuid::createUuid();
    owned.textFilePath = QDir(data()).filePath(PromptFileNames::text(named));
    // With no image path in the row, the image file below can be kept only because its name
    // carries the prompt's id.
    owned.imageFilePath = std::nullopt;
    ASSERT_TRUE(context().insertPrompt(owned));

    const QUuid orphan = QUuid::createUuid();
    const QUuid young = QUuid::createUuid();
    const QStringList kept = {
        file(PromptFileNames::text(named), 3600),           // named by a row
        file(PromptFileNames::image(owned.id), 3600),       // the prompt's own id
        file(PromptFileNames::version(owned.id, 3), 3600),  // a version of it
        file(PromptFileNames::text(young), 5),              // a capture may still be saving it
        file("notes.txt", 3600),                            // not ours to judge
        file(PromptFileNames::text(orphan).toLower(), 3600), // not a name we write
    };
    file(PromptFileNames::text(orphan), 3600);
    // At 120 seconds this is the youngest file to go, while the one aged 5 seconds stays, so the
    // grace period must lie between the two.
    file(PromptFileNames::image(orphan), 120);
    file(PromptFileNames::version(orphan, 2), 3600);
    // A link named like a prompt file is left alone, and what it points at too.
    const QString target = dir.filePath("outside.txt");
    writeAll(target, "outside");
    ASSERT_TRUE(QFile::link(target, QDir(data()).filePath(PromptFileNames::text(QUuid::createUuid()))));

    // Three removals fit the floor of 4 for a small folder; with five orphans the sweep would go
    // over it and return 0.
    EXPECT_EQ(LaunchHousekeeping::removeOrphanFiles(context(), data(), QDateTime::currentDateTimeUtc()), 3);
    QStringList expected;
    for (const QString& path : kept)
        expected.append(QFileInfo(path).fileName());
    QStringList remaining = dataFiles();
    // The extra entry is the link, which is listed with the files but is not in `kept`.
    EXPECT_EQ(remaining.size(), expected.size() + 1);
    for (const QString& name : expected)
        EXPECT_TRUE(remaining.contains(name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
    for (const QString& name : {PromptFileNames::text(orphan), PromptFileNames::image(orphan),
                                PromptFileNames::version(orphan, 2)})
        EXPECT_FALSE(remaining.contains(name)) << name.toStdString();

    // A second launch finds nothing more to do.
    EXPECT_EQ(LaunchHousekeeping::removeOrphanFiles(context(), data(), QDateTime::currentDateTimeUtc()), 0);
}

TEST_F(LaunchHousekeepingTest, LooseModesAreTightenedAndNoPermissionIsEverAdded)
{
    QDir().mkpath(data());
    const QString root = dir.filePath("Kestrum");
    const QString store = storePath();
    const QString config = dir.filePath("config/Kestrum/Kestrum.conf");
    writeAll(config, "[General]\n");
    // An age of 0 makes both files too young for the sweep that run() also does, so they still
    // exist when their modes are read.
    const QString prompt = file(PromptFileNames::text(QUuid::createUuid()), 0);
    const QString readOnly = file(PromptFileNames::text(QUuid::createUuid()), 0);
    const QString backups = QDir(root).filePath("Backups");
    QDir().mkpath(backups);

    setMode(root, 0755);
    setMode(data(), 0775);
    setMode(backups, 0777);
    setMode(QFileInfo(config).absolutePath(), 0755);
    setMode(store, 0644);
    setMode(config, 0666);
    setMode(prompt, 0644);
    setMode(readOnly, 0444);

    LaunchHousekeeping::run(context(), store, config, false);

    struct Expect {
        QString path;
        unsigned mode;
    };
    // Folders keep at most the bits of 0700 and files those of 0600. A read-only file shows that
    // bits are masked, not assigned: 0444 & 0600 gives 0400, without owner write.
    const Expect expected[] = {
        {root, 0700}, {data(), 0700}, {backups, 0700}, {QFileInfo(config).absolutePath(), 0700},
        {store, 0600}, {config, 0600}, {prompt, 0600}, {readOnly, 0400},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(test::permissionBits(e.path), e.mode) << e.path.toStdString();
}

TEST_F(LaunchHousekeepingTest, ModesOfLinksAndWhatTheyPointAtAreLeftAlone)
{
    const QString outside = dir.filePath("outside");
    QDir().mkpath(outside);
    setMode(outside, 0755);
    const QString link = dir.filePath("linked");
    ASSERT_TRUE(QFile::link(outside, link));
    const QString outsideFile = dir.filePath("outside.conf");
    writeAll(outsideFile, "x");
    setMode(outsideFile, 0644);
    const QString fileLink = dir.filePath("linked.conf");
    ASSERT_TRUE(QFile::link(outsideFile, fileLink));

    // chmod follows links, so a link that was not skipped would show up as a changed mode on its
    // target.
    EXPECT_EQ(LaunchHousekeeping::tightenModes({link}, {fileLink}), 0);
    EXPECT_EQ(test::permissionBits(outside), 0755u);
    EXPECT_EQ(test::permissionBits(outsideFile), 0644u);
}

TEST(LaunchHousekeepingLimit, ASweepMayRemoveAFewFilesOrATwentiethOfALargeFolderAtMostAThousand)
{
    // A twentieth, held between 4 and 1000: 100 / 20 gives 5, while 100000 / 20 gives 5000 and is
    // cut to 1000.
    const struct { int files; int limit; } cases[] = {
        {0, 4}, {6, 4}, {99, 4}, {100, 5}, {2000, 100}, {20000, 1000}, {100000, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaunchHousekeeping::orphanRemovalLimit(c.files), c.limit) << c.files;
}

// More unowned files than a killed capture or an interrupted delete leaves
// means the store and the folder do not belong together: nothing is removed.
TEST_F(LaunchHousekeepingTest, ASweepThatWouldRemoveMoreThanItsShareRemovesNothing)
{
    // The share is taken of all files, orphans included. Both 95 + 5 and 94 + 6 make 100 files and
    // a limit of 5, so five orphans go but six all stay.
    const struct {
        int ownedPrompts;
        int orphans;
        int removed;
    } cases[] = {
        {0, 1, 0},   // a store without prompts owns nothing to judge by
        {1, 4, 4},   // the floor
        {1, 5, 0},
        {95, 5, 5},  // 100 files: a twentieth
        {94, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownedPrompts << " owned, " << c.orphans << " unowned");
        // Empties the store so that each case starts afresh; in the first round the list is empty
        // and must still be accepted.
        ASSERT_TRUE(context().deletePrompts([&] {
            QList<QUuid> ids;
            // The copy keeps the list alive for the loop; value() alone would refer into a
            // temporary optional that is already gone.
            for (const PromptItem& p : QList<PromptItem>(context().fetchAllPrompts().value()))
                ids.append(p.id);
            return ids;
        }()));
        QDir(data()).removeRecursively();
        QDir().mkpath(data());
        for (int i = 0; i < c.ownedPrompts; ++i) {
            PromptItem p = StoreFixture::fullPrompt();
            p.textFilePath = QDir(data()).filePath(PromptFileNames::text(p.id));
            p.imageFilePath = std::nullopt;
            p.versions.clear();
            ASSERT_TRUE(context().insertPrompt(p));
            file(PromptFileNames::text(p.id), 3600);
        }
        QStringList orphans;
        for (int i = 0; i < c.orphans; ++i)
            orphans.append(QFileInfo(file(PromptFileNames::text(QUuid::createUuid()), 3600)).fileName());

        EXPECT_EQ(LaunchHousekeeping::removeOrphanFiles(context(), data(), QDateTime::currentDateTimeUtc()), c.removed);
        const QStringList remaining = dataFiles();
        EXPECT_EQ(remaining.size(), c.ownedPrompts + c.orphans - c.removed);
        int orphansLeft = 0;
        // The total alone would not show whether an owned file had gone in place of an orphan.
        for (const QString& name : std::as_const(orphans))
            orphansLeft += remaining.contains(name) ? 1 : 0;
        EXPECT_EQ(orphansLeft, c.orphans - c.removed);
    }
}

// A store made at this launch owns nothing yet: the launch sweeps nothing.
TEST_F(LaunchHousekeepingTest, TheLaunchSweepsNothingAgainstAStoreMadeAtThisLaunch)
{
    QDir().mkpath(data());
    PromptItem owned = StoreFixture::fullPrompt();
    ASSERT_TRUE(context().insertPrompt(owned));
    const QString orphan = file(PromptFileNames::text(QUuid::createUuid()), 3600);

    // The store has a prompt and the orphan is old enough, so only the last argument holds the
    // sweep back. The order matters: the call with false deletes the file.
    LaunchHousekeeping::run(context(), storePath(), QString(), true);
    EXPECT_TRUE(QFileInfo::exists(orphan));
    LaunchHousekeeping::run(context(), storePath(), QString(), false);
    EXPECT_FALSE(QFileInfo::exists(orphan));
}
