/*
 * Carries out the user's actions on stored prompts: copying, flags, rating and deletion. Changes
 * to a single prompt go through updateOne(), which fetches, changes and saves it inside one write
 * of the rows. Deletion removes the records first, then the files, and leaves the cleanup of tags
 * to a later turn of the event loop.
 */
#include "LibraryPromptActions.h"

#include "LibraryStoreRows.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/PromptActionService.h"
#include "core/store/PromptItem.h"
#include "core/tags/SmartTagEngine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>

namespace kestrum {

LibraryPromptActions::LibraryPromptActions(LibraryStoreRows& rows, ModelContext& context, FileStorageManager& files,
                                           QClipboard* clipboard, QObject* parent)
    : QObject(parent)
    , m_rows(rows)
    , m_context(context)
    , m_files(files)
    , m_clipboard(clipboard)
{ }

// The prompt is fetched inside the write, so the change applies to what is stored now and not to
// an older copy. A prompt that no longer exists returns false there and is reported like a failed
// save.
bool LibraryPromptActions::updateOne(const QUuid& id, const std::function<void(PromptItem&)>& change)
{
    const bool ok = m_rows.write({id}, [&] {
        std::optional<PromptItem> prompt = m_context.fetchPrompt(id);
        if (!prompt)
            return false;
        change(*prompt);
        return m_context.updatePrompt(*prompt);
    });
    if (!ok)
        emit failed(QStringLiteral("promptChangeFailed"));
    return ok;
}

bool LibraryPromptActions::copy(const QUuid& id)
{
    std::optional<PromptItem> prompt = m_context.fetchPrompt(id);
    if (!prompt || !prompt->textFilePath || !m_files.loadText(*prompt->textFilePath))
        return false; // the title is not the prompt: say the copy failed
    QClipboard* clipboard = m_clipboard ? m_clipboard : QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    return updateOne(id, [this, clipboard](PromptItem& p) { PromptActionService::copyPrompt(p, m_files, *clipboard); });
}

bool LibraryPromptActions::toggleFavorite(const QUuid& id)
{
    return updateOne(id, [](PromptItem& p) { p.isFavorite = !p.isFavorite; });
}

bool LibraryPromptActions::toggleArchive(const QUuid& id)
{
    return updateOne(id, [](PromptItem& p) { p.isArchived = !p.isArchived; });
}

bool LibraryPromptActions::setRating(const QUuid& id, int rating)
{
    // Out of range ratings are pulled to the nearest end: 7 is stored as 5, -1 as 0.
    return updateOne(id, [rating](PromptItem& p) { p.rating = std::clamp(rating, 0, 5); });
}

bool LibraryPromptActions::deletePrompts(const QList<QUuid>& ids)
{
    // Nothing to delete counts as success, without a write or a cleanup.
    if (ids.isEmpty())
        return true;
    // Records in one transaction, files only once it committed (a failed
    // commit leaves prompts whose files are still there).
    if (!m_rows.write(ids, [&] { return m_context.deletePrompts(ids); })) {
        emit failed(QStringLiteral("promptsDeleteFailed"));
        return false;
    }
    for (const QUuid& id : ids)
        m_files.deleteFiles(id);
    // Tag records the deleted prompts leave behind, after this turn.
    // Records of no prompt are in no row.
    QTimer::singleShot(0, this, [this] {
        m_rows.write({}, [this] {
            SmartTagEngine::cleanupOrphanTags(m_context);
            return true;
        });
    });
    return true;
}

} // namespace kestrum
