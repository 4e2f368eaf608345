#include "PromptActionService.h"

#include "FileStorageManager.h"
#include "ModelContext.h"
#include "PromptItem.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kestrum {

void PromptActionService::copyPrompt(PromptItem& prompt)
{
    copyPrompt(prompt, FileStorageManager::shared(), *QGuiApplication::clipboard());
}

void PromptActionService::copyPrompt(PromptItem& prompt, FileStorageManager& files, QClipboard& clipboard)
{
    std::optional<QString> text;
    if (prompt.textFilePath)
        text = files.loadText(*prompt.textFilePath);
    // Only plain text goes out: a fresh QMimeData replaces every format the
    // clipboard held before.
    auto* data = new QMimeData;
    data->setText(text.value_or(prompt.title));
    clipboard.setMimeData(data, QClipboard::Clipboard);
    prompt.clickCount += 1;
}

bool PromptActionService::deletePrompts(ModelContext& context, FileStorageManager& files, const QList<QUuid>& ids,
    QString* error, const Commit& commit)
{
    // Files go only once the records are gone for good: a failed commit must
    // leave a prompt whose files are still there. No restore swaps the
    // library in between (it would bring back files these ids then lose).
    FileStorageManager::WriteAccess access(files);
    const bool deleted = commit ? commit([&] { return context.deletePrompts(ids); }) : context.deletePrompts(ids);
    if (!deleted) {
        if (error)
            *error = context.lastError();
        return false;
    }
    for (const QUuid& id : ids)
        files.deleteFiles(id);
    return true;
}

} // namespace kestrum
