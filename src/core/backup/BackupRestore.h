#pragma once

#include "StagedRestore.h"
#include "platform/ZipEngine.h"

#include <QString>
#include <algorithm>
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
// library as it was, records and files. data.json is read as a stream, one
// item at a time, so memory does not grow with the texts of the library.
class BackupRestore {
public:
    using TagFactory = std::function<TagEntity(const QString& name)>;

    // What a restore or an import accepts; anything beyond is an invalid
    // archive. data.json is one entry, so the entry size caps it too.
    struct Limits {
        ZipEngine::Limits archive;
        JsonPullReader::Limits document;
    };

    BackupRestore() = delete;

    // Off the main thread: opens and checks the archive, reads data.json
    // through once to check it all (refusing duplicate prompt ids and image
    // names that are not plain file names), then once more to write the
    // texts, version texts and images into a staging folder inside
    // `dataFolder`.
    static std::variant<std::shared_ptr<StagedRestore>, BackupError> prepare(const ZipEngine& zip,
                                                                              const QString& archivePath,
                                                                              const QString& dataFolder,
                                                                              const Limits& limits = {});

    // The checks of prepare() without staging anything: what an import runs
    // before it copies a file into the backup folder. Any thread.
    static std::optional<BackupError> check(const ZipEngine& zip, const QString& archivePath,
                                            const Limits& limits = {});

    // Why apply() failed, for the user: the store refused (or failed) the
    // change, a file could not be moved, or the disk is full.
    enum class Failure { store, files, diskFull };

    // Swaps the library for the staged one, records and files, on the
    // thread that owns `context` (the main context, or a connection of its
    // own on a worker). `files` is the file store over the same data folder;
    // writes to prompt files wait only while the files are swapped. `makeTag`
    // is called on this thread. On failure returns false with the reason;
    // nothing changed. The moves are journalled first (RestoreJournal), so a
    // process that dies during the swap leaves it for the next launch to
    // finish or undo. The restored texts are read from disk when first asked
    // for: filling the text cache would hold them all at once. Click counts
    // and ratings are brought within their ranges.
    static bool apply(StagedRestore& staged, ModelContext& context, FileStorageManager& files,
                      const TagFactory& makeTag, QString* error = nullptr, Failure* failure = nullptr);

    // Called before each file move of a swap with its index (0 to `total` - 1),
    // after the last with `total`, and after the commit with `total` + 1: a
    // test stops the process there to play a crash. Empty in the application.
    using SwapProbe = std::function<void(qsizetype step, qsizetype total)>;
    static void setSwapProbe(SwapProbe probe);

    // A click count or rating as a restore stores it.
    static qint64 boundedCount(qint64 count) { return std::clamp<qint64>(count, 0, maxClickCount); }
    static qint64 boundedRating(qint64 rating) { return std::clamp<qint64>(rating, 0, 5); }
    static constexpr qint64 maxClickCount = 2147483647;
    // After a committed apply() of a backup that has category colours
    // (head.hasCategoryColors), main thread: makes them the user's.
    static void saveCategoryColors(const QMap<QString, QString>& colors, UserDefaults& defaults);

private:
    enum class Attempt { done, failed, gaveWay };
    // How long a restore waits for writers of prompt files to finish before
    // it gives way to them.
    static constexpr int kSwapLockWaitMs = 250;
    static Attempt applyOnce(StagedRestore& staged, ModelContext& context, FileStorageManager& files,
                             const TagFactory& makeTag, bool lockFirst, QString* error, Failure* failure);
};

} // namespace kestrum
