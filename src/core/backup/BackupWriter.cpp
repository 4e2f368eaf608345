#include "BackupWriter.h"

#include "BackupDocumentCodec.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/PrivateFiles.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>

Q_LOGGING_CATEGORY(lcBackupWriter, "kestrum.backup")

namespace kestrum {

std::optional<QList<BackupItemPayload>> BackupWriter::makePayloads(ModelContext& context, FileStorageManager& files,
                                                                   QString* error)
{
    const std::optional<QList<PromptItem>> prompts = context.fetchAllPrompts();
    if (!prompts) {
        if (error)
            *error = context.lastError();
        return std::nullopt;
    }
    return payloadsOf(*prompts, files);
}

QList<BackupItemPayload> BackupWriter::payloadsOf(const QList<PromptItem>& prompts, FileStorageManager& files)
{
    QList<BackupItemPayload> payloads(prompts.size());
    // Thousands of small files: read a few at once rather than one by one.
    BackupItemPayload* out = payloads.data();
    const auto fill = [&prompts, out, &files](qsizetype i) {
        const PromptItem& prompt = prompts.at(i);
        BackupItemPayload& p = out[i];
        p.id = prompt.id;
        p.title = prompt.title;
        p.category = prompt.category;
        p.sourceApp = prompt.sourceApp;
        p.sourceBundleIdentifier = prompt.sourceBundleIdentifier;
        p.captureTypeRaw = prompt.captureTypeRaw;
        // A present relation is written as it is, also when empty; lines
        // only stand for the tags of a prompt that never had one.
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
            p.text = files.loadText(*prompt.textFilePath);
        if (prompt.imageFilePath)
            p.imageFileName = QFileInfo(*prompt.imageFilePath).fileName();
        QList<PromptVersion> versions = prompt.versions;
        std::stable_sort(versions.begin(), versions.end(),
                         [](const PromptVersion& a, const PromptVersion& b) { return a.versionNumber < b.versionNumber; });
        for (const PromptVersion& version : versions) {
            const std::optional<QString> text = files.loadText(version.textFilePath);
            if (!text)
                continue;
            p.versionsData.append({version.versionNumber, *text, version.createdAt, version.characterCount});
        }
        p.currentVersionNumber = std::max<qint64>(prompt.currentVersionNumber, 1);
    };
    constexpr qsizetype kChunk = 256;
    QList<qsizetype> chunks;
    for (qsizetype first = 0; first < prompts.size(); first += kChunk)
        chunks.append(first);
    QtConcurrent::blockingMap(chunks, [&](qsizetype first) {
        for (qsizetype i = first; i < std::min(first + kChunk, prompts.size()); ++i)
            fill(i);
    });
    return payloads;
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

std::optional<BackupError> BackupWriter::writeArchive(const ZipEngine& zip, const QList<BackupItemPayload>& payloads,
                                                      const QMap<QString, QString>& categoryColors,
                                                      const QString& backupFolder, const QString& dataFolder,
                                                      QString* archivePath)
{
    BackupDocument document;
    document.createdAt = QDateTime::currentDateTimeUtc();
    document.items = payloads;
    document.categoryColors = categoryColors;

    QList<ZipEngine::PackItem> entries;
    entries.append({QStringLiteral("data.json"), {}, BackupDocumentCodec::encode(document), true});
    entries.append({QStringLiteral("Images/"), {}, {}, true});
    QSet<QString> added;
    for (const BackupItemPayload& p : payloads) {
        if (!p.imageFileName || !isPlainFileName(*p.imageFileName) || added.contains(*p.imageFileName))
            continue;
        const QFileInfo image(dataFolder + u'/' + *p.imageFileName);
        // Only a regular file of the data folder itself; a link could point anywhere.
        if (image.isSymLink() || !image.isFile())
            continue;
        added.insert(*p.imageFileName);
        // JPEG does not shrink further; storing it saves the time.
        entries.append({QStringLiteral("Images/") + *p.imageFileName, image.filePath(), {}, false});
    }

    if (!PrivateFiles::ensureDirectory(backupFolder))
        return BackupError::packFailed;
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
