/*
 * Drives a BackupManager over a real store and real folders, and checks its results through its
 * signals, its backup list and the files on disk. Creating, restoring and importing share one busy
 * flag: the call returns whether the work was accepted, and the outcome comes later, so tests wait
 * for idle before they look. Exports have their own flag and end with the exported signal.
 * Failures arrive as a title key, a message key and a detail text, which the tests compare as they
 * stand.
 */
#include "BackupFixture.h"

#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/L10n.h"
#include "core/store/Database.h"

#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <future>
#include <thread>
#include <sys/stat.h>
#include <utime.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Adds a manager to the fixture. It is built after the base SetUp(), since services() needs the
// store and files made there. As a member of the derived class it is also destroyed before them,
// which the raw pointers it was given require.
class BackupManagerTest : public BackupFixture {
protected:
    void SetUp() override
    {
        BackupFixture::SetUp();
        manager = std::make_unique<BackupManager>(services());
    }
    // Waits until the running operation let go of the busy flag.
    void waitIdle()
    {
        // The macro runs the event loop while it polls, so events posted to this thread are
        // handled during the wait. A plain sleep would leave them queued.
        QTRY_VERIFY_WITH_TIMEOUT(!manager->isBusy(), 60000);
    }
    void touch(const QString& path, qint64 secondsSinceEpoch)
    {
        // Access and modification time are set alike. Tests use this to decide which archive
        // counts as older, without waiting between writes.
        utimbuf times{secondsSinceEpoch, secondsSinceEpoch};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }
    QString makeArchive(const QString& name, qint64 mtime)
    {
        const QString path = backupFolder() + "/" + name;
        // The archive is valid but holds no prompts. Its time is set afterwards, because writing
        // the file would replace it with the current time.
        EXPECT_TRUE(ArchiveBuilder().file("data.json", documentJson({})).folder("Images/").write(path));
        touch(path, mtime);
        return path;
    }
    // Runs an export to its end; its outcome.
    bool exportAndWait(const BackupInfo& info, const QString& destination)
    {
        // The spy is connected before the export starts, so the signal cannot be missed however
        // fast the copy is.
        QSignalSpy done(manager.get(), &BackupManager::exported);
        manager->exportArchive(info, destination);
        EXPECT_TRUE(manager->isExporting());
        // On a timeout the macro executes a bare return, which a function returning bool does not
        // allow, so it sits in a lambda. That return leaves only the lambda, which is why the
        // count is checked again below.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 60000); }();
        EXPECT_FALSE(manager->isExporting());
        return done.count() == 1 && done[0][0].toString() == destination && done[0][1].toBool();
    }
    QStringList names() const
    {
        // File names in the list's own order, so the first one is the manager's first entry.
        QStringList out;
        for (const BackupInfo& b : manager->backups())
            out << b.id;
        return out;
    }
    std::unique_ptr<BackupManager> manager;
};

} // namespace

TEST_F(BackupManagerTest, CreateWritesListsAndDropsAConcurrentStart)
{
    Spec s;
    s.image = jpeg(1);
    addPrompt(s);
    QSignalSpy listChanged(manager.get(), &BackupManager::backupsChanged);
    QSignalSpy failed(manager.get(), &BackupManager::failed);
    EXPECT_TRUE(manager->createBackup());
    EXPECT_TRUE(manager->isBusy());
    // A refused start returns false and emits nothing. The empty info and the path without a file
    // would otherwise be errors, but failed stays at 0 because neither call gets that far.
    EXPECT_FALSE(manager->createBackup()) << "a second create while one runs is dropped";
    EXPECT_FALSE(manager->restoreBackup({}));
    EXPECT_FALSE(manager->importBackup(dir.filePath("x.kestrumbackup")));
    waitIdle();
    EXPECT_EQ(failed.count(), 0);
    // The list already holds the new archive once the manager is idle; no refresh() is called
    // here.
    ASSERT_EQ(manager->backups().size(), 1);
    EXPECT_GE(listChanged.count(), 1);
    EXPECT_TRUE(manager->backups()[0].id.startsWith("Kestrum-"));
    EXPECT_GT(manager->backups()[0].byteCount, 0);

    // Same minute again: a second file, named with (2).
    EXPECT_TRUE(manager->createBackup());
    waitIdle();
    ASSERT_EQ(manager->backups().size(), 2);
    EXPECT_TRUE(names().join(',').contains(" (2).kestrumbackup")) << names().join(',').toStdString();
}

