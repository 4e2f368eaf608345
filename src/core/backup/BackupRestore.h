#pragma once

#include "StagedRestore.h"
#include "platform/ZipEngine.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace kestrum {

class FileStorageManager;
class ModelContext;
class TagEntity;
class UserDefaults;

// Replaces the whole library with a backup, all or nothing: the archive is
// read and checked completely and every file staged before the store is
// touched; the old records go and the new ones come in one transaction, and
// the files are swapped inside it, so a failure anywhere leaves the old
// library as it was, records and files.
class BackupRestore {
public:
    using TagFactory = std::function<TagEntity(const QString& name)>;

    BackupRestore() = delete;

    // Off the main thread: opens and checks the archive, decodes data.json,
    // refuses duplicate prompt ids and image names that are not plain file
    // names, and writes the texts, version texts and images into a staging
    // folder inside `dataFolder`.
    static std::variant<std::shared_ptr<StagedRestore>, BackupError> prepare(const ZipEngine& zip,
                                                                              const QString& archivePath,
                                                                              const QString& dataFolder);

    // The checks of prepare() without staging anything: what an import runs
    // before it copies a file into the backup folder. Any thread.
    static std::optional<BackupError> check(const ZipEngine& zip, const QString& archivePath);

    // Swaps the library for the staged one, records and files, on the
    // thread that owns `context` (the main context, or a connection of its
    // own on a worker). `files` is the file store over the same data folder;
    // `makeTag` is called on that thread. On failure returns false with the
    // reason; nothing changed.
    static bool apply(StagedRestore& staged, ModelContext& context, FileStorageManager& files,
                      const TagFactory& makeTag, QString* error = nullptr);
    // After a committed apply() of a backup that has category colours
    // (document.hasCategoryColors), main thread: makes them the user's.
    static void saveCategoryColors(const QMap<QString, QString>& colors, UserDefaults& defaults);

    // The largest data.json read (it is held in memory whole).
    static constexpr qint64 kMaxDocumentBytes = 512ll * 1024 * 1024;
};

} // namespace kestrum
