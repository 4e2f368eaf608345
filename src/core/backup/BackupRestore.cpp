#include "BackupRestore.h"

#include "BackupDocumentCodec.h"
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
#include <QHash>
#include <QLoggingCategory>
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

struct Move {
    QString from;
    QString to;
};

bool renameFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void undo(QList<Move>& moves)
{
    for (auto it = moves.crbegin(); it != moves.crend(); ++it) {
        if (!renameFile(it->to, it->from))
            qCWarning(lcRestore) << "could not move a file back after a failed restore";
    }
    moves.clear();
}

// data.json decoded and checked: prompt ids unique, image names plain.
std::optional<BackupError> readChecked(ZipArchiveReader& reader, BackupDocument* document)
{
    const std::optional<QByteArray> json = reader.read(QStringLiteral("data.json"), BackupRestore::kMaxDocumentBytes);
    if (!json)
        return BackupError::invalidArchive;
    auto decoded = BackupDocumentCodec::decode(*json);
    if (const BackupError* failure = std::get_if<BackupError>(&decoded))
        return *failure;
    *document = std::move(std::get<BackupDocument>(decoded));
    QSet<QUuid> ids;
    for (BackupItemPayload& item : document->items) {
        // Two prompts of one id cannot both be stored; which one was meant?
        if (item.id.isNull() || ids.contains(item.id))
            return BackupError::invalidArchive;
        ids.insert(item.id);
        if (item.imageFileName && !BackupWriter::isPlainFileName(*item.imageFileName))
            return BackupError::invalidArchive;
        for (QString& tag : item.tags)
            tag = plainTagName(tag);
    }
    return std::nullopt;
}

// Drops the cache entries of every file a swap moved. Only paths in the data
// folder can be cached; asking about the staging folder would resolve it
// anew for every file.
void forgetCached(FileStorageManager& files, const QStringList& replaced, const QSet<QString>& stagedNames)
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

std::optional<BackupError> BackupRestore::check(const ZipEngine& zip, const QString& archivePath)
{
    BackupError error = BackupError::invalidArchive;
    const std::unique_ptr<ZipArchiveReader> reader = zip.open(archivePath, ZipEngine::Limits{}, &error);
    if (!reader)
        return error;
    BackupDocument document;
    return readChecked(*reader, &document);
}

