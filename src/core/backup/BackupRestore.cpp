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

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRestore, "kestrum.backup.restore")

namespace kestrum {
namespace {

bool writeStaged(const QString& path, const QString& text)
{
    QFile::remove(path); // two versions with one number: the later one wins
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = FileStorageManager::storedForm(text).toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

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

bool renameFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The files a swap moves, in order: the old library's aside (to numbered
// names), then the staged ones into place. Kept as the two name lists and
// two counts rather than a list of moves: at 10 000 prompts the full pairs
// of paths alone took over 10 MiB.
struct Swap {
    QString dataFolder;
    QString stagedFolder;
    QString aside;
    QStringList replaced; // paths in the data folder
    QStringList staged;   // names in the staging folder
    qsizetype setAside = 0;
    qsizetype placed = 0;

    QString asidePath(qsizetype i) const { return aside + QString::number(i); }

    bool run()
    {
        for (; setAside < replaced.size(); ++setAside) {
            if (!renameFile(replaced.at(setAside), asidePath(setAside)))
                return false;
        }
        for (; placed < staged.size(); ++placed) {
            if (!renameFile(stagedFolder + staged.at(placed), dataFolder + staged.at(placed)))
                return false;
        }
        return true;
    }

    void undo()
    {
        for (; placed > 0; --placed) {
            const QString& name = staged.at(placed - 1);
            if (!renameFile(dataFolder + name, stagedFolder + name))
                qCWarning(lcRestore) << "could not move a file back after a failed restore";
        }
        for (; setAside > 0; --setAside) {
            if (!renameFile(asidePath(setAside - 1), replaced.at(setAside - 1)))
                qCWarning(lcRestore) << "could not move a file back after a failed restore";
        }
    }
};

// The first pass over data.json: everything checked, nothing kept but the
// ids seen (two prompts of one id cannot both be stored; which one was
// meant?). Faults of these rules of ours come after the document's own:
// a document that does not decode, or is of another version, says so.
std::variant<BackupDocumentReader::Head, BackupError> readChecked(QIODevice& json,
                                                                  const BackupRestore::Limits& limits)
{
    QSet<QUuid> ids;
    std::optional<BackupError> fault;
    auto head = BackupDocumentReader::read(json, [&](BackupItemPayload& item) {
        if (!fault) {
            if (item.id.isNull() || ids.contains(item.id))
                fault = BackupError::invalidArchive;
            else if (item.imageFileName && !BackupWriter::isPlainFileName(*item.imageFileName))
                fault = BackupError::invalidArchive;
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
    const auto head = readChecked(*json, limits);
    if (const BackupError* failure = std::get_if<BackupError>(&head))
        return *failure;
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
    if (!reader->copyTo(QStringLiteral("data.json"), staged->documentPath))
        return BackupError::invalidArchive;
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
                return BackupError::unpackFailed;
        }
        if (item.imageFileName) {
            const QString entry = QStringLiteral("Images/") + *item.imageFileName;
            if (reader->contains(entry)) {
                const QString path = folder + PromptFileNames::image(item.id);
                QFile::remove(path);
                if (!reader->copyTo(entry, path))
                    return BackupError::unpackFailed;
            }
        }
        sortVersions(item);
        for (const VersionPayload& version : std::as_const(item.versionsData)) {
            if (!writeStaged(folder + PromptFileNames::version(item.id, version.versionNumber), version.text))
                return BackupError::unpackFailed;
        }
        return std::nullopt;
    };
    const auto staging = BackupDocumentReader::read(json, stage, limits.document);
    if (const BackupError* failure = std::get_if<BackupError>(&staging))
        return *failure;
    syncFolder(staged->folder->path());
    return staged;
}

bool BackupRestore::apply(StagedRestore& staged, ModelContext& context, FileStorageManager& files,
                          const TagFactory& makeTag, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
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
                                item.tags, tags, item.clickCount, item.rating, item.isFavorite, item.isArchived,
                                item.createdAt, textPath, imagePath, std::nullopt, std::nullopt, versions,
                                item.currentVersionNumber.value_or(1));
        if (!context.insertPrompt(prompt))
            return BackupError::invalidArchive;
        return std::nullopt;
    };

    Swap moves{dataFolder, stagedFolder, stagedFolder + QStringLiteral(".replaced/"), {}, {}};
    bool swapped = false;
    // Writers of prompt files wait from here until the files are in place
    // (or back); those under way finish first.
    FileStorageManager::LibrarySwap guard(files);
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
        touched.unite(restoredIds);
        // The files of every prompt that goes or comes: they make way for the
        // staged ones and go back if anything fails.
        QDirIterator it(files.baseDirectory(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString path = it.filePath();
            if (path.startsWith(stagedFolder))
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
        if (!moves.run()) {
            stepError = moves.setAside < moves.replaced.size()
                            ? QStringLiteral("could not move a file of the old library")
                            : QStringLiteral("could not move a restored file into place");
            moves.undo();
            return false;
        }
        swapped = true;
        forgetCached(files, moves.replaced, moves.staged);
        return true;
    });
    if (!committed) {
        if (swapped) {
            moves.undo();
            // Another thread may have read a swapped file meanwhile.
            forgetCached(files, moves.replaced, moves.staged);
        }
        return fail(!stepError.isEmpty() ? stepError : context.lastError());
    }
    return true;
}

void BackupRestore::saveCategoryColors(const QMap<QString, QString>& colors, UserDefaults& defaults)
{
    CategoryColorManager::save(colors, defaults);
    ColorVersion::bump(defaults);
}

} // namespace kestrum
