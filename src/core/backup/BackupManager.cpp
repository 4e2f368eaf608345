/*
 * Creates, imports, restores, exports, prunes and lists the archives of one backup folder. The
 * long operations share a shape: values are copied out of m_services, a job on the background pool
 * works with those copies and returns its result, and a continuation on the manager turns that
 * into signals and a refreshed list. Backup, import and restore exclude each other through m_busy,
 * while exports are only counted and may overlap. list() reads the folder itself, so m_backups is
 * a snapshot that refresh() must renew after files change. Failures are reported as message keys,
 * not as finished text.
 */
#include "BackupManager.h"

#include "BackupPromptRows.h"
#include "BackupWriter.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/l10n/CategoryColorManager.h"
#include "core/migrations/DataMigrationService.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/store/PrivateFiles.h"
#include "core/store/StoreReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent>
#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>

Q_LOGGING_CATEGORY(lcBackupManager, "kestrum.backup.manager")

namespace kestrum {
namespace {

// Holds the one shared manager. Being a local static, it is constructed on first use and does not
// depend on the initialisation order of other files.
std::unique_ptr<BackupManager>& sharedSlot()
{
    static std::unique_ptr<BackupManager> manager;
    return manager;
}

QString messageKey(BackupError error)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // enumerator. Packing and unpacking failures share the text for an invalid archive.
    switch (error) {
    case BackupError::unsupportedVersion:
        return QStringLiteral("backupUnsupportedVersion");
    case BackupError::diskFull:
        return QStringLiteral("backupDiskFull");
    case BackupError::tooLarge:
        return QStringLiteral("backupTooLarge");
    case BackupError::packFailed:
    case BackupError::unpackFailed:
    case BackupError::invalidArchive:
        break;
    }
    return QStringLiteral("backupInvalidArchive");
}

QString messageKey(BackupRestore::Failure failure)
{
    return failure == BackupRestore::Failure::diskFull ? QStringLiteral("backupDiskFull")
                                                       : QStringLiteral("backupRestoreRolledBack");
}

// A failed copy of `needed` bytes into `folder`: out of space, or anything
// else. Qt reports a write that found no space as a resource error; a copy
// says only that it failed, so the room left decides then.
QString copyFailureKey(const QFileDevice& file, const QString& folder, qint64 needed)
{
    bool full = file.error() == QFileDevice::ResourceError;
    struct statvfs fs;
    // Free space is the blocks open to ordinary users times their size: 2048 blocks of 4096 bytes
    // are 8 MiB. Less than `needed` counts as full, and so does less than 1 MiB however small the
    // file, so a failed 300 KiB copy with 700 KiB left is reported as a full disk.
    if (!full && ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0)
        full = qint64(fs.f_bavail) * qint64(fs.f_frsize) < std::max<qint64>(needed, 1024 * 1024);
    return full ? QStringLiteral("backupDiskFull") : QStringLiteral("backupFileFailed");
}

bool isArchiveName(const QFileInfo& info)
{
    // Compares only what follows the last dot, and case matters: an archive whose extension is in
    // capitals is not listed, and therefore not pruned either.
    return info.suffix() == QLatin1String(BackupManager::extension);
}

} // namespace

BackupManager::BackupManager(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    // The folder has to be there before refresh() takes the first listing.
    PrivateFiles::ensureDirectory(m_services.backupFolder);
    refresh();
}

BackupManager* BackupManager::shared()
{
    return sharedSlot().get();
}

void BackupManager::installShared(std::unique_ptr<BackupManager> manager)
{
    // Destroys the manager installed before, so a pointer obtained earlier from shared() must not
    // be used after this. Until the first call shared() returns null.
    sharedSlot() = std::move(manager);
}

QList<BackupInfo> BackupManager::list(const QString& folder)
{
    QList<BackupInfo> out;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (!isArchiveName(entry))
            continue;
        out.append({entry.fileName(), entry.absoluteFilePath(), entry.lastModified(), std::max<qint64>(entry.size(), 0)});
    }
    // Each date read once: a comparison must not see a file change under it.
    std::stable_sort(out.begin(), out.end(), [](const BackupInfo& a, const BackupInfo& b) {
        // Archives with a readable date come first, newest at the top; equal dates keep the order
        // in which the folder gave them. enforceLimit() relies on this order to decide which ones
        // are old.
        if (a.date.isValid() != b.date.isValid())
            return a.date.isValid();
        return a.date > b.date;
    });
    return out;
}

void BackupManager::refresh()
{
    const QList<BackupInfo> now = list(m_services.backupFolder);
    // The comparison covers name, path, date and size as well as order, so an unchanged folder
    // causes no signal. m_backups is replaced before the signal, so a slot already sees the new
    // list.
    if (now == m_backups)
        return;
    m_backups = now;
    emit backupsChanged();
}

