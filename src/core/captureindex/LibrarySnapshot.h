#pragma once

#include "FoldedTextCache.h"
#include "FoldedTextIndex.h"
#include "core/store/PromptItem.h"
#include "core/tags/TagLibraryContext.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace kestrum {

class FileStorageManager;

// What the capture index needs of the library, read in one go on a
// connection of its own (any thread), and the rules that turn one prompt
// into an index entry (shared with the updates made on the main thread).
struct LibrarySnapshot {
    struct Prompt {
        QUuid id;
        std::optional<TagLibraryContext::CountedPrompt> counted;
        std::optional<FoldedTextIndex::Entry> text;
    };
    QList<Prompt> prompts;
    bool complete = false; // the store was read
    qsizetype filesRead = 0; // text files read (the others were known by their stamp)
    bool cacheChanged = false; // `cache` now holds other files or stamps
    // The store's change log as of this read (PromptChangeLog::mark).
    std::optional<qint64> changeMark;

    // Reads every prompt of the store file at `storePath` in one read
    // transaction. A text file whose stamp `cache` knows is not read; the
    // others are read from disk, and `cache` is made to hold the files of
    // this read. With `reread`, no text cached by `files` is trusted any
    // more (file events were lost).
    static LibrarySnapshot read(const QString& storePath, const QString& language, FileStorageManager& files,
                                bool reread, FoldedTextCache& cache);

    // The prompt's part in the tag statistics; nothing when it does not count.
    static std::optional<TagLibraryContext::CountedPrompt> countedOf(const PromptItem& prompt,
                                                                     const QString& language);
    // The prompt's entry in the text index: text prompts with a text file.
    static std::optional<FoldedTextIndex::Entry> textEntryOf(const PromptItem& prompt, qint64 order,
                                                             FileStorageManager& files);
    // The folded text the file store hands out for `path`, if any.
    static std::optional<QString> foldedTextAt(const QString& path, FileStorageManager& files);
    static std::optional<quint64> hashAt(const QString& path, FileStorageManager& files);

private:
    // The hash of the text at `path`, given also as the data folder's own
    // spelling of it (nothing for a path outside the folder).
    using Hashing = std::function<std::optional<quint64>(const QString& path, const std::optional<QString>& confined)>;
    // The data folder's own spelling of a path (FileStorageManager::confinedPath).
    using Confining = std::function<std::optional<QString>(const QString& path)>;
    static std::optional<FoldedTextIndex::Entry> textEntryOf(const PromptItem& prompt, qint64 order,
                                                             const Confining& confine, const Hashing& hashAt);
};

} // namespace kestrum
