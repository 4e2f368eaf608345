/*
 * Narrows the permissions of the library's files and folders, then deletes prompt files that no
 * row accounts for. run() gathers the paths, tightens them first and sweeps only when the store
 * already existed. The sweep goes in stages: list candidates by name, read ids and paths from the
 * database, pick out the orphans, compare their number with the limit, and only then delete. A
 * failed read or too many orphans therefore ends it before the first file is gone.
 */
#include "LaunchHousekeeping.h"

#include "DataLocations.h"
#include "Database.h"
#include "ModelContext.h"
#include "PromptFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QUuid>
#include <algorithm>

#include <sys/stat.h>

namespace kestrum {
namespace {

Q_LOGGING_CATEGORY(lcHousekeeping, "kestrum.store")

bool tighten(const QString& path, bool folder)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A path that does not exist ends here and counts as unchanged, so callers may list files that
    // are only sometimes present.
    if (::lstat(name.constData(), &st) != 0)
        return false;
    // lstat() describes a link itself, which is neither folder nor regular file, so links drop out
    // here; chmod() below would follow one to its target.
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    const mode_t current = st.st_mode & 07777;
    // Clears only the group and other bits: 0755 becomes 0700 and 0644 becomes 0600, while 0500
    // stays as it is and needs no chmod().
    const mode_t wanted = current & ~mode_t(077);
    if (wanted == current)
        return false;
    if (::chmod(name.constData(), wanted) != 0) {
        qCWarning(lcHousekeeping) << "cannot tighten the mode of" << path;
        return false;
    }
    return true;
}

QUuid fileUuid(const QString& name)
{
    // 36 characters is the length of a hyphenated UUID without braces; whatever follows it in the
    // name is ignored.
    return QUuid::fromString(QStringView(name).left(36));
}

} // namespace

int LaunchHousekeeping::tightenModes(const QStringList& folders, const QStringList& files)
{
    int changed = 0;
    for (const QString& folder : folders)
        changed += tighten(folder, true) ? 1 : 0;
    for (const QString& file : files)
        changed += tighten(file, false) ? 1 : 0;
    return changed;
}

int LaunchHousekeeping::orphanRemovalLimit(int promptFiles)
{
    // For 40 files a twentieth is 2, so the floor gives 4; 1000 files give 50; 30000 would give
    // 1500 and the ceiling holds it at 1000.
    return std::min(orphanRemovalCeiling, std::max(orphanRemovalFloor, promptFiles / 20));
}

int LaunchHousekeeping::removeOrphanFiles(ModelContext& context, const QString& dataFolder, const QDateTime& now)
{
    const QDir dir(dataFolder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList candidates;
    for (const QString& name : names) {
        if (PromptFileNames::isPromptFileName(name))
            candidates.append(name);
    }
    if (candidates.isEmpty())
        return 0;

    // Ids and file names only: the rest of a record says nothing about files.
    Database& db = context.database();
    // Two ways to be owned: the id at the start of the file name, or a path stored in a row.
    // Either one keeps the file.
    QSet<QUuid> owners;
    QSet<QString> named;
    Statement prompts = db.prepare("SELECT id, text_file_path, image_file_path FROM prompt_item");
    for (Statement::Step step = prompts.step(); step != Statement::Step::Done; step = prompts.step()) {
        if (step == Statement::Step::Error) {
            qCWarning(lcHousekeeping) << "cannot read the prompts; no file removed:" << prompts.errorMessage();
            // Going on with a half-read set would make owned files look like orphans, so an error
            // drops the whole sweep.
            return 0;
        }
        owners.insert(prompts.uuid(0));
        for (int column : {1, 2}) {
            // Only the last path component is compared, so a stored path still matches when its
            // folder part differs from this data folder.
            if (!prompts.isNull(column))
                named.insert(QFileInfo(prompts.text(column)).fileName());
        }
    }
    if (owners.isEmpty())
        return 0; // nothing to judge the files by
    Statement versions = db.prepare("SELECT text_file_path FROM prompt_version");
    for (Statement::Step step = versions.step(); step != Statement::Step::Done; step = versions.step()) {
        if (step == Statement::Step::Error) {
            qCWarning(lcHousekeeping) << "cannot read the versions; no file removed:" << versions.errorMessage();
            return 0;
        }
        named.insert(QFileInfo(versions.text(0)).fileName());
    }

    // With now at 12:00:00 the cutoff is 11:59:00; a file changed at 11:59:01 is kept, one changed
    // exactly at the cutoff may go.
    const QDateTime cutoff = now.addSecs(-orphanMinimumAgeSeconds);
    QStringList orphans;
    for (const QString& name : std::as_const(candidates)) {
        if (owners.contains(fileUuid(name)) || named.contains(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        // isFile() follows links, so links are ruled out by their own test first.
        if (info.isSymLink() || !info.isFile() || info.lastModified() > cutoff)
            continue;
        orphans.append(name);
    }
    // The limit grows with all the candidates, not with the orphans: of 200 prompt files up to 10
    // may go, and 11 orphans remove none.
    const int limit = orphanRemovalLimit(int(candidates.size()));
    if (orphans.size() > limit) {
        qCWarning(lcHousekeeping) << orphans.size() << "of" << candidates.size()
                                  << "prompt files belong to no prompt; more than" << limit
                                  << "look like another library's files, so none was removed";
        return 0;
    }
    int removed = 0;
    for (const QString& name : std::as_const(orphans)) {
        // A file that cannot be removed is left uncounted and the loop goes on to the next.
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    if (removed > 0)
        qCInfo(lcHousekeeping) << "removed" << removed << "prompt files that no prompt owns";
    return removed;
}

void LaunchHousekeeping::run(ModelContext& context, const QString& storeFile, const QString& settingsFile,
                             bool storeIsNew)
{
    const QString root = QFileInfo(storeFile).absolutePath();
    const QString data = DataLocations::dataFolderOf(storeFile);
    QStringList files{storeFile, storeFile + QStringLiteral("-wal"), storeFile + QStringLiteral("-shm")};
    QStringList folders{root, data, QDir(root).filePath(QStringLiteral("Backups"))};
    if (!settingsFile.isEmpty()) {
        files.append(settingsFile);
        folders.append(QFileInfo(settingsFile).absolutePath());
    }
    const QDir dataDir(data);
    for (const QString& name : dataDir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Other files in the data folder keep their modes; only prompt files are added.
        if (PromptFileNames::isPromptFileName(name))
            files.append(dataDir.filePath(name));
    }
    tightenModes(folders, files);
    if (!storeIsNew)
        removeOrphanFiles(context, data, QDateTime::currentDateTimeUtc());
}

} // namespace kestrum
