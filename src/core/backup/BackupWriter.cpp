#include "BackupWriter.h"

#include "BackupDocumentWriter.h"
#include "core/store/FileStorageManager.h"
#include "core/store/OpenFolder.h"
#include "core/store/PrivateFiles.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <numeric>
#include <vector>

Q_LOGGING_CATEGORY(lcBackupWriter, "kestrum.backup")

namespace kestrum {

BackupItemPayload BackupWriter::payloadOf(const PromptItem& prompt, FileStorageManager& files)
{
    return payloadOf(prompt, [&files](const QString& path) { return files.readText(path); });
}

BackupItemPayload BackupWriter::payloadOf(const PromptItem& prompt,
                                          const std::function<std::optional<QString>(const QString&)>& readText)
{
    BackupItemPayload p;
    p.id = prompt.id;
    p.title = prompt.title;
    p.category = prompt.category;
    p.sourceApp = prompt.sourceApp;
    p.sourceBundleIdentifier = prompt.sourceBundleIdentifier;
    p.captureTypeRaw = prompt.captureTypeRaw;
    // A present relation is written as it is, also when empty; lines only
    // stand for the tags of a prompt that never had one.
    if (prompt.hasTagsRelation()) {
        for (const TagEntity& tag : prompt.tagsRelation) {
            p.tags.append(tag.canonical);
            if (!tag.colorHex.isEmpty())
                p.tagColors.insert(tag.canonical.toLower(), tag.colorHex);
        }
    } else {
        for (const QString& line : prompt.tagsStorage.split(u'\n')) {
            if (!line.isEmpty())
                p.tags.append(line);
        }
    }
    p.clickCount = prompt.clickCount;
    p.rating = prompt.rating;
    p.isFavorite = prompt.isFavorite;
    p.isArchived = prompt.isArchived;
    p.createdAt = prompt.createdAt;
    if (prompt.textFilePath)
        p.text = readText(*prompt.textFilePath);
    if (prompt.imageFilePath)
        p.imageFileName = QFileInfo(*prompt.imageFilePath).fileName();
    QList<PromptVersion> versions = prompt.versions;
    std::stable_sort(versions.begin(), versions.end(),
                     [](const PromptVersion& a, const PromptVersion& b) { return a.versionNumber < b.versionNumber; });
    for (const PromptVersion& version : versions) {
        const std::optional<QString> text = readText(version.textFilePath);
        if (!text)
            continue;
        p.versionsData.append({version.versionNumber, *text, version.createdAt, version.characterCount});
    }
    p.currentVersionNumber = std::max<qint64>(prompt.currentVersionNumber, 1);
    return p;
}

QString BackupWriter::freeArchivePath(const QString& backupFolder, const QDateTime& now)
{
    const QString base = backupFolder + QStringLiteral("/Kestrum-") + now.toString(QStringLiteral("yyyy-MM-dd HH-mm"));
    QString path = base + QStringLiteral(".kestrumbackup");
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = base + QStringLiteral(" (%1).kestrumbackup").arg(n);
    return path;
}

bool BackupWriter::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}

std::optional<BackupError> BackupWriter::writeArchive(const ZipEngine& zip, const QList<PromptItem>& prompts,
                                                      FileStorageManager& files,
                                                      const QMap<QString, QString>& categoryColors,
                                                      const QString& backupFolder, QString* archivePath)
{
    if (!PrivateFiles::ensureDirectory(backupFolder))
        return BackupError::packFailed;
    // Hidden, so the list of backups never shows it; removed on every path.
    QTemporaryFile json(backupFolder + QStringLiteral("/.data-XXXXXX.json"));
    if (!json.open()) {
        qCWarning(lcBackupWriter) << "cannot write data.json:" << json.errorString();
        return BackupError::packFailed;
    }
    BackupDocumentWriter document(json);
    bool ok = document.begin(QDateTime::currentDateTimeUtc(), categoryColors);
    // Thousands of small text files: each batch is read and encoded on two
    // threads while the one before is written out, in order; at most two
    // batches are held at a time. Measured: all cores cost about a quarter
    // more CPU than two threads, and no wall time. The pool is our own so
    // that a batch still running on a failure ends before we return.
    // The texts are read relative to the data folder opened once.
    const std::unique_ptr<OpenFolder> folder = files.openFolder();
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    static constexpr qsizetype kBatch = 1024;
    const auto encodeBatch = [&pool, &prompts, &files, &folder](qsizetype first) {
        std::vector<qsizetype> positions(size_t(std::min(kBatch, prompts.size() - first)));
        std::iota(positions.begin(), positions.end(), first);
        return QtConcurrent::mapped(&pool, std::move(positions), [&prompts, &files, &folder](qsizetype i) {
            // One read buffer per thread of the pool, kept while it lives.
            thread_local QByteArray buffer;
            const auto readText = [&](const QString& path) { return files.readText(path, *folder, buffer); };
            return BackupDocumentWriter::itemBytes(payloadOf(prompts.at(i), readText));
        });
    };
    QStringList images;
    QSet<QString> added;
    const QString dataFolder = files.baseDirectory() + u'/';
    QFuture<QByteArray> next = prompts.isEmpty() ? QFuture<QByteArray>() : encodeBatch(0);
    for (qsizetype first = 0; first < prompts.size(); first += kBatch) {
        QFuture<QByteArray> current = next;
        current.waitForFinished();
        if (ok && first + kBatch < prompts.size())
            next = encodeBatch(first + kBatch);
        const QList<QByteArray> encoded = current.results();
        for (const QByteArray& item : encoded) {
            if (ok)
                ok = document.append(item);
        }
        for (qsizetype i = first; i < first + encoded.size(); ++i) {
            const std::optional<QString>& path = prompts.at(i).imageFilePath;
            const QString name = path ? QFileInfo(*path).fileName() : QString();
            if (name.isEmpty() || !isPlainFileName(name) || added.contains(name))
                continue;
            // Only a regular file of the data folder itself; a link could point anywhere.
            if (!folder->holdsRegularFile(name))
                continue;
            added.insert(name);
            images.append(name);
        }
        if (!ok)
            break;
    }
    if (!ok || !document.finish() || !json.flush()) {
        qCWarning(lcBackupWriter) << "cannot write data.json:" << json.errorString();
        return BackupError::packFailed;
    }

    QList<ZipEngine::PackItem> entries;
    entries.reserve(images.size() + 2);
    entries.append({QStringLiteral("data.json"), json.fileName(), {}, true});
    entries.append({QStringLiteral("Images/"), {}, {}, true});
    // JPEG does not shrink further; storing it saves the time.
    for (const QString& name : std::as_const(images))
        entries.append({QStringLiteral("Images/") + name, dataFolder + name, {}, false});

    const QString path = freeArchivePath(backupFolder, QDateTime::currentDateTime());
    if (const std::optional<BackupError> error = zip.pack(entries, path)) {
        qCWarning(lcBackupWriter) << "packing the backup failed";
        return error;
    }
    if (archivePath)
        *archivePath = path;
    return std::nullopt;
}

} // namespace kestrum