std::variant<std::shared_ptr<StagedRestore>, BackupError> BackupRestore::prepare(const ZipEngine& zip,
                                                                                  const QString& archivePath,
                                                                                  const QString& dataFolder)
{
    BackupError error = BackupError::invalidArchive;
    const std::unique_ptr<ZipArchiveReader> reader = zip.open(archivePath, ZipEngine::Limits{}, &error);
    if (!reader)
        return error;
    auto staged = std::make_shared<StagedRestore>();
    if (const std::optional<BackupError> failure = readChecked(*reader, &staged->document))
        return *failure;

    if (!PrivateFiles::ensureDirectory(dataFolder))
        return BackupError::unpackFailed;
    staged->folder = std::make_unique<QTemporaryDir>(dataFolder + QStringLiteral("/.kestrum-restore-XXXXXX"));
    if (!staged->folder->isValid())
        return BackupError::unpackFailed;
    const QString folder = staged->folder->path() + u'/';
    for (BackupItemPayload& item : staged->document.items) {
        if (item.text) {
            const QString name = PromptFileNames::text(item.id);
            if (!writeStaged(folder + name, *item.text))
                return BackupError::unpackFailed;
            staged->files.insert(name);
        }
        if (item.imageFileName) {
            const QString entry = QStringLiteral("Images/") + *item.imageFileName;
            if (reader->contains(entry)) {
                const QString name = PromptFileNames::image(item.id);
                QFile::remove(folder + name);
                if (!reader->copyTo(entry, folder + name))
                    return BackupError::unpackFailed;
                staged->files.insert(name);
            }
        }
        std::stable_sort(item.versionsData.begin(), item.versionsData.end(),
                         [](const VersionPayload& a, const VersionPayload& b) {
                             return a.versionNumber < b.versionNumber;
                         });
        for (const VersionPayload& version : item.versionsData) {
            const QString name = PromptFileNames::version(item.id, version.versionNumber);
            if (!writeStaged(folder + name, version.text))
                return BackupError::unpackFailed;
            staged->files.insert(name);
        }
    }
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

    const QString stagedFolder = staged.folder->path() + u'/';
    QSet<QUuid> restoredIds;
    QList<PromptItem> prompts;
    QHash<QString, QString> texts; // final path -> text, for the text cache
    prompts.reserve(staged.document.items.size());
    for (const BackupItemPayload& item : staged.document.items) {
        restoredIds.insert(item.id);
        auto finalPath = [&](const QString& name) -> std::optional<QString> {
            if (!staged.files.contains(name))
                return std::nullopt;
            return files.baseDirectory() + u'/' + name;
        };
        const std::optional<QString> textPath = finalPath(PromptFileNames::text(item.id));
        if (textPath && item.text)
            texts.insert(*textPath, FileStorageManager::storedForm(*item.text));
        const std::optional<QString> imagePath = finalPath(PromptFileNames::image(item.id));

        QList<TagEntity> tags;
        for (const QString& name : item.tags) {
            TagEntity tag = makeTag(name);
            const QString colour = item.tagColors.value(name.toLower());
            if (!colour.isEmpty())
                tag.colorHex = TagPalette::normalized(colour);
            tags.append(tag);
        }
        QList<PromptVersion> versions;
        for (const VersionPayload& v : item.versionsData) {
            const QString name = PromptFileNames::version(item.id, v.versionNumber);
            const std::optional<QString> path = finalPath(name);
            if (!path)
                continue;
            texts.insert(*path, FileStorageManager::storedForm(v.text));
            versions.append(PromptVersion(QUuid::createUuid(), v.versionNumber, *path, v.createdAt, v.characterCount));
        }
        const PromptCaptureType type = promptCaptureTypeFromRaw(item.captureTypeRaw).value_or(PromptCaptureType::text);
        prompts.append(PromptItem(item.id, item.title, item.category, item.sourceApp, item.sourceBundleIdentifier,
                                  type, item.tags, tags, item.clickCount, item.rating, item.isFavorite,
                                  item.isArchived, item.createdAt, textPath, imagePath, std::nullopt, std::nullopt,
                                  versions, item.currentVersionNumber.value_or(1)));
    }

    QList<Move> moves;
    QString stepError;
    bool swapped = false;
    QStringList replaced;
    const bool committed = context.transaction([&] {
        // The old library as this transaction sees it: on a connection of its
        // own, a prompt saved just before the write lock was taken counts too.
        QSet<QUuid> touched = restoredIds;
        bool anyOld = false;
        if (!addStoredPromptIds(context.database(), &touched, &anyOld, &stepError))
            return false;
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
                replaced.append(path);
        }

        // Every prompt goes, with the tag records linked to one, each in one
        // statement: deleting row by row inside one savepoint costs time that
        // grows with the square of the library (SQLite rewinds its in-memory
        // sub-journal after every statement).
        if (anyOld && !deleteLinkedTagsAndPrompts(context.database(), &stepError))
            return false;
        for (const PromptItem& prompt : std::as_const(prompts)) {
            if (!context.insertPrompt(prompt))
                return false;
        }
        // Last, so the files are in place when the commit tells the views.
        const QString aside = stagedFolder + QStringLiteral(".replaced/");
        if (!replaced.isEmpty() && !QDir().mkpath(aside)) {
            stepError = QStringLiteral("could not make room for the restored files");
            return false;
        }
        qsizetype n = 0;
        for (const QString& path : std::as_const(replaced)) {
            Move move{path, aside + QString::number(n++)};
            if (!renameFile(move.from, move.to)) {
                undo(moves);
                stepError = QStringLiteral("could not move a file of the old library");
                return false;
            }
            moves.append(move);
        }
        for (const QString& name : staged.files) {
            Move move{stagedFolder + name, files.baseDirectory() + u'/' + name};
            if (!renameFile(move.from, move.to)) {
                undo(moves);
                stepError = QStringLiteral("could not move a restored file into place");
                return false;
            }
            moves.append(move);
        }
        swapped = true;
        forgetCached(files, replaced, staged.files);
        return true;
    });
    if (!committed) {
        if (swapped) {
            undo(moves);
            // Another thread may have read a swapped file meanwhile.
            forgetCached(files, replaced, staged.files);
        }
        return fail(!stepError.isEmpty() ? stepError : context.lastError());
    }

    for (auto t = texts.cbegin(); t != texts.cend(); ++t)
        files.insertCachedText(t.key(), t.value());
    return true;
}

void BackupRestore::saveCategoryColors(const QMap<QString, QString>& colors, UserDefaults& defaults)
{
    CategoryColorManager::save(colors, defaults);
    ColorVersion::bump(defaults);
}

} // namespace kestrum
