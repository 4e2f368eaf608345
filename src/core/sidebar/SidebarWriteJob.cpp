/*
 * Builds the store work for renaming or deleting a category, source or tag, and runs it. Each
 * factory returns a closure that writes nothing until run() has it called inside a StoreWorker
 * transaction; the closure changes the store through the given context and records in the edit
 * what the window's rows must take over. A closure that returns false asks for no commit. Files of
 * removed prompts go last, after a successful write.
 */
#include "SidebarWriteJob.h"

#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/tagmanager/TagOperations.h"
#include "core/tagmanager/TagWriteJob.h"

namespace kestrum {
namespace {

using Field = SidebarOperations::Field;

} // namespace

std::shared_ptr<SidebarWriteJob::Result> SidebarWriteJob::run(const QString& storePath, ModelContext* sameThread,
                                                              FileStorageManager& files, const Work& work)
{
    auto result = std::make_shared<Result>();
    // Held from before the transaction until the files are gone, so a
    // restore never swaps the library in between.
    FileStorageManager::WriteAccess access(files);
    // StoreWorker sees just the bool; the edit is filled by reference on the way, so it can hold
    // data even when the write fails. Look at write.ok before using it.
    const auto write = [&](ModelContext& context) { return work(context, result->edit); };
    result->write = sameThread ? StoreWorker::run(*sameThread, write) : StoreWorker::run(storePath, write);
    if (result->write.ok) {
        result->edit.before = result->write.before;
        result->edit.after = result->write.after;
        // Deleting a file cannot be rolled back, so it waits for the commit; done earlier, a
        // failed commit would leave prompts in the store without their files.
        if (!result->edit.removed.isEmpty())
            files.deleteFiles(result->edit.removed);
    }
    return result;
}

SidebarWriteJob::Work SidebarWriteJob::renameField(Field field, const QString& from, const QString& to)
{
    // Captured by value, since the closure runs after this call has returned.
    return [field, from, to](ModelContext& context, LibraryRowsEdit& edit) {
        std::optional<QList<QUuid>> ids = SidebarOperations::renameField(context, field, from, to);
        if (!ids)
            return false;
        edit.field = field == Field::category ? LibraryRowsEdit::Field::category : LibraryRowsEdit::Field::source;
        edit.value = to;
        edit.fieldIds = std::move(*ids);
        return true;
    };
}

SidebarWriteJob::Work SidebarWriteJob::deleteField(Field field, const QString& name)
{
    return [field, name](ModelContext& context, LibraryRowsEdit& edit) {
        std::optional<QList<QUuid>> ids = SidebarOperations::deleteField(context, field, name);
        if (!ids)
            return false;
        // These ids are what run() hands to deleteFiles after the commit.
        edit.removed = std::move(*ids);
        return true;
    };
}

SidebarWriteJob::Work SidebarWriteJob::renameTag(const QString& from, const QString& to, const QString& language,
                                                 const QString& rowsLanguage)
{
    return [from, to, language, rowsLanguage](ModelContext& context, LibraryRowsEdit& edit) {
        // An empty optional is a failure and stops the commit; an empty list is not, and the work
        // goes on with no records.
        const std::optional<QList<QUuid>> records = TagOperations::recordsNamed(context, from, language);
        if (!records)
            return false;
        QList<TagOperations::PromptTags> written;
        if (!TagOperations::renameRecords(context, *records, to, language, nullptr, &written))
            return false;
        TagWriteJob::retagRows(written, rowsLanguage, edit);
        return true;
    };
}

SidebarWriteJob::Work SidebarWriteJob::deleteTag(const QString& name, const QString& language,
                                                 const QString& rowsLanguage)
{
    return [name, language, rowsLanguage](ModelContext& context, LibraryRowsEdit& edit) {
        const std::optional<QList<QUuid>> records = TagOperations::recordsNamed(context, name, language);
        if (!records)
            return false;
        QList<TagOperations::PromptTags> written;
        if (!TagOperations::removeRecords(context, *records, &written))
            return false;
        TagWriteJob::retagRows(written, rowsLanguage, edit);
        return true;
    };
}

} // namespace kestrum
