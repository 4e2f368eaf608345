#pragma once

#include "BackupDocument.h"
#include "BackupRestore.h"
#include "core/store/PromptItem.h"
#include "platform/ZipEngine.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace kestrum {

class FileStorageManager;

// Writes the whole library into a new archive: data.json and the images in
// "Images/", packed straight from the data folder (no copies on the way).
class BackupWriter {
public:
    BackupWriter() = delete;

    // The prompt as data.json holds it, with its text and the versions whose
    // text can be read. Texts come from the file store's cache when there,
    // else from disk without filling the cache. Any thread.
    static BackupItemPayload payloadOf(const PromptItem& prompt, FileStorageManager& files);
    // The same with the texts read by `readText`.
    static BackupItemPayload payloadOf(const PromptItem& prompt,
                                       const std::function<std::optional<QString>(const QString&)>& readText);

    // "Kestrum-yyyy-MM-dd HH-mm.kestrumbackup" in `backupFolder`, with " (2)",
    // " (3)", ... before the extension while the name is taken.
    static QString freeArchivePath(const QString& backupFolder, const QDateTime& now);

    // Writes `prompts`, the category colours and the images of the file
    // store's folder into a new archive in `backupFolder`; gives its path.
    // data.json is printed as the archive is written, about a thousand
    // prompts at a time (texts read in parallel), so memory does not grow
    // with the library. Only files; safe on any thread. Nothing is left
    // behind on failure. An archive that a restore with `limits` would
    // refuse is not made (tooLarge).
    static std::optional<BackupError> writeArchive(const ZipEngine& zip, const QList<PromptItem>& prompts,
                                                   FileStorageManager& files,
                                                   const QMap<QString, QString>& categoryColors,
                                                   const QString& backupFolder, QString* archivePath = nullptr,
                                                   const BackupRestore::Limits& limits = {});

    // A name that may stand for a file directly inside a folder: no
    // separators, no control characters, not "." or "..".
    static bool isPlainFileName(const QString& name);
};

} // namespace kestrum