TEST_F(BackupManagerTest, PruningKeepsTheNewestTwentyArchivesOnly)
{
    // Names are padded to two digits, b00 to b20, and each is an hour younger than the one before:
    // b00 is at 1700000000 and b20 at 1700072000. That makes 21 archives, one over the limit.
    for (int i = 0; i < 21; ++i)
        makeArchive(QString("b%1.kestrumbackup").arg(i, 2, 10, QChar('0')), 1700000000 + i * 3600);
    writeAll(backupFolder() + "/notes.txt", "keep me");
    writeAll(backupFolder() + "/other.KESTRUMBACKUP", "not ours by name");
    // At 1000 seconds this file is older than all the others, so it would be the first to go if it
    // counted. Its survival shows that the extension is matched with its case.
    touch(backupFolder() + "/other.KESTRUMBACKUP", 1000);
    // The limit is enforced on the folder alone, without the manager, so the list has to be read
    // again before it is checked.
    BackupManager::enforceLimit(backupFolder(), BackupManager::maximumBackups);
    manager->refresh();
    EXPECT_EQ(manager->backups().size(), 20);
    EXPECT_FALSE(names().contains("b00.kestrumbackup")) << "the oldest goes";
    EXPECT_EQ(names().first(), "b20.kestrumbackup") << "newest first";
    EXPECT_TRUE(QFile::exists(backupFolder() + "/notes.txt"));
    EXPECT_TRUE(QFile::exists(backupFolder() + "/other.KESTRUMBACKUP"));
}

TEST_F(BackupManagerTest, ImportNamesChecksAndNeverPrunesTheNewCopy)
{
    // Fills the folder to exactly the limit of 20, b00 to b19, so that one import has to push
    // something out.
    for (int i = 0; i < 20; ++i)
        makeArchive(QString("b%1.kestrumbackup").arg(i, 2, 10, QChar('0')), 1700000000 + i * 3600);
    manager->refresh();
    QSignalSpy failed(manager.get(), &BackupManager::failed);

    // An old archive named like one in the folder, as a .zip with brackets.
    const QString outside = dir.filePath("b05 [copy].zip");
    ASSERT_TRUE(ArchiveBuilder().file("data.json", documentJson({itemJson(QUuid::createUuid().toString(QUuid::WithoutBraces))})).folder("Images/").write(outside));
    // This is earlier than b00's 1700000000, so pruning by age alone would drop the fresh import.
    // The new copy has to be exempt, and b00 goes in its place.
    touch(outside, 1600000000);
    EXPECT_TRUE(manager->importBackup(outside));
    waitIdle();
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(names().contains("b05 [copy].kestrumbackup")) << "kept, with our extension, though oldest";
    EXPECT_FALSE(names().contains("b00.kestrumbackup")) << "the oldest of the others made room";
    EXPECT_EQ(manager->backups().size(), 20);
    // The import copies the file byte for byte; only the name changes from .zip.
    EXPECT_EQ(readAll(backupFolder() + "/b05 [copy].kestrumbackup"), readAll(outside));

}

