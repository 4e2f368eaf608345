#include "TagWriteJob.h"

#include "TagOperations.h"
#include "core/librarywindow/LibraryRows.h"
#include "core/store/ModelContext.h"

namespace kestrum {

std::shared_ptr<TagWriteJob::Result> TagWriteJob::run(const QString& storePath, ModelContext* sameThread,
                                                      const Work& work)
{
    auto result = std::make_shared<Result>();
    const auto write = [&](ModelContext& context) { return work(context, result->tags, result->rows); };
    result->write = sameThread ? StoreWorker::run(*sameThread, write) : StoreWorker::run(storePath, write);
    if (result->write.ok) {
        result->tags.before = result->rows.before = result->write.before;
        result->tags.after = result->rows.after = result->write.after;
    }
    return result;
}

bool TagWriteJob::replaceRows(ModelContext& context, const QList<QUuid>& ids, const QString& language,
                              LibraryRowsEdit& edit)
{
    LibraryRows rows(language);
    edit.language = language;
    edit.replaced.reserve(ids.size());
    for (const QUuid& id : ids) {
        const std::optional<PromptItem> prompt = context.fetchPrompt(id);
        if (!prompt)
            return false;
        edit.replaced.append(rows.row(*prompt));
    }
    return true;
}

TagWriteJob::Work TagWriteJob::rename(const QList<QUuid>& recordIds, const QString& name, const QString& language,
                                      const QString& rowsLanguage)
{
    return [recordIds, name, language, rowsLanguage](ModelContext& context, TagRecordsEdit& tags,
                                                     LibraryRowsEdit& rows) {
        QList<QUuid> dropped;
        const std::optional<QList<QUuid>> prompts =
            TagOperations::renameRecords(context, recordIds, name, language, &dropped);
        if (!prompts || !replaceRows(context, *prompts, rowsLanguage, rows))
            return false;
        const QSet<QUuid> gone(dropped.cbegin(), dropped.cend());
        for (const QUuid& id : recordIds) {
            if (!gone.contains(id))
                tags.relabelled.append(id);
        }
        tags.removed = std::move(dropped);
        tags.name = name;
        tags.language = language;
        return true;
    };
}

TagWriteJob::Work TagWriteJob::remove(const QList<QUuid>& recordIds, const QString& rowsLanguage)
{
    return [recordIds, rowsLanguage](ModelContext& context, TagRecordsEdit& tags, LibraryRowsEdit& rows) {
        const std::optional<QList<QUuid>> prompts = TagOperations::removeRecords(context, recordIds);
        if (!prompts || !replaceRows(context, *prompts, rowsLanguage, rows))
            return false;
        tags.removed = recordIds;
        return true;
    };
}

} // namespace kestrum
