#include "BackupRestore.h"

#include "BackupDocumentReader.h"
#include "BackupWriter.h"
#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/ColorVersion.h"
#include "core/l10n/TagPalette.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/PrivateFiles.h"
#include "core/store/PromptFileNames.h"
#include "core/store/RestoreJournal.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRestore, "kestrum.backup.restore")

namespace kestrum {
namespace {

// errno tells why when it fails.
bool writeStaged(const QString& path, const QString& text)
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData()); // two versions with one number: the later one wins
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const QByteArray bytes = FileStorageManager::storedForm(text).toUtf8();
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    int failure = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = errno;
            break;
        }
        data += n;
        left -= n;
    }
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    errno = failure;
    return failure == 0;
}

// What a failed write to the data folder's disk means to the user.
BackupError writeFailure()
{
    return errno == ENOSPC || errno == EDQUOT ? BackupError::diskFull : BackupError::unpackFailed;
}

// An image entry must be an image: its header read, a size given.
bool isImage(QIODevice& device)
{
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return reader.canRead() && size.isValid() && !size.isEmpty();
}

bool isImage(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isImage(file);
}

// How much of an image an import reads to check it.
constexpr qint64 kImageHeadBytes = 4 * 1024 * 1024;

// A tag name with a line break would read back as two tags.
QString plainTagName(QString name)
{
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return name;
}

// The staged files reach the disk before the store commits to them.
void syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// The entries of one folder (a rename into or out of it) reach the disk.
void syncEntries(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool renameFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The files a swap moves, in order: the old library's aside (to numbered
// names), then the staged ones into place. Kept as the two name lists and
// two counts rather than a list of moves: at 10 000 prompts the full pairs
// of paths alone took over 10 MiB. The journal holds the same lists.
struct Swap {
    QString dataFolder;
    QString stagedFolder;
    QString aside;
    QStringList replaced; // paths in the data folder
    QStringList staged;   // names in the staging folder
    qsizetype setAside = 0;
    qsizetype placed = 0;

    QString asidePath(qsizetype i) const { return aside + QString::number(i); }
    qsizetype total() const { return replaced.size() + staged.size(); }

    bool run(const BackupRestore::SwapProbe& probe)
    {
        for (; setAside < replaced.size(); ++setAside) {
            if (probe)
                probe(setAside, total());
            if (!renameFile(replaced.at(setAside), asidePath(setAside)))
                return false;
        }
        for (; placed < staged.size(); ++placed) {
            if (probe)
                probe(replaced.size() + placed, total());
            if (!renameFile(stagedFolder + staged.at(placed), dataFolder + staged.at(placed)))
                return false;
        }
        return true;
    }

    // True when every file is back where it was.
    bool undo()
    {
        bool whole = true;
        for (; placed > 0; --placed) {
            const QString& name = staged.at(placed - 1);
            if (!renameFile(dataFolder + name, stagedFolder + name)) {
                whole = false;
                qCWarning(lcRestore) << "could not move a file back after a failed restore";
            }
        }
        for (; setAside > 0; --setAside) {
            if (!renameFile(asidePath(setAside - 1), replaced.at(setAside - 1))) {
                whole = false;
                qCWarning(lcRestore) << "could not move a file back after a failed restore";
            }
        }
        return whole;
    }

    RestoreJournal::Moves journal(const QUuid& token) const
    {
        RestoreJournal::Moves moves{token, {}, staged};
        moves.replaced.reserve(replaced.size());
        for (const QString& path : replaced)
            moves.replaced.append(path.mid(dataFolder.size()));
        return moves;
    }
};

BackupRestore::SwapProbe& swapProbe()
{
    static BackupRestore::SwapProbe probe;
    return probe;
}

// SQLite's words for SQLITE_FULL, or a disk with next to nothing left (a
// write that failed for want of space may say only "disk I/O error").
bool isOutOfSpace(const QString& message, const QString& folder)
{
    if (message.contains(QLatin1String(sqlite3_errstr(SQLITE_FULL))))
        return true;
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize) < 1024 * 1024;
}

