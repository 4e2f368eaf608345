/*
 * Turns prompts into the payload that data.json stores and packs them with their images into a new
 * archive. writeArchive() first collects the images and measures them against the restore limits,
 * then leaves the rest of the total size to BackupDocumentStream, which prints data.json while the
 * archive is packed. The finished archive is opened once under the same limits and removed if that
 * fails. payloadOf() reads texts through a callback, so its caller decides where they come from.
 */
#include "BackupWriter.h"

#include "BackupDocumentStream.h"
#include "BackupRestore.h"
#include "core/store/FileStorageManager.h"
#include "core/store/OpenFolder.h"
#include "core/store/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>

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
            // The tag keeps its spelling, but its colour is keyed by the lower-cased name, so a
            // lookup in tagColors has to lower-case the name too. A tag without a colour gets no
            // entry.
            p.tags.append(tag.canonical);
            if (!tag.colorHex.isEmpty())
                p.tagColors.insert(tag.canonical.toLower(), tag.colorHex);
        }
    } else {
        // Empty lines give no tag: "a\n\nb" yields "a" and "b", and an empty storage yields none.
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
    // Only the last part of the path is kept. It matches the entry name that writeArchive() puts
    // under "Images/", so the two must be derived the same way.
    if (prompt.imageFilePath)
        p.imageFileName = QFileInfo(*prompt.imageFilePath).fileName();
    // Sorts a copy, as the prompt is const. Versions with equal numbers keep their stored order.
    QList<PromptVersion> versions = prompt.versions;
    std::stable_sort(versions.begin(), versions.end(),
                     [](const PromptVersion& a, const PromptVersion& b) { return a.versionNumber < b.versionNumber; });
    for (const PromptVersion& version : versions) {
        const std::optional<QString> text = readText(version.textFilePath);
        // A version whose text cannot be read is left out and the rest go on, so the numbers may
        // have gaps: 1, 2, 3 with an unreadable 2 is written as 1, 3.
        if (!text)
            continue;
        p.versionsData.append({version.versionNumber, *text, version.createdAt, version.characterCount});
    }
    // Version numbers start at 1 here; a stored 0 or negative number is written as 1.
    p.currentVersionNumber = std::max<qint64>(prompt.currentVersionNumber, 1);
    return p;
}

QString BackupWriter::freeArchivePath(const QString& backupFolder, const QDateTime& now)
{
    const QString base = backupFolder + QStringLiteral("/Kestrum-") + now.toString(QStringLiteral("yyyy-MM-dd HH-mm"));
    QString path = base + QStringLiteral(".kestrumbackup");
    // exists() follows links and is false for a link whose target is gone, so links are tested
    // separately to count such a name as taken. The name has no seconds: a second backup within
    // the same minute gets " (2)".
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
                                                      const QString& backupFolder, QString* archivePath,
                                                      const BackupRestore::Limits& limits)
{
    if (!PrivateFiles::ensureDirectory(backupFolder))
        return BackupError::packFailed;
    // Texts and images are looked up relative to the data folder opened once.
    const std::unique_ptr<OpenFolder> folder = files.openFolder();
    QStringList images;
    QSet<QString> added;
    for (const PromptItem& prompt : prompts) {
        const QString name = prompt.imageFilePath ? QFileInfo(*prompt.imageFilePath).fileName() : QString();
        // Prompts may share an image, and `added` keeps it to one entry in the archive. A prompt
        // without an image gives an empty name and is passed over.
        if (name.isEmpty() || !isPlainFileName(name) || added.contains(name))
            continue;
        // Only a regular file of the data folder itself; a link could point anywhere.
        if (!folder->holdsRegularFile(name))
            continue;
        added.insert(name);
        images.append(name);
    }

    // A backup reported made must restore: what the restore refuses is not
    // written. data.json is checked while it is made.
    const QString dataFolder = files.baseDirectory() + u'/';
    // The two extra entries are data.json and the "Images/" folder itself, so a limit of 10
    // entries leaves room for 8 images.
    if (images.size() + 2 > limits.archive.maxEntries)
        return BackupError::tooLarge;
    qint64 imageBytes = 0;
    for (const QString& name : std::as_const(images)) {
        const qint64 size = QFileInfo(dataFolder + name).size();
        if (size > limits.archive.maxEntryBytes)
            return BackupError::tooLarge;
        imageBytes += size;
    }
    if (imageBytes > limits.archive.maxTotalBytes)
        return BackupError::tooLarge;
    BackupDocumentStream::Limits documentLimits;
    documentLimits.maxStringBytes = limits.document.maxStringBytes;
    // data.json must fit the limit of one entry and also what the images leave of the total. With
    // 80 per entry, 100 in total and 30 of images it may take min(80, 70) = 70. The check above
    // keeps the difference from going negative.
    documentLimits.maxBytes = std::min(limits.archive.maxEntryBytes, limits.archive.maxTotalBytes - imageBytes);

    // data.json is printed while libzip reads it.
    BackupDocumentStream document(prompts, files, *folder, categoryColors, QDateTime::currentDateTimeUtc(),
                                  documentLimits);
    QList<ZipEngine::PackItem> entries;
    entries.reserve(images.size() + 2);
    // The callback holds `document` by reference, so the document has to outlive the pack() call
    // that pulls from it.
    entries.append({QStringLiteral("data.json"), {}, {}, true,
                    [&document](char* data, qint64 maxSize) { return document.read(data, maxSize); }});
    entries.append({QStringLiteral("Images/"), {}, {}, true});
    // JPEG does not shrink further; storing it saves the time.
    for (const QString& name : std::as_const(images))
        entries.append({QStringLiteral("Images/") + name, dataFolder + name, {}, false});

    const QString path = freeArchivePath(backupFolder, QDateTime::currentDateTime());
    if (const std::optional<BackupError> error = zip.pack(entries, path)) {
        qCWarning(lcBackupWriter) << "packing the backup failed";
        // A document that ran into its limits also ends the packing with an error; asking it first
        // tells "too large" apart from other failures.
        return document.exceededLimits() ? BackupError::tooLarge : *error;
    }
    // Opened as a restore opens it (entry sizes, ratios): a text that packs
    // too well would make an archive its own restore takes for a bomb.
    BackupError refused = BackupError::invalidArchive;
    if (!zip.open(path, limits.archive, &refused)) {
        qCWarning(lcBackupWriter) << "the new backup would not restore; removed";
        QFile::remove(path);
        return BackupError::tooLarge;
    }
    if (archivePath)
        *archivePath = path;
    return std::nullopt;
}

} // namespace kestrum