TEST_F(BackupManagerTest, ImportNameClashesGetImportedNames)
{
    QSignalSpy failed(manager.get(), &BackupManager::failed);
    const QString outside = dir.filePath("mine.kestrumbackup");
    ASSERT_TRUE(ArchiveBuilder().file("data.json", documentJson({})).folder("Images/").write(outside));
    // The first import keeps the name. The second and third find it taken and get a name made from
    // the date and time instead.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(manager->importBackup(outside));
        waitIdle();
    }
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(names().contains("mine.kestrumbackup"));
    const QStringList imported = names().filter(QRegularExpression("^Imported "));
    ASSERT_EQ(imported.size(), 2) << names().join(',').toStdString();
    // Group 1 is the date with the minute, group 2 the optional " (2)". Group 2 is an empty string
    // when the suffix is absent.
    static const QRegularExpression form("^Imported (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2})( \\(2\\))?\\.kestrumbackup$");
    const auto first = form.match(imported[0]);
    const auto second = form.match(imported[1]);
    ASSERT_TRUE(first.hasMatch() && second.hasMatch()) << imported.join(',').toStdString();
    // The minute may turn between the two; within one minute the second gets " (2)".
    if (first.captured(1) == second.captured(1)) {
        // Compared as a set, so it does not matter which of the two the list puts first.
        EXPECT_EQ(QSet<QString>({first.captured(2), second.captured(2)}), QSet<QString>({"", " (2)"}));
    }
}

TEST_F(BackupManagerTest, ImportRefusalsCopyNothing)
{
    QSignalSpy failed(manager.get(), &BackupManager::failed);
    const QString v2 = dir.filePath("v2.kestrumbackup");
    ASSERT_TRUE(ArchiveBuilder().file("data.json", documentJson({}, 2)).write(v2));
    const QString unsafe = dir.filePath("unsafe.zip");
    // An entry name with ".." would land outside the target folder when unpacked, so the whole
    // archive is refused, although its data.json is valid.
    ASSERT_TRUE(ArchiveBuilder().file("data.json", documentJson({})).file("../x", "x").write(unsafe));
    const QString text = dir.filePath("notes.txt");
    writeAll(text, "hello");
    const QString notAnImage = dir.filePath("not-an-image.kestrumbackup");
    // The item refers to an image that is present under the right name, but its 5000 bytes are all
    // 'j' and no JPEG. The refusal therefore has to come from the content, not from a missing
    // file.
    ASSERT_TRUE(ArchiveBuilder()
                    .file("data.json", documentJson({itemJson(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                              R"("imageFileName":"a.jpg")")}))
                    .folder("Images/")
                    .file("Images/a.jpg", QByteArray(5000, 'j'))
                    .write(notAnImage));

    // setsBusy tells how far an import gets: the text file is turned down before the busy flag is
    // ever raised, the archives only after it. In all four cases importBackup() still returns true
    // and the refusal comes as a failed signal.
    const struct {
        QString path;
        const char* messageKey;
        bool setsBusy;
    } cases[] = {
        {v2, "backupUnsupportedVersion", true},
        {unsafe, "backupInvalidArchive", true},
        {text, "backupInvalidArchive", false},
        {notAnImage, "backupInvalidArchive", true},
    };
    for (const auto& c : cases) {
        // One spy serves all cases, so it is emptied before each; otherwise the count of 1 would
        // hold for the first case only.
        failed.clear();
        QSignalSpy busy(manager.get(), &BackupManager::busyChanged);
        EXPECT_TRUE(manager->importBackup(c.path));
        waitIdle();
        ASSERT_EQ(failed.count(), 1) << c.path.toStdString();
        EXPECT_EQ(failed[0][0].toString(), "importFailed");
        EXPECT_EQ(failed[0][1].toString(), c.messageKey);
        EXPECT_EQ(busy.count() > 0, c.setsBusy);
    }
    // Hidden files are included, so a partial copy left under a dotted name would be noticed as
    // well.
    EXPECT_TRUE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(BackupManagerTest, ExportCopiesWholeAndReplacesOnlyTheConfirmedFile)
{
    const QString archive = makeArchive("Kestrum-2025-03-01 09-15.kestrumbackup", 1700000000);
    manager->refresh();
    const BackupInfo info = manager->backups().value(0);

    // Only the last suffix of the file name is replaced, so "b.tar.gz" becomes
    // "b.tar.kestrumbackup". A dot in a folder name is not a suffix, and the extension in another
    // case is rewritten in lower case.
    const struct {
        const char* chosen;
        const char* final;
    } names[] = {
        {"/a/b.kestrumbackup", "/a/b.kestrumbackup"},
        {"/a/b.zip", "/a/b.kestrumbackup"},
        {"/a/b", "/a/b.kestrumbackup"},
        {"/a.d/b", "/a.d/b.kestrumbackup"},
        {"/a/b.tar.gz", "/a/b.tar.kestrumbackup"},
        {"/a/b.KESTRUMBACKUP", "/a/b.kestrumbackup"},
    };
    for (const auto& n : names)
        EXPECT_EQ(BackupManager::exportDestination(n.chosen), n.final) << n.chosen;

    const QString fresh = dir.filePath("out/fresh.kestrumbackup");
    QDir().mkpath(dir.filePath("out"));
    EXPECT_TRUE(exportAndWait(info, fresh));
    EXPECT_EQ(readAll(fresh), readAll(archive));

    const QString existing = dir.filePath("out/existing.kestrumbackup");
    // The content differs from the archive's, so equality afterwards proves the file was replaced
    // and not just left in place.
    writeAll(existing, "older content");
    EXPECT_TRUE(exportAndWait(info, existing));
    EXPECT_EQ(readAll(existing), readAll(archive));

    QSignalSpy failed(manager.get(), &BackupManager::failed);
    // A failed export reports twice: exported with false, which ends the wait, and failed with the
    // reason.
    EXPECT_FALSE(exportAndWait(info, dir.filePath("no such folder/x.kestrumbackup")));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed[0][1].toString().isEmpty());
    EXPECT_EQ(failed[0][0].toString(), "exportFailed");

    // A source that vanished leaves an existing destination as it was.
    writeAll(existing, "still here");
    // The listed info now points to a missing file. The destination may be replaced only once the
    // copy has succeeded; opening it for writing first would lose "still here".
    QFile::remove(archive);
    EXPECT_FALSE(exportAndWait(info, existing));
    EXPECT_EQ(readAll(existing), "still here");
    EXPECT_EQ(manager->backups().size(), 1) << "export does not re-read the list";
}

