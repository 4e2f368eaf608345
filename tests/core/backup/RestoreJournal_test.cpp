/*
 * Tests that a restore cut short can be settled at the next launch, leaving either the old library
 * or the restored one. The fixture builds a backup and then changes the library, so old and new
 * states differ and can be compared as text. Parameterised tests fork a child that kills itself at
 * a chosen step of the swap, after which the parent runs the recovery on the same store and data
 * folder. The remaining tests cover which folders recovery touches, how the journal is parsed,
 * whether writers are held up during a restore, and the check that decides if the data folder
 * needs listing.
 */
#include "BackupFixture.h"

#include "core/backup/BackupWriter.h"
#include "core/store/Database.h"
#include "core/store/RestoreJournal.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QSemaphore>
#include <QThread>
#include <QtConcurrent>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// A tag record without the tag engine: the same in a forked child and here.
TagEntity plainTag(const QString& name)
{
    // The id is new on each call while the timestamp is fixed. Descriptions can still be compared
    // because describe() prints a tag's canonical name and colour, not its id.
    return TagEntity(QUuid::createUuid(), name, {{QStringLiteral("en"), name}},
                     QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), {});
}

// Sixteen hex digits, the first 8 bytes of the hash, are enough to tell test files apart. A file
// that cannot be opened gives "missing", which can never equal a digest because it is shorter and
// not hex.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().left(16);
}

