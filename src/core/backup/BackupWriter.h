#pragma once

#include "BackupDocument.h"
#include "core/store/PromptItem.h"
#include "platform/ZipEngine.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

class FileStorageManager;
class ModelContext;

// Writes the whole library into a new archive: data.json and the images in
// "Images/", packed straight from the data folder (no copies on the way).
class BackupWriter {
public:
    BackupWriter() = delete;

    // One payload per prompt, in store order, with its text and the versions
    // whose text can be read. Main thread. Nothing (with the store's reason)
    // when the store cannot be read.
    static std::optional<QList<BackupItemPayload>> makePayloads(ModelContext& context, FileStorageManager& files,
                                                                QString* error = nullptr);
    // The same for prompts already read from the store; reads the texts
    // (several at a time). Any thread.
    static QList<BackupItemPayload> payloadsOf(const QList<PromptItem>& prompts, FileStorageManager& files);

    // "Kestrum-yyyy-MM-dd HH-mm.kestrumbackup" in `backupFolder`, with " (2)",
    // " (3)", ... before the extension while the name is taken.
    static QString freeArchivePath(const QString& backupFolder, const QDateTime& now);

    // Packs the payloads, the category colours and the images found in
    // `dataFolder` into a new archive in `backupFolder`; gives its path. Only
    // files; safe on any thread. Nothing is left behind on failure.
    static std::optional<BackupError> writeArchive(const ZipEngine& zip, const QList<BackupItemPayload>& payloads,
                                                   const QMap<QString, QString>& categoryColors,
                                                   const QString& backupFolder, const QString& dataFolder,
                                                   QString* archivePath = nullptr);

    // A name that may stand for a file directly inside a folder: no
    // separators, no control characters, not "." or "..".
    static bool isPlainFileName(const QString& name);
};

} // namespace kestrum