TEST_F(BackupManagerTest, DeleteAndRestoreThroughTheManager)
{
    // The store's part of a restore runs on a worker with a connection of
    // its own; the tags are made there too.
    QList<QThread*> tagThreads;
    QMutex tagThreadsMutex;
    BackupManager::Services recording = services();
    // The restore calls this from its worker, so the list is guarded by a mutex. The lambda holds
    // references to locals of this test, so no restore may still be running when the body ends.
    recording.makeTag = [this, &tagThreads, &tagThreadsMutex](const QString& name) {
        QMutexLocker lock(&tagThreadsMutex);
        tagThreads.append(QThread::currentThread());
        return tags.createTagEntity(name);
    };
    // Replaces the manager from SetUp() with one that uses the recording factory.
    manager = std::make_unique<BackupManager>(recording);
    // The colour is saved before the backup and cleared after it, so finding AF52DE again at the
    // end shows that the archive carried it and the restore wrote it back.
    CategoryColorManager::save({{"code", "AF52DE"}}, *defaults);
    Spec s;
    s.title = "in the backup";
    s.tags = {"kept"};
    const PromptItem kept = addPrompt(s);
    ASSERT_TRUE(manager->createBackup());
    waitIdle();
    ASSERT_EQ(manager->backups().size(), 1);
    // This prompt is not in the backup, so a restore that merged instead of replacing would leave
    // two prompts.
    Spec later;
    later.title = "later";
    addPrompt(later);
    CategoryColorManager::save({}, *defaults);
    // The main context has read the library since; it must not keep serving that read.
    ASSERT_EQ(context().fetchAllPrompts().value().size(), 2);

    QSignalSpy restored(manager.get(), &BackupManager::restored);
    QSignalSpy changed(container.get(), &AppModelContainer::changed);
    ASSERT_TRUE(manager->restoreBackup(manager->backups()[0]));
    waitIdle();
    EXPECT_EQ(restored.count(), 1);
    EXPECT_GE(changed.count(), 1);
    const QList<PromptItem> prompts = context().fetchAllPrompts().value();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].id, kept.id);
    ASSERT_EQ(prompts[0].tagsRelation.size(), 1);
    EXPECT_EQ(prompts[0].tagsRelation[0].canonical, "kept");
    EXPECT_EQ(CategoryColorManager::storage(*defaults), StringMap({{"code", "AF52DE"}}));
    EXPECT_TRUE(leftovers().isEmpty());
    // The backup has one prompt with one tag, so the factory runs exactly once. The check that
    // follows shows it ran on another thread than the test's.
    ASSERT_EQ(tagThreads.size(), 1);
    EXPECT_NE(tagThreads[0], QThread::currentThread());

    // A broken archive in the folder: the restore fails with the alert, nothing changes.
    const QString broken = backupFolder() + "/broken.kestrumbackup";
    writeAll(broken, "not a zip");
    // The file was written behind the manager's back. Without this the search below would not find
    // it and its end iterator would be dereferenced.
    manager->refresh();
    QSignalSpy failed(manager.get(), &BackupManager::failed);
    // Kept as a copy, since the list changes when the backup is deleted and the same info is used
    // for the second delete.
    const BackupInfo brokenInfo = *std::find_if(manager->backups().begin(), manager->backups().end(),
                                                [](const BackupInfo& b) { return b.id == "broken.kestrumbackup"; });
    ASSERT_TRUE(manager->restoreBackup(brokenInfo));
    waitIdle();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), "restoreFailed");
    EXPECT_EQ(failed[0][1].toString(), "backupInvalidArchive");
    // Still the one prompt of the earlier restore: the broken archive was refused before the
    // library changed.
    EXPECT_EQ(context().fetchAllPrompts().value().size(), 1);

    manager->deleteBackup(brokenInfo);
    EXPECT_EQ(manager->backups().size(), 1);
    manager->deleteBackup(brokenInfo); // already gone: nothing to say
    EXPECT_EQ(manager->backups().size(), 1);
}