void BackupManager::enforceLimit(const QString& folder, int maximum, const QString& keep)
{
    QList<BackupInfo> archives = list(folder);
    if (archives.size() <= maximum)
        return;
    // Made absolute because list() gives absolute paths and the two are compared as strings.
    const QString kept = keep.isEmpty() ? QString() : QFileInfo(keep).absoluteFilePath();
    int remaining = maximum;
    // The file just imported stays whatever its date; the others share the rest.
    if (!kept.isEmpty() && std::any_of(archives.begin(), archives.end(), [&](const BackupInfo& b) { return b.path == kept; }))
        --remaining;
    // Walks from newest to oldest and deletes what is left once the places are used up. With a
    // maximum of 10, eleven archives and the oldest of them being `keep`, nine places remain: the
    // nine newest stay, the tenth is removed and `keep` is skipped. A failed removal is logged and
    // the walk goes on.
    for (const BackupInfo& archive : archives) {
        if (archive.path == kept)
            continue;
        if (remaining > 0) {
            --remaining;
            continue;
        }
        if (!QFile::remove(archive.path))
            qCWarning(lcBackupManager) << "could not prune an old backup";
    }
}

void BackupManager::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void BackupManager::fail(const QString& titleKey, BackupError error)
{
    emit failed(titleKey, messageKey(error), QString());
}

// Returns false only when another operation is running; otherwise the result arrives later through
// signals. Those are emitted before busy is cleared, so a slot that reacts directly to one of them
// by starting another operation is turned away. busyChanged(false) is the point from which a new
// one is accepted.
bool BackupManager::createBackup()
{
    if (m_busy)
        return false;
    setBusy(true);
    struct Outcome {
        std::optional<BackupError> failure;
        bool unreadable = false; // the store could not be read
    };
    // Read here, before the job starts, so that the worker gets a plain copy and does not touch
    // the defaults.
    const StringMap colours = CategoryColorManager::storage(*m_services.defaults);
    // The store is read on the worker too, on a read-only connection of its
    // own (one state of the store), and only the columns data.json needs:
    // a large library's screenshots carry OCR text and annotations.
    thenLater(QtConcurrent::run(backgroundPool(),
                                [zip = m_services.zip, store = m_services.container->path(), files = m_services.files,
                                 colours, backups = m_services.backupFolder] {
                                    Outcome outcome;
                                    std::optional<QList<PromptItem>> prompts;
                                    QString error;
                                    // The reader lives only as long as this if statement: its
                                    // connection is gone before the slower packing begins. If it
                                    // cannot be opened, `prompts` stays unset and the case is
                                    // treated like a failed read.
                                    if (std::unique_ptr<StoreReader> reader = StoreReader::open(store))
                                        prompts = BackupPromptRows::readAll(reader->database(), &error);
                                    if (!prompts) {
                                        qCWarning(lcBackupManager)
                                            << "the library could not be read for a backup:" << error;
                                        outcome.unreadable = true;
                                        return outcome;
                                    }
                                    outcome.failure =
                                        BackupWriter::writeArchive(*zip, *prompts, *files, colours, backups);
                                    return outcome;
                                }),
              this, [this](const Outcome& outcome) {
                  if (outcome.unreadable) {
                      emit failed(QStringLiteral("exportFailed"), QStringLiteral("backupLibraryUnreadable"), QString());
                  } else if (outcome.failure) {
                      fail(QStringLiteral("exportFailed"), *outcome.failure);
                  } else {
                      // Pruning happens only after a new archive was written, so a failed backup
                      // costs no old one. It comes before refresh() so that the published list
                      // does not name files just deleted.
                      enforceLimit(m_services.backupFolder, maximumBackups);
                      refresh();
                  }
                  setBusy(false);
              });
    return true;
}

