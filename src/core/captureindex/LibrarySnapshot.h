#pragma once

#include "FoldedTextIndex.h"
#include "core/store/PromptItem.h"
#include "core/tags/TagLibraryContext.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

class Database;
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

    // Reads every prompt of the store file at `storePath` in one read
    // transaction. With `reread`, texts come from the files, not the cache.
    static LibrarySnapshot read(const QString& storePath, const QString& language, FileStorageManager& files,
                                bool reread);

    // The prompt's part in the tag statistics; nothing when it does not count.
    static std::optional<TagLibraryContext::CountedPrompt> countedOf(const PromptItem& prompt,
                                                                     const QString& language);
    // The prompt's entry in the text index: text prompts with a text file.
    static std::optional<FoldedTextIndex::Entry> textEntryOf(const PromptItem& prompt, qint64 order,
                                                             FileStorageManager& files);
    // The folded text the file store hands out for `path`, if any.
    static std::optional<QString> foldedTextAt(const QString& path, FileStorageManager& files);
    // The store's place of a prompt (its insertion order); nothing when gone.
    static std::optional<qint64> orderOf(Database& db, const QUuid& id);
};

} // namespace kestrum