TEST_F(BackupManagerTest, CreateReportsAStoreThatCannotBeReadAndWritesNothing)
{
    addPrompt(Spec());
    // The prompt is inserted first, because afterwards neither writing nor reading a library with
    // versions can work.
    ASSERT_TRUE(context().database().exec("DROP TABLE prompt_version"));
    QSignalSpy failed(manager.get(), &BackupManager::failed);
    // Starting still succeeds, since the store's failure only becomes known while the backup runs
    // and is then reported by signal.
    ASSERT_TRUE(manager->createBackup());
    waitIdle();
    ASSERT_EQ(failed.count(), 1);
    // Creating a backup shares its title key with exporting; the message key tells the two kinds
    // of failure apart.
    EXPECT_EQ(failed[0][0].toString(), "exportFailed");
    // Its own text, never the store's words or its path.
    EXPECT_EQ(failed[0][1].toString(), "backupLibraryUnreadable");
    EXPECT_TRUE(failed[0][2].toString().isEmpty()) << failed[0][2].toString().toStdString();
    EXPECT_TRUE(manager->backups().isEmpty());
    EXPECT_TRUE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(BackupManagerTest, ALinkChosenByTheUserIsFollowedLinksInsideTheArchiveAreNot)
{
    const QString archive = dir.filePath("elsewhere/real.kestrumbackup");
    QDir().mkpath(dir.filePath("elsewhere"));
    ASSERT_TRUE(ArchiveBuilder().file("data.json", documentJson({})).folder("Images/").write(archive));
    const QString chosen = dir.filePath("Chosen link.kestrumbackup");
    ASSERT_TRUE(QFile::link(archive, chosen));
    const QString linkInside = dir.filePath("link-inside.kestrumbackup");
    ASSERT_TRUE(ArchiveBuilder().file("data.json", documentJson({})).symlink("Images/a.jpg", "/etc/passwd").write(linkInside));
    const QString linkToLinkInside = dir.filePath("to-link-inside.kestrumbackup");
    // Following the chosen link leads to an archive that itself contains a link. Resolving the
    // outer one must not relax the check of the entries, so this case is refused.
    ASSERT_TRUE(QFile::link(linkInside, linkToLinkInside));
    const QString dangling = dir.filePath("dangling.kestrumbackup");
    // The link's target does not exist, so there is nothing to read. It is reported like a damaged
    // archive.
    ASSERT_TRUE(QFile::link(dir.filePath("nothing here"), dangling));

    const struct {
        QString path;
        const char* messageKey; // empty: imported
    } cases[] = {
        {chosen, ""},
        {linkToLinkInside, "backupInvalidArchive"},
        {dangling, "backupInvalidArchive"},
    };
    for (const auto& c : cases) {
        QSignalSpy failed(manager.get(), &BackupManager::failed);
        EXPECT_TRUE(manager->importBackup(c.path));
        waitIdle();
        // An empty key stands for a successful import, where the failed signal must not come at
        // all.
        if (*c.messageKey) {
            ASSERT_EQ(failed.count(), 1) << c.path.toStdString();
            EXPECT_EQ(failed[0][1].toString(), c.messageKey);
        } else {
            EXPECT_EQ(failed.count(), 0) << c.path.toStdString();
        }
    }
    // The archive itself was copied under the chosen name, not the link.
    ASSERT_EQ(names(), QStringList{"Chosen link.kestrumbackup"});
    const QFileInfo copy(backupFolder() + "/Chosen link.kestrumbackup");
    EXPECT_FALSE(copy.isSymLink());
    EXPECT_EQ(readAll(copy.filePath()), readAll(archive));
}

TEST_F(BackupManagerTest, AnExportIsAsPrivateAsTheLibrary)
{
    const QString archive = makeArchive("Kestrum-2025-03-01 09-15.kestrumbackup", 1700000000);
    manager->refresh();
    const BackupInfo info = manager->backups().value(0);
    // With mask 022 a file created with the usual 0666 would end up as 0644. The expected 0600
    // therefore has to be asked for by the export and cannot come from the environment. The mask
    // belongs to the whole process, so it is put back at the end.
    const mode_t oldMask = ::umask(022);
    const QString fresh = dir.filePath("fresh.kestrumbackup");
    const QString replaced = dir.filePath("replaced.kestrumbackup");
    writeAll(replaced, "an older file");
    // The existing file starts at 0644. Its replacement must not take over those permissions.
    ASSERT_TRUE(QFile::setPermissions(replaced, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                    | QFile::ReadOther));
    for (const QString& destination : {fresh, replaced}) {
        EXPECT_TRUE(exportAndWait(info, destination));
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(destination).constData(), &st), 0);
        // st_mode also holds the file type, so only the nine permission bits are compared.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << destination.toStdString();
        EXPECT_EQ(readAll(destination), readAll(archive));
    }
    ::umask(oldMask);
}