// The first pass over data.json: everything checked, nothing kept but the
// ids seen (two prompts of one id cannot both be stored; which one was
// meant?). Faults of these rules of ours come after the document's own:
// a document that does not decode, or is of another version, says so.
std::variant<BackupDocumentReader::Head, BackupError> readChecked(QIODevice& json,
                                                                  const BackupRestore::Limits& limits,
                                                                  QStringList* imageNames = nullptr)
{
    QSet<QUuid> ids;
    std::optional<BackupError> fault;
    auto head = BackupDocumentReader::read(json, [&](BackupItemPayload& item) {
        if (!fault) {
            if (item.id.isNull() || ids.contains(item.id))
                fault = BackupError::invalidArchive;
            else if (item.imageFileName && !BackupWriter::isPlainFileName(*item.imageFileName))
                fault = BackupError::invalidArchive;
            else if (item.imageFileName && imageNames)
                imageNames->append(*item.imageFileName);
            ids.insert(item.id);
        }
        return std::optional<BackupError>();
    }, limits.document);
    if (std::holds_alternative<BackupError>(head) || !fault)
        return head;
    return *fault;
}

// Versions in ascending order; equal numbers keep their order.
void sortVersions(BackupItemPayload& item)
{
    std::stable_sort(item.versionsData.begin(), item.versionsData.end(),
                     [](const VersionPayload& a, const VersionPayload& b) { return a.versionNumber < b.versionNumber; });
}

// Drops the cache entries of every file a swap moved. Only paths in the data
// folder can be cached; asking about the staging folder would resolve it
// anew for every file.
void forgetCached(FileStorageManager& files, const QStringList& replaced, const QStringList& stagedNames)
{
    for (const QString& path : replaced) {
        files.removeCachedText(path);
        files.removeCachedImage(path);
    }
    for (const QString& name : stagedNames) {
        files.removeCachedText(files.baseDirectory() + u'/' + name);
        files.removeCachedImage(files.baseDirectory() + u'/' + name);
    }
}

// The ids of the stored prompts, read inside the restore's transaction.
bool addStoredPromptIds(Database& db, QSet<QUuid>* ids, bool* any, QString* error)
{
    Statement st = db.prepare("SELECT id FROM prompt_item");
    Statement::Step step = st.step();
    for (; step == Statement::Step::Row; step = st.step()) {
        ids->insert(st.uuid(0));
        *any = true;
    }
    if (step != Statement::Step::Done) {
        *error = st.errorMessage();
        return false;
    }
    return true;
}