// The library as a user sees it, free of the folder it lives in and of the
// ids a restore makes up: records by prompt id, files by name and content.
QString describe(ModelContext& context, const QString& dataFolder)
{
    QStringList out;
    // A failed fetch counts as an empty library, so it shows up as a difference in the compared
    // text rather than as an error here.
    QList<PromptItem> prompts = context.fetchAllPrompts().value_or(QList<PromptItem>());
    // Prompt ids survive a restore, so sorting by them makes the text independent of the order in
    // which the store returns records.
    std::sort(prompts.begin(), prompts.end(), [](const PromptItem& a, const PromptItem& b) {
        return a.id.toString() < b.id.toString();
    });
    for (const PromptItem& p : prompts) {
        out << QStringList{p.id.toString(), p.title, p.category, p.sourceApp, p.captureTypeRaw, p.tagsStorage,
                           QString::number(p.clickCount), QString::number(p.rating),
                           p.createdAt.toString(Qt::ISODate),
                           p.textFilePath ? QFileInfo(*p.textFilePath).fileName() + ":" + digest(*p.textFilePath) : "-",
                           p.imageFilePath ? QFileInfo(*p.imageFilePath).fileName() + ":" + digest(*p.imageFilePath) : "-",
                           QString::number(p.currentVersionNumber)}
                   .join('|');
        for (const PromptVersion& v : p.versions)
            out << QString("  v|%1|%2:%3|%4").arg(v.versionNumber).arg(QFileInfo(v.textFilePath).fileName(),
                                                                       QString(digest(v.textFilePath)),
                                                                       QString::number(v.characterCount));
        for (const TagEntity& t : p.tagsRelation)
            out << "  t|" + t.canonical + "|" + t.colorHex;
    }
    // Files are listed from the disk as well as through the records, so a stray file that no
    // record points to also changes the description. Hidden files count too, which is why a
    // staging folder must be gone before this is called.
    QStringList files;
    for (QDirIterator it(dataFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        files << QDir(dataFolder).relativeFilePath(path) + " " + digest(path);
    }
    files.sort();
    return (out + files).join('\n');
}

// Polls for up to 20 seconds and reports the result instead of blocking on the future. A test can
// then record that a task is stuck and still go on to release whatever holds it.
template <typename T>
bool finishesSoon(const QFuture<T>& future)
{
    QDeadlineTimer deadline(20000);
    while (!future.isFinished() && !deadline.hasExpired())
        QThread::msleep(2);
    return future.isFinished();
}

class RestoreJournalTest : public BackupFixture {
protected:
    // The swap probe is static state of BackupRestore and outlives a single test. It is cleared
    // here and again in TearDown, so that a probe from one test cannot fire in another.
    void SetUp() override
    {
        BackupFixture::SetUp();
        BackupRestore::setSwapProbe({});
    }
    void TearDown() override { BackupRestore::setSwapProbe({}); }

    // Stages the archive in the fixture's data folder without applying it. Returns null when the
    // result holds something other than a staged restore, so callers assert on the pointer first.
    std::shared_ptr<StagedRestore> prepare(const QString& archive)
    {
        auto result = BackupRestore::prepare(*zip, archive, dataFolder());
        auto* staged = std::get_if<std::shared_ptr<StagedRestore>>(&result);
        return staged ? *staged : nullptr;
    }

    // A backup of one library, then another library in its place that
    // shares some prompts with it (changed since) and has some of its own.
    QString twoLibraries()
    {
        Spec a;
        a.title = "kept, text changed later";
        a.text = "the backup's text";
        a.tags = {"alpha", "beta"};
        a.tagColours = {{"alpha", "34C759"}};
        a.versions = {{1, "first"}, {2, "second"}};
        const PromptItem kept = addPrompt(a);
        Spec shot;
        // This prompt has an image and no text, so the backup also covers a record without a text
        // file.
        shot.title = "screenshot";
        shot.text = std::nullopt;
        shot.image = jpeg(3);
        shot.type = PromptCaptureType::screenshot;
        const PromptItem picture = addPrompt(shot);
        Spec gone;
        gone.title = "only in the backup";
        gone.image = jpeg(4);
        gone.type = PromptCaptureType::textWithScreenshot;
        const PromptItem onlyThen = addPrompt(gone);
        for (int i = 0; i < 12; ++i) {
            Spec s;
            s.title = QString("backup prompt %1").arg(i);
            s.text = QString("text %1").arg(i);
            addPrompt(s);
        }
        const QString archive = writeBackup();

        // From here the library drifts away from the archive: one text is saved again, one prompt
        // is deleted with its files, one image is overwritten and nine new prompts are added. A
        // restore therefore has files to replace, to bring back and to take away.
        EXPECT_TRUE(files->saveText("the current text", kept.id));
        EXPECT_TRUE(context().deletePrompts({onlyThen.id}));
        files->deleteFiles(onlyThen.id);
        // The image is rewritten under its old name, so only its content tells the two libraries
        // apart. A comparison by file name alone would miss it.
        QFile image(*picture.imageFilePath);
        EXPECT_TRUE(image.open(QIODevice::WriteOnly | QIODevice::Truncate));
        image.write(jpeg(30));
        image.close();
        for (int i = 0; i < 9; ++i) {
            Spec s;
            s.title = QString("current prompt %1").arg(i);
            s.text = QString("current text %1").arg(i);
            s.versions = {{1, QString("current v1 %1").arg(i)}};
            // Prompts 0, 3 and 6 get an image, so the current library mixes prompts with and
            // without one.
            if (i % 3 == 0)
                s.image = jpeg(100 + i);
            addPrompt(s);
        }
        return archive;
    }

    // The archive restored whole into a library of its own.
    QString restoredElsewhere(const QString& archive)
    {
        // Declared before the store, so it is destroyed after it: the database is closed before
        // its folder is deleted.
        QTemporaryDir other;
        QString error;
        auto store = AppModelContainer::open(other.filePath("store.sqlite"), &error);
        EXPECT_TRUE(store) << error.toStdString();
        FileStorageManager otherFiles(other.filePath("Data"));
        auto result = BackupRestore::prepare(*zip, archive, otherFiles.baseDirectory());
        auto* staged = std::get_if<std::shared_ptr<StagedRestore>>(&result);
        EXPECT_TRUE(staged);
        if (!staged || !store)
            return {};
        EXPECT_TRUE(BackupRestore::apply(**staged, store->mainContext(), otherFiles, plainTag, &error))
            << error.toStdString();
        // Drops the staged restore before the folder is described. Otherwise any staging files
        // still in the data folder would be listed as part of the library.
        staged->reset();
        return describe(store->mainContext(), otherFiles.baseDirectory());
    }
};

// One moment at which to kill the restore. The step is a function of the total because the number
// of moves is not known until the swap runs; committed tells which library the recovery must then
// leave.
struct KillPoint {
    const char* what;
    std::function<qsizetype(qsizetype total)> step;
    bool committed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// KillPoint. It makes failure messages show the label.
void PrintTo(const KillPoint& point, std::ostream* out)
{
    *out << point.what;
}

class RestoreKilled : public RestoreJournalTest, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(RestoreKilled, NextLaunchLeavesTheOldOrTheNewLibraryWhole)
{
    const KillPoint point = GetParam();
    const QString archive = twoLibraries();
    const QString expectedNew = restoredElsewhere(archive);
    const QString oldSnapshot = snapshot();
    const QString oldDescription = describe(context(), dataFolder());
    // If both libraries looked the same, the checks below could not tell an undone restore from a
    // finished one.
    ASSERT_NE(expectedNew, oldDescription);
    std::shared_ptr<StagedRestore> staged = prepare(archive);
    ASSERT_TRUE(staged);
    // The child is killed: nothing of it cleans up, as after a real kill.
    staged->folder->setAutoRemove(false);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QString error;
        // An SQLite connection must not be carried across fork(), so the child opens its own to
        // the same store.
        std::unique_ptr<Database> db = AppModelContainer::openConnection(container->path(), &error);
        // The child leaves through _exit, which skips destructors and exit handlers that belong to
        // the parent's copy of the test. Codes 2 and 3 tell a failed open from a restore that ran
        // past the kill point.
        if (!db)
            ::_exit(2);
        ModelContext worker(*db);
        BackupRestore::setSwapProbe([&](qsizetype step, qsizetype total) {
            // SIGKILL cannot be caught, so no destructor or rollback code runs in the child. Disk
            // and database stay exactly as they were at this step.
            if (step == point.step(total))
                ::kill(::getpid(), SIGKILL);
        });
        BackupRestore::apply(*staged, worker, *files, plainTag, &error);
        ::_exit(3); // the probe never fired
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that exited by itself fails here, so a kill point that is never reached cannot pass
    // for a successful recovery.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << point.what << " status " << status;
    // Shows that the kill really left something behind for the recovery to settle.
    ASSERT_FALSE(leftovers().isEmpty()) << point.what;

    // The next launch, before anything reads the library.
    const RestoreJournal::Outcome outcome = RestoreJournal::recover(context(), dataFolder());
    EXPECT_EQ(outcome.kept, 0);
    EXPECT_TRUE(leftovers().isEmpty()) << point.what;
    // After the commit the records are new ones with ids made up by the restore, so the library is
    // compared by description. Before it, the old library must be back as it was, and the stricter
    // snapshot applies.
    if (point.committed) {
        EXPECT_EQ(outcome.finished, 1);
        EXPECT_EQ(describe(context(), dataFolder()), expectedNew) << point.what;
    } else {
        EXPECT_EQ(outcome.undone, 1);
        EXPECT_EQ(snapshot(), oldSnapshot) << point.what;
    }
    // A second launch finds nothing left to do.
    const RestoreJournal::Outcome again = RestoreJournal::recover(context(), dataFolder());
    EXPECT_EQ(again.finished + again.undone + again.removed + again.kept, 0);
}

// With 20 moves the kills fall at steps 0, 1, 10, 15, 19, 20 and 21. Step total comes after the
// last move but before the commit, and total + 1 after the commit, so only the last case expects
// the new library. Tests are named by index because GoogleTest allows no spaces or commas in
// parameter names.
INSTANTIATE_TEST_SUITE_P(
    AtEveryStage, RestoreKilled,
    ::testing::Values(KillPoint{"first move", [](qsizetype) { return qsizetype(0); }, false},
                      KillPoint{"second move", [](qsizetype) { return qsizetype(1); }, false},
                      KillPoint{"middle move", [](qsizetype total) { return total / 2; }, false},
                      KillPoint{"three quarters", [](qsizetype total) { return total * 3 / 4; }, false},
                      KillPoint{"last move", [](qsizetype total) { return total - 1; }, false},
                      KillPoint{"all moved, not committed", [](qsizetype total) { return total; }, false},
                      KillPoint{"committed, not cleaned up", [](qsizetype total) { return total + 1; }, true}),
    [](const ::testing::TestParamInfo<KillPoint>& info) { return std::to_string(info.index); });

TEST_F(RestoreJournalTest, LaunchSettlesOnlyWhatARestoreLeft)
{
    const QString archive = twoLibraries();
    const QString before = snapshot();
    // Killed while staging: no journal, nothing moved yet.
    std::shared_ptr<StagedRestore> staging = prepare(archive);
    ASSERT_TRUE(staging);
    staging->folder->setAutoRemove(false);
    // A journal that does not read (not ours, or damaged) is left alone.
    const QString foreign = dataFolder() + "/" + RestoreJournal::stagingPrefix + "foreign";
    ASSERT_TRUE(QDir().mkpath(foreign));
    writeAll(foreign + "/" + RestoreJournal::fileName, "kestrum-restore-journal 1\nnot a token\n");
    // A folder of another name is none of the launch's business.
    ASSERT_TRUE(QDir().mkpath(dataFolder() + "/kept-folder"));

    const RestoreJournal::Outcome outcome = RestoreJournal::recover(context(), dataFolder());
    // One folder is removed (staged, without a journal) and one kept (its journal does not parse).
    // The folder without the staging prefix appears in neither count.
    EXPECT_EQ(outcome.removed, 1);
    EXPECT_EQ(outcome.kept, 1);
    EXPECT_EQ(outcome.undone + outcome.finished, 0);
    EXPECT_FALSE(QFileInfo::exists(staging->folder->path()));
    EXPECT_TRUE(QFileInfo::exists(foreign + "/" + RestoreJournal::fileName));
    EXPECT_TRUE(QFileInfo(dataFolder() + "/kept-folder").isDir());
    // The test's own folders go first, so that the snapshot compares just the library's content.
    QDir(foreign).removeRecursively();
    QDir(dataFolder() + "/kept-folder").removeRecursively();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(RestoreJournalTest, JournalReadsBackWhatWasWritten)
{
    const QString folder = dir.filePath("staging");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The paths include a space and a line break in folder names. The journal is made of lines, so
    // a name with a line break has to come back whole and not as two entries.
    RestoreJournal::Moves moves{QUuid::createUuid(), {id + ".txt", "sub dir/" + id + "_v2.txt", "odd\nname/" + id + ".jpg"},
                                {id + ".txt", id + "_v2.txt"}};
    ASSERT_TRUE(RestoreJournal::write(folder, moves));
    const std::optional<RestoreJournal::Moves> back = RestoreJournal::read(folder);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->token, moves.token);
    EXPECT_EQ(back->replaced, moves.replaced);
    EXPECT_EQ(back->staged, moves.staged);

    // Anything that could lead a move out of the data folder, or a journal
    // cut short, reads as no journal.
    const QByteArray head = "kestrum-restore-journal 1\n" + moves.token.toByteArray(QUuid::WithoutBraces) + "\n";
    // A valid tail: a count of one staged file, its name and the closing "end". Put after a bad
    // first list, it ensures that the first list is the reason for the rejection.
    const QByteArray staged = "1\n" + (id + ".txt").toUtf8() + "\nend\n";
    // In order: a replaced path that climbs out, an absolute one, a staged path that climbs out, a
    // name without a prompt id, a journal without its last 4 bytes ("end" and the line break), and
    // a count of 5 with fewer lines behind it.
    for (const QByteArray& bad : {head + "1\n../" + id.toUtf8() + ".txt\n" + staged,
                                  head + "1\n/etc/" + id.toUtf8() + ".txt\n" + staged,
                                  head + "0\n1\n../" + id.toUtf8() + ".txt\nend\n",
                                  head + "0\n1\nnot-a-prompt-file.txt\nend\n",
                                  head + "0\n" + staged.left(staged.size() - 4),
                                  head + "5\n" + staged}) {
        writeAll(folder + "/" + RestoreJournal::fileName, bad);
        EXPECT_FALSE(RestoreJournal::read(folder)) << bad.toStdString();
    }
}

TEST_F(RestoreJournalTest, WritersWaitOnlyForTheSwapNotTheWholeRestore)
{
    Spec s;
    // The tag is what makes apply() call the tag maker below, which is where the test holds the
    // restore. Without that call the wait on inRecords would never end.
    s.tags = {"tagged"};
    for (int i = 0; i < 20; ++i)
        addPrompt(s);
    const QString archive = writeBackup();
    std::shared_ptr<StagedRestore> staged = prepare(archive);
    ASSERT_TRUE(staged);

    // The restore stops inside its transaction, while it makes records.
    QSemaphore inRecords, goOn;
    QFuture<QString> restoring = QtConcurrent::run([&] {
        QString error;
        std::unique_ptr<Database> db = AppModelContainer::openConnection(container->path(), &error);
        if (!db) {
            // Wakes the main thread even when the store cannot be opened. The test then fails on
            // the returned error instead of hanging.
            inRecords.release();
            return error;
        }
        ModelContext worker(*db);
        bool first = true;
        const bool ok = BackupRestore::apply(*staged, worker, *files, [&](const QString& name) {
            // Only the first call stops. goOn is released once, so a second wait would block for
            // good.
            if (std::exchange(first, false)) {
                inRecords.release();
                goOn.acquire();
            }
            return plainTag(name);
        }, &error);
        return ok ? QString() : error;
    });
    inRecords.acquire();
    // Meanwhile a prompt file is written (as a capture or an editor save
    // writes one): it does not wait for the restore to end.
    const QUuid other = QUuid::createUuid();
    QFuture<bool> writing = QtConcurrent::run([&] { return files->saveText("written meanwhile", other).has_value(); });
    // The result is stored and checked only after goOn is released. Had the writer been waiting
    // for the restore, asking for its result first would deadlock.
    const bool wroteWhileRestoring = finishesSoon(writing);
    goOn.release();
    EXPECT_TRUE(wroteWhileRestoring);
    EXPECT_TRUE(writing.result());
    // Waiting for both results also keeps the semaphores and the staged restore alive until the
    // tasks that hold references to them have ended.
    EXPECT_EQ(restoring.result(), QString());
    // A file of no prompt of either library is not the restore's to move.
    EXPECT_EQ(readAll(files->textFilePath(other)), "written meanwhile");
}

} // namespace

// The launch step lists the data folder only when it may hold a staging
// folder; a folder of files alone is recognised from its link count where
// the file system keeps one per subfolder.
TEST(RestoreJournalFolders, AFolderOfFilesIsNotListedAndAnyFolderInsideIs)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("Data");
    ASSERT_TRUE(QDir().mkpath(data));
    for (int i = 0; i < 5; ++i) {
        QFile f(data + QStringLiteral("/%1.txt").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // On file systems that count this way, a folder has 2 links plus one per subfolder, so five
    // files leave it at 2 and a folder inside makes it 3. Elsewhere the answer may be true even
    // for files alone, which is noted here and decides the skip at the end.
    const bool listedWithFilesOnly = RestoreJournal::mayHoldFolders(data);
    // Any subfolder must give true, whatever its name, since a link count tells nothing about
    // names. Each is removed again so that the next pass starts from files alone.
    for (const char* name : {".kestrum-restore-1", "other"}) {
        SCOPED_TRACE(name);
        const QString inside = data + u'/' + QLatin1String(name);
        ASSERT_TRUE(QDir().mkpath(inside));
        EXPECT_TRUE(RestoreJournal::mayHoldFolders(data));
        ASSERT_TRUE(QDir(inside).removeRecursively());
    }
    // A path that is a file or does not exist also answers true: false is kept for a folder known
    // to hold no subfolders.
    EXPECT_TRUE(RestoreJournal::mayHoldFolders(data + QStringLiteral("/0.txt")));
    EXPECT_TRUE(RestoreJournal::mayHoldFolders(dir.filePath("missing")));
    // The skip comes last so that the checks above, which hold on any file system, still run.
    if (listedWithFilesOnly)
        GTEST_SKIP() << "this file system does not count subfolders in a folder's link count";
    EXPECT_EQ(RestoreJournal::mayHoldFolders(data), false);
}