// As with createBackup(), false means busy. A file turned down at once still returns true, because
// the caller has been answered through failed().
bool BackupManager::importBackup(const QString& path)
{
    if (m_busy)
        return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String(extension) && suffix != QLatin1String("zip")) {
        fail(QStringLiteral("importFailed"), BackupError::invalidArchive);
        return true;
    }
    // The file the user chose, also through a link; links inside the
    // archive are refused when it is opened.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a missing file or a link that leads nowhere.
    if (resolved.isEmpty()) {
        fail(QStringLiteral("importFailed"), BackupError::invalidArchive);
        return true;
    }
    setBusy(true);
    struct Outcome {
        std::optional<BackupError> failure;
        QString copy;
        QString error;
    };
    // The same checks as a restore, so nothing is kept that cannot be
    // restored; then the copy, which for a large library is hundreds of MB.
    thenLater(QtConcurrent::run(backgroundPool(),
                                [zip = m_services.zip, folder = m_services.backupFolder, path, resolved] {
                                    Outcome outcome;
                                    outcome.failure = BackupRestore::check(*zip, resolved);
                                    // `resolved` supplies the bytes and `path` the name, so a file
                                    // chosen through a link keeps the link's name in the list.
                                    if (!outcome.failure)
                                        outcome.copy = copyImported(folder, path, resolved, &outcome.error);
                                    return outcome;
                                }),
              this, [this](const Outcome& outcome) {
                  if (outcome.failure) {
                      fail(QStringLiteral("importFailed"), *outcome.failure);
                  } else if (outcome.copy.isEmpty()) {
                      emit failed(QStringLiteral("importFailed"), outcome.error, QString());
                  } else {
                      // The copy keeps the date of its source, so an old archive could be the
                      // first one pruned. Naming it here protects it.
                      enforceLimit(m_services.backupFolder, maximumBackups, outcome.copy);
                      refresh();
                  }
                  setBusy(false);
              });
    return true;
}

// Copies `source` into the backup folder under a name derived from `path` and returns the new
// path, or an empty string with a message key in `error`. The bytes go to a hidden temporary file
// first and get their final name last, so list() does not show a half-copied archive. Both names
// are in the same folder, which keeps the last step a plain rename.
QString BackupManager::copyImported(const QString& backupFolder, const QString& path, const QString& source,
                                    QString* error)
{
    const QString folder = backupFolder + u'/';
    const QString ext = QStringLiteral(".") + QLatin1String(extension);
    // Always with our extension: a copy under any other would be neither
    // listed nor pruned.
    QString destination = folder + QFileInfo(exportDestination(path)).fileName();
    // exists() follows links and is false for a dangling one, so links are tested separately. If
    // the name is taken, a time-stamped one is tried, then the same with (2), (3) and so on until
    // one is free.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
        const QString base = folder + QStringLiteral("Imported ")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm"));
        destination = base + ext;
        for (int n = 2; QFileInfo::exists(destination) || QFileInfo(destination).isSymLink(); ++n)
            destination = base + QStringLiteral(" (%1)").arg(n) + ext;
    }
    const QString part = folder + QStringLiteral(".import-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
    QFile original(source);
    if (!original.copy(part)) {
        qCWarning(lcBackupManager) << "could not copy an imported backup:" << original.errorString();
        if (error)
            *error = copyFailureKey(original, backupFolder, QFileInfo(source).size());
        QFile::remove(part);
        return {};
    }
    QFile copy(part);
    // QFile::copy() takes over the source's permissions. The mode is set to owner-only while the
    // file still has its temporary name, and the owner's write permission is also what lets a copy
    // of a read-only file be opened below.
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The archive keeps its own date in the list.
    if (copy.open(QIODevice::ReadWrite)) {
        copy.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
        copy.close();
    }
    // rename() never replaces: a name taken meanwhile fails here instead.
    if (!copy.rename(destination)) {
        qCWarning(lcBackupManager) << "could not name an imported backup:" << copy.errorString();
        if (error)
            *error = QStringLiteral("backupFileFailed");
        QFile::remove(part);
        return {};
    }
    return destination;
}