// The whole old library's records: the tag records linked to a prompt (the
// orphans stay, as a restore found them), then the prompts and, with them,
// their versions.
bool deleteLinkedTagsAndPrompts(Database& db, QString* error)
{
    for (const char* sql : {"DELETE FROM tag_entity WHERE prompt_id IS NOT NULL", "DELETE FROM prompt_item"}) {
        Statement st = db.prepare(sql);
        if (!st.run()) {
            *error = st.errorMessage();
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<BackupError> BackupRestore::check(const ZipEngine& zip, const QString& archivePath,
                                                const Limits& limits)
{
    BackupError error = BackupError::invalidArchive;
    const std::unique_ptr<ZipArchiveReader> reader = zip.open(archivePath, limits.archive, &error);
    if (!reader)
        return error;
    const std::unique_ptr<QIODevice> json = reader->openEntry(QStringLiteral("data.json"));
    if (!json)
        return BackupError::invalidArchive;
    QStringList imageNames;
    const auto head = readChecked(*json, limits, &imageNames);
    if (const BackupError* failure = std::get_if<BackupError>(&head))
        return *failure;
    // The images a restore would take, checked by their start as a restore
    // checks the whole file: a picture's header and size come first.
    for (const QString& name : std::as_const(imageNames)) {
        const QString entry = QStringLiteral("Images/") + name;
        if (!reader->contains(entry))
            continue;
        const std::unique_ptr<QIODevice> image = reader->openEntry(entry);
        QByteArray start = image ? image->read(kImageHeadBytes) : QByteArray();
        QBuffer buffer(&start);
        buffer.open(QIODevice::ReadOnly);
        if (!isImage(buffer))
            return BackupError::invalidArchive;
    }
    return std::nullopt;
}

std::variant<std::shared_ptr<StagedRestore>, BackupError> BackupRestore::prepare(const ZipEngine& zip,
                                                                                  const QString& archivePath,
                                                                                  const QString& dataFolder,
                                                                                  const Limits& limits)
{
    BackupError error = BackupError::invalidArchive;
    const std::unique_ptr<ZipArchiveReader> reader = zip.open(archivePath, limits.archive, &error);
    if (!reader)
        return error;
    if (!reader->contains(QStringLiteral("data.json")))
        return BackupError::invalidArchive;
    if (!PrivateFiles::ensureDirectory(dataFolder))
        return BackupError::unpackFailed;
    auto staged = std::make_shared<StagedRestore>();
    staged->folder = std::make_unique<QTemporaryDir>(dataFolder + QStringLiteral("/.kestrum-restore-XXXXXX"));
    if (!staged->folder->isValid())
        return BackupError::unpackFailed;
    const QString folder = staged->folder->path() + u'/';
    // A private copy: the store's part reads it again, the archive may be
    // gone by then.
    staged->documentPath = folder + QStringLiteral(".data.json");
    errno = 0;
    if (!reader->copyTo(QStringLiteral("data.json"), staged->documentPath))
        return errno != 0 ? writeFailure() : BackupError::invalidArchive;
    QFile json(staged->documentPath);
    if (!json.open(QIODevice::ReadOnly))
        return BackupError::unpackFailed;
    auto checked = readChecked(json, limits);
    if (const BackupError* failure = std::get_if<BackupError>(&checked))
        return *failure;
    staged->head = std::get<BackupDocumentReader::Head>(std::move(checked));
    staged->documentLimits = limits.document;

    // Everything is known to be right: lay the files out.
    json.seek(0);
    auto stage = [&](BackupItemPayload& item) -> std::optional<BackupError> {
        if (item.text) {
            if (!writeStaged(folder + PromptFileNames::text(item.id), *item.text))
                return writeFailure();
        }
        if (item.imageFileName) {
            const QString entry = QStringLiteral("Images/") + *item.imageFileName;
            if (reader->contains(entry)) {
                const QString path = folder + PromptFileNames::image(item.id);
                QFile::remove(path);
                errno = 0;
                if (!reader->copyTo(entry, path))
                    return errno != 0 ? writeFailure() : BackupError::invalidArchive;
                // Checked now, as everything else: a tile must never wait
                // for a picture that is not one.
                if (!isImage(path))
                    return BackupError::invalidArchive;
            }
        }
        sortVersions(item);
        for (const VersionPayload& version : std::as_const(item.versionsData)) {
            if (!writeStaged(folder + PromptFileNames::version(item.id, version.versionNumber), version.text))
                return writeFailure();
        }
        return std::nullopt;
    };
    const auto staging = BackupDocumentReader::read(json, stage, limits.document);
    if (const BackupError* failure = std::get_if<BackupError>(&staging))
        return *failure;
    syncFolder(staged->folder->path());
    return staged;
}

void BackupRestore::setSwapProbe(SwapProbe probe)
{
    swapProbe() = std::move(probe);
}

bool BackupRestore::apply(StagedRestore& staged, ModelContext& context, FileStorageManager& files,
                          const TagFactory& makeTag, QString* error, Failure* failure)
{
    // First with the file lock for the swap alone, so writers of prompt
    // files wait only for that. A writer that holds it while it waits for
    // the store (which this transaction holds) cannot finish: then this one
    // gives way, and runs again holding the lock from the start.
    Attempt attempt = applyOnce(staged, context, files, makeTag, false, error, failure);
    if (attempt == Attempt::gaveWay)
        attempt = applyOnce(staged, context, files, makeTag, true, error, failure);
    return attempt == Attempt::done;
}

BackupRestore::Attempt BackupRestore::applyOnce(StagedRestore& staged, ModelContext& context,
                                                FileStorageManager& files, const TagFactory& makeTag,
                                                bool lockFirst, QString* error, Failure* failure)
{
    Failure kind = Failure::store;
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        if (failure)
            *failure = kind;
        return Attempt::failed;
    };
    if (!staged.folder || !staged.folder->isValid())
        return fail(QStringLiteral("nothing staged"));
    QFile json(staged.documentPath);
    if (!json.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the staged backup cannot be read"));

    const QString stagedFolder = staged.folder->path() + u'/';
    const QString dataFolder = files.baseDirectory() + u'/';
    // Each item of the document becomes a prompt, one at a time.
    QSet<QUuid> restoredIds;
    QString stepError;
    auto insert = [&](BackupItemPayload& item) -> std::optional<BackupError> {
        restoredIds.insert(item.id);
        for (QString& tag : item.tags)
            tag = plainTagName(tag);
        std::optional<QString> textPath;
        if (item.text)
            textPath = dataFolder + PromptFileNames::text(item.id);
        std::optional<QString> imagePath;
        const QString imageName = PromptFileNames::image(item.id);
        if (item.imageFileName && QFileInfo::exists(stagedFolder + imageName))
            imagePath = dataFolder + imageName;
        QList<TagEntity> tags;
        for (const QString& name : std::as_const(item.tags)) {
            TagEntity tag = makeTag(name);
            const QString colour = item.tagColors.value(name.toLower());
            if (!colour.isEmpty())
                tag.colorHex = TagPalette::normalized(colour);
            tags.append(tag);
        }
        sortVersions(item);
        QList<PromptVersion> versions;
        for (const VersionPayload& v : std::as_const(item.versionsData))
            versions.append(PromptVersion(QUuid::createUuid(), v.versionNumber,
                                          dataFolder + PromptFileNames::version(item.id, v.versionNumber),
                                          v.createdAt, v.characterCount));
        const PromptCaptureType type = promptCaptureTypeFromRaw(item.captureTypeRaw).value_or(PromptCaptureType::text);
        const PromptItem prompt(item.id, item.title, item.category, item.sourceApp, item.sourceBundleIdentifier, type,
                                item.tags, tags, boundedCount(item.clickCount), boundedRating(item.rating),
                                item.isFavorite, item.isArchived, item.createdAt, textPath, imagePath, std::nullopt,
                                std::nullopt, versions, item.currentVersionNumber.value_or(1));
        if (!context.insertPrompt(prompt))
            return BackupError::invalidArchive;
        return std::nullopt;
    };

    Swap moves{dataFolder, stagedFolder, stagedFolder + QLatin1String(RestoreJournal::asideFolder) + u'/', {}, {}};
    const QUuid token = QUuid::createUuid();
    bool journalled = false;
    bool gaveWay = false;
    const SwapProbe probe = swapProbe();
    // Writers of prompt files wait while this is held (those under way
    // finish first).
    std::optional<FileStorageManager::LibrarySwap> guard;
    QElapsedTimer clock;
    clock.start();
    qint64 lockedAt = 0;
    if (lockFirst)
        guard.emplace(files);
    const bool committed = context.transaction([&] {
        // The old library as this transaction sees it: on a connection of its
        // own, a prompt saved just before the write lock was taken counts too.
        QSet<QUuid> touched;
        bool anyOld = false;
        if (!addStoredPromptIds(context.database(), &touched, &anyOld, &stepError))
            return false;
        // Every prompt goes, with the tag records linked to one, each in one
        // statement: deleting row by row inside one savepoint costs time that
        // grows with the square of the library (SQLite rewinds its in-memory
        // sub-journal after every statement).
        if (anyOld && !deleteLinkedTagsAndPrompts(context.database(), &stepError))
            return false;
        const auto read = BackupDocumentReader::read(json, insert, staged.documentLimits);
        const auto* head = std::get_if<BackupDocumentReader::Head>(&read);
        if (!head || head->itemCount != staged.head.itemCount) {
            if (stepError.isEmpty())
                stepError = context.lastError().isEmpty() ? QStringLiteral("the staged backup cannot be read")
                                                          : context.lastError();
            return false;
        }
        // What the next launch asks the store: were these records committed?
        if (!context.setMetaValue(QLatin1String(RestoreJournal::tokenKey), token.toString(QUuid::WithoutBraces))) {
            stepError = context.lastError();
            return false;
        }
        touched.unite(restoredIds);

        // The swap, under the file lock.
        if (!guard) {
            guard.emplace(files, kSwapLockWaitMs);
            if (!guard->held()) {
                gaveWay = true;
                return false;
            }
        }
        lockedAt = clock.elapsed();
        kind = Failure::files;
        // The files of every prompt that goes or comes: they make way for the
        // staged ones and go back if anything fails. Other restores' staging
        // folders are not the library's.
        QDirIterator it(files.baseDirectory(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString path = it.filePath();
            if (path.mid(dataFolder.size()).contains(QLatin1String(RestoreJournal::stagingPrefix)))
                continue;
            const QString name = it.fileName();
            if (PromptFileNames::isPromptFileName(name) && touched.contains(QUuid::fromString(name.left(36))))
                moves.replaced.append(path);
        }
        for (QDirIterator listing(stagedFolder, QDir::Files); listing.hasNext();) {
            const QString name = QFileInfo(listing.next()).fileName();
            if (PromptFileNames::isPromptFileName(name))
                moves.staged.append(name);
        }

        // Last, so the files are in place when the commit tells the views.
        if (!moves.replaced.isEmpty() && !QDir().mkpath(moves.aside)) {
            stepError = QStringLiteral("could not make room for the restored files");
            return false;
        }
        // On disk before the first move: a restore cut short from here on is
        // finished or undone at the next launch.
        if (!RestoreJournal::write(staged.folder->path(), moves.journal(token))) {
            stepError = QStringLiteral("could not write the restore's journal");
            return false;
        }
        journalled = true;
        if (!moves.run(probe)) {
            stepError = moves.setAside < moves.replaced.size()
                            ? QStringLiteral("could not move a file of the old library")
                            : QStringLiteral("could not move a restored file into place");
            return false;
        }
        // The moves are on disk before the records that need them.
        syncEntries(files.baseDirectory());
        syncEntries(staged.folder->path());
        syncEntries(moves.aside);
        forgetCached(files, moves.replaced, moves.staged);
        if (probe)
            probe(moves.total(), moves.total());
        kind = Failure::store;
        return true;
    });
    if (committed) {
        qCInfo(lcRestore) << "restored" << restoredIds.size() << "prompts in" << clock.elapsed() << "ms; writers of"
                          << "prompt files waited" << (lockFirst ? clock.elapsed() : clock.elapsed() - lockedAt)
                          << "ms of it," << moves.total() << "files moved";
        if (probe)
            probe(moves.total() + 1, moves.total());
        // What is left in the staging folder is the old library's.
        RestoreJournal::remove(staged.folder->path());
        return Attempt::done;
    }
    if (gaveWay)
        return Attempt::gaveWay;
    if (stepError.isEmpty())
        stepError = context.lastError();
    if (isOutOfSpace(stepError, files.baseDirectory()))
        kind = Failure::diskFull;
    if (journalled) {
        const bool whole = moves.undo();
        // Another thread may have read a swapped file meanwhile.
        forgetCached(files, moves.replaced, moves.staged);
        if (whole) {
            RestoreJournal::remove(staged.folder->path());
        } else {
            // Left with its journal for the next launch to put back.
            staged.folder->setAutoRemove(false);
        }
    }
    return fail(stepError);
}

void BackupRestore::saveCategoryColors(const QMap<QString, QString>& colors, UserDefaults& defaults)
{
    CategoryColorManager::save(colors, defaults);
    ColorVersion::bump(defaults);
}

} // namespace kestrum