TEST_F(BackupManagerTest, FailuresSayWhyInTheirOwnWordsWithoutAPath)
{
    Spec s;
    addPrompt(s);
    ASSERT_TRUE(manager->createBackup());
    waitIdle();
    ASSERT_EQ(manager->backups().size(), 1);
    // Added after the backup, so restoring has to remove it, and the pin row below makes that
    // impossible to commit.
    const PromptItem later = addPrompt(s);
    // The restore's records cannot be committed: a row elsewhere holds on to
    // a prompt the backup does not have through a deferred foreign key.
    {
        // A deferred foreign key is checked at COMMIT and not at the statement that breaks it. The
        // restore thus gets through its record changes and fails at the last moment, when the most
        // has to be undone. The id is written in upper case without braces because it must equal
        // the key text in prompt_item.
        const QByteArray sql = "CREATE TABLE pin (prompt TEXT REFERENCES prompt_item(id) DEFERRABLE INITIALLY DEFERRED);"
                               "INSERT INTO pin VALUES ('"
                               + later.id.toString(QUuid::WithoutBraces).toUpper().toUtf8() + "');";
        ASSERT_TRUE(context().database().exec(sql.constData()));
    }
    // Taken after the extra table is filled and just before the restore. The comparison afterwards
    // covers records and file contents, so both must be back as they were.
    const QString before = snapshot();
    QSignalSpy failed(manager.get(), &BackupManager::failed);
    ASSERT_TRUE(manager->restoreBackup(manager->backups()[0]));
    waitIdle();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), "restoreFailed");
    EXPECT_EQ(failed[0][1].toString(), "backupRestoreRolledBack");
    EXPECT_TRUE(failed[0][2].toString().isEmpty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(leftovers().isEmpty());

    // An export into a folder that does not exist: a file that could not be copied.
    failed.clear();
    // The archive is fine here and only the destination's folder is missing, so the message is the
    // one for a file and not the one for an invalid archive.
    EXPECT_FALSE(exportAndWait(manager->backups()[0], dir.filePath("missing/x.kestrumbackup")));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][1].toString(), "backupFileFailed");
    EXPECT_TRUE(failed[0][2].toString().isEmpty());
    // The failed signal carries keys, so each of them must lead to a real text. Getting the key
    // itself back in any app language fails the test.
    for (const char* key : {"backupDiskFull", "backupTooLarge", "backupLibraryUnreadable", "backupRestoreRolledBack",
                            "backupFileFailed"}) {
        for (AppLanguage language : allAppLanguages())
            EXPECT_NE(L10n::text(key, language), key) << key;
    }
}