// Two kinds of failure are kept apart: `refused` means the archive did not pass preparation and
// the library was not opened, `failure` that opening the store or applying the staged data failed.
bool BackupManager::restoreBackup(const BackupInfo& info)
{
    if (m_busy)
        return false;
    setBusy(true);
    // Everything up to the commit runs on a worker, the store's part on a
    // connection of its own: replacing a large library takes seconds.
    struct Outcome {
        std::optional<BackupError> refused;
        std::optional<BackupRestore::Failure> failure;
        std::optional<QMap<QString, QString>> categoryColors;
    };
    thenLater(QtConcurrent::run(backgroundPool(),
                                [zip = m_services.zip, path = info.path, files = m_services.files,
                                 makeTag = m_services.makeTag, store = m_services.container->path()] {
                                    Outcome outcome;
                                    auto result = BackupRestore::prepare(*zip, path, files->baseDirectory());
                                    if (const BackupError* failure = std::get_if<BackupError>(&result)) {
                                        outcome.refused = *failure;
                                        return outcome;
                                    }
                                    std::shared_ptr<StagedRestore> staged =
                                        std::get<std::shared_ptr<StagedRestore>>(std::move(result));
                                    QString error;
                                    std::unique_ptr<Database> db = AppModelContainer::openConnection(store, &error);
                                    if (!db) {
                                        qCWarning(lcBackupManager)
                                            << "the library could not be opened for a restore:" << error;
                                        outcome.failure = BackupRestore::Failure::store;
                                        return outcome;
                                    }
                                    // Built on *db and declared after it, so it is destroyed
                                    // first.
                                    ModelContext context(*db);
                                    BackupRestore::Failure failure = BackupRestore::Failure::store;
                                    if (BackupRestore::apply(*staged, context, *files, makeTag, &error, &failure)) {
                                        // Records from an archive may be in an older shape.
                                        DataMigrationService::forgetCompletion(context);
                                        // An archive without colours leaves the optional unset,
                                        // and the current colours stay. One with an empty colour
                                        // map still replaces them.
                                        if (staged->head.hasCategoryColors)
                                            outcome.categoryColors = staged->head.categoryColors;
                                    } else {
                                        qCWarning(lcBackupManager) << "a restore was rolled back:" << error;
                                        outcome.failure = failure;
                                    }
                                    // After a restore the staging folder holds the old library's files:
                                    // thousands to remove, done here before anyone hears of the result.
                                    staged.reset();
                                    return outcome;
                                }),
              this, [this](const Outcome& outcome) {
                  if (outcome.refused) {
                      fail(QStringLiteral("restoreFailed"), *outcome.refused);
                  } else if (outcome.failure) {
                      emit failed(QStringLiteral("restoreFailed"), messageKey(*outcome.failure), QString());
                  } else {
                      // The defaults are written only after the restore succeeded, and here rather
                      // than on the worker.
                      if (outcome.categoryColors)
                          BackupRestore::saveCategoryColors(*outcome.categoryColors, *m_services.defaults);
                      // The worker wrote through a connection of its own, so the container is told
                      // of the change here, before restored() goes out.
                      m_services.container->announceWrite();
                      emit restored();
                  }
                  setBusy(false);
              });
    return true;
}

// Gives a path this program's extension, replacing another one: of "archive.tar.gz" only ".gz" is
// taken off, the suffix of 2 characters plus its dot. A name without a suffix just gets the
// extension added. copyImported() uses it for names too.
QString BackupManager::exportDestination(const QString& chosen)
{
    const QString ext = QStringLiteral(".") + QLatin1String(extension);
    if (chosen.endsWith(ext))
        return chosen;
    const QFileInfo info(chosen);
    QString path = chosen;
    if (!info.suffix().isEmpty())
        path.chop(info.suffix().size() + 1);
    return path + ext;
}

void BackupManager::exportArchive(const BackupInfo& info, const QString& destination)
{
    // Only the first of several overlapping exports announces the start and only the last the end:
    // two at once move the count 0, 1, 2, 1, 0 with one signal at each edge. m_busy is not
    // consulted, so exporting is possible during a backup.
    if (m_exports++ == 0)
        emit exportingChanged(true);
    thenLater(QtConcurrent::run(backgroundPool(),
                                [source = info.path, destination] { return copyArchive(source, destination); }),
              this, [this, destination](const QString& error) {
                  if (!error.isEmpty())
                      emit failed(QStringLiteral("exportFailed"), error, QString());
                  // Sent after success and failure alike, with the flag telling which; on failure
                  // failed() comes first.
                  emit exported(destination, error.isEmpty());
                  if (--m_exports == 0)
                      emit exportingChanged(false);
              });
}

QString BackupManager::copyArchive(const QString& sourcePath, const QString& destination)
{
    auto fail = [&](const QFileDevice& file) {
        qCWarning(lcBackupManager) << "could not export a backup:" << file.errorString();
        return copyFailureKey(file, QFileInfo(destination).absolutePath(), QFileInfo(sourcePath).size());
    };
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source);
    // Written beside the target and renamed over it only when complete, so a
    // failure leaves an existing file as it was.
    QSaveFile target(destination);
    if (!target.open(QIODevice::WriteOnly))
        return fail(target);
    // As private as the library it holds, whatever the umask or an old file's mode.
    if (::fchmod(target.handle(), S_IRUSR | S_IWUSR) != 0) {
        target.cancelWriting();
        return fail(target);
    }
    QByteArray chunk;
    // Copies in pieces of up to 1 MiB, so a large archive is not held in memory whole. An archive
    // of 2.5 MiB takes three reads with data and an empty fourth that ends the loop.
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return fail(target);
        }
    }
    // An empty read means either the end of the file or an error. Without this check a source that
    // broke off halfway would be committed as a complete export.
    if (source.error() != QFileDevice::NoError) {
        target.cancelWriting();
        return fail(source);
    }
    if (!target.commit())
        return fail(target);
    // An empty string is the sign of success that exportArchive() tests for.
    return {};
}

void BackupManager::deleteBackup(const BackupInfo& info)
{
    QFile::remove(info.path);
    // Lists the folder again instead of dropping the entry, so an archive that could not be
    // removed remains visible.
    refresh();
}

} // namespace kestrum
