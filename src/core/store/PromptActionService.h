#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

class QClipboard;

namespace kestrum {

class FileStorageManager;
class ModelContext;
struct PromptItem;

// Actions on a stored prompt.
class PromptActionService {
public:
    // Replaces the clipboard's content with the prompt's text as plain text
    // (its title when the text file cannot be read) and adds 1 to clickCount.
    // Does not save: the caller saves the prompt afterwards.
    static void copyPrompt(PromptItem& prompt);
    // The same with a given file store and clipboard.
    static void copyPrompt(PromptItem& prompt, FileStorageManager& files, QClipboard& clipboard);

    // Deletes the prompts in one transaction (their versions go with them,
    // their tag records stay as orphans), then, only after the commit, their
    // text, image and version files and cache entries. When the transaction
    // fails nothing is deleted, `error` (if given) says why, and false is
    // returned. Not for use inside another transaction: the files would go
    // before that one commits. `commit` (if given) runs the record delete as
    // its one transaction in place of the context's own. Main thread.
    using Commit = std::function<bool(const std::function<bool()>& work)>;
    static bool deletePrompts(ModelContext& context, FileStorageManager& files, const QList<QUuid>& ids,
        QString* error = nullptr, const Commit& commit = {});
};

} // namespace kestrum