TEST_F(BackupManagerTest, AnExportCopiesOnAWorkerWhileTheMainThreadGoesOn)
{
    // The archive is a pipe: its bytes come only once exportArchive() has
    // returned, so a copy made inside that call would wait for them.
    const QString pipe = dir.filePath("slow.kestrumbackup");
    // Opening a pipe for reading or writing waits for the other side, and a read waits for bytes.
    // That lets the test decide when the copy can proceed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Built by hand, since the pipe lies outside the backup folder and is not in the manager's
    // list. Its size is given as 0, yet the whole content must be copied, so the copy has to read
    // to the end.
    const BackupInfo info{"slow.kestrumbackup", pipe, QDateTime::currentDateTime(), 0};
    // 3 << 20 is 3145728 bytes, and the closing "end" makes it 3145731. That is more than one pipe
    // buffer holds, so a copy that stops early or loses the tail is caught.
    const QByteArray content = QByteArray(3 << 20, 'k') + "end";
    std::promise<void> returned;
    std::atomic<bool> returnedFirst{false};
    // A thread of its own is needed, because opening the pipe for writing blocks until the export
    // opens it for reading.
    std::thread writer([&] {
        QFile in(pipe);
        if (!in.open(QIODevice::WriteOnly))
            return;
        // If exportArchive() waited for the copy, the promise would not be set in time. After 10
        // seconds the writer then records false and sends the bytes anyway, so the test fails
        // instead of hanging.
        returnedFirst = returned.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        in.write(content);
    });
    QSignalSpy exporting(manager.get(), &BackupManager::exportingChanged);
    QSignalSpy done(manager.get(), &BackupManager::exported);
    const QString destination = dir.filePath("copy.kestrumbackup");
    manager->exportArchive(info, destination);
    returned.set_value();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 60000);
    // Joined before returnedFirst is checked, so the writer has stored its result and no longer
    // uses the locals it captured by reference.
    writer.join();
    EXPECT_TRUE(returnedFirst);
    EXPECT_TRUE(done[0][1].toBool());
    EXPECT_EQ(readAll(destination), content);
    // One change when the export starts and one when it ends, in that order.
    ASSERT_EQ(exporting.count(), 2);
    EXPECT_TRUE(exporting[0][0].toBool());
    EXPECT_FALSE(exporting[1][0].toBool());
    EXPECT_FALSE(manager->isBusy()) << "an export holds no other operation back";
}
