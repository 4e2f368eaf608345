/*
 * Packages a tag rename or delete as a function that writes through a context and, from what the
 * write reports, fills one edit for the tag list and one for the library's rows. The factories
 * only build that function; running it hands it to the store worker and then stamps both edits
 * with the write's serials.
 */
#include "TagWriteJob.h"

#include "TagOperations.h"
#include "core/librarywindow/LibraryRows.h"
#include "core/store/ModelContext.h"

#include <QHash>

namespace kestrum {

std::shared_ptr<TagWriteJob::Result> TagWriteJob::run(const QString& storePath, ModelContext* sameThread,
                                                      const Work& work)
{
    auto result = std::make_shared<Result>();
    const auto write = [&](ModelContext& context) { return work(context, result->tags, result->rows); };
    result->write = sameThread ? StoreWorker::run(*sameThread, write) : StoreWorker::run(storePath, write);
    // Without a successful write the serials keep their defaults, so the edits must not be applied
    // unless the outcome is ok.
    if (result->write.ok) {
        result->tags.before = result->rows.before = result->write.before;
        result->tags.after = result->rows.after = result->write.after;
    }
    return result;
}

void TagWriteJob::retagRows(const QList<TagOperations::PromptTags>& written, const QString& language,
                            LibraryRowsEdit& edit)
{
    // A few names over many prompts: each name is made once, and prompts
    // with the same names share one pair of lists.
    QHash<std::pair<QString, QString>, LibraryRows::Name> names;
    // Keyed by the shown names alone, which is enough because one call uses a single language
    // throughout.
    QHash<QStringList, LibraryRowsEdit::Tags> lists;
    edit.language = language;
    edit.retagged.reserve(edit.retagged.size() + written.size());
    for (const TagOperations::PromptTags& prompt : written) {
        LibraryRowsEdit::Tags tags{prompt.prompt, {}, {}};
        QStringList keys;
        for (const std::pair<QString, QString>& tag : prompt.tags) {
            auto name = names.constFind(tag);
            if (name == names.cend())
                name = names.insert(tag, LibraryRows::nameOf(tag.first, tag.second, language));
            LibraryRows::addTag(tags.shown, tags.folded, keys, *name);
        }
        // The search forms follow from the names shown.
        const auto same = lists.constFind(tags.shown);
        if (same != lists.cend()) {
            // Taking the stored lists instead of the equal ones just built lets Qt's implicit
            // sharing keep one copy for all such prompts.
            tags.shown = same->shown;
            tags.folded = same->folded;
        } else {
            lists.insert(tags.shown, tags);
        }
        edit.retagged.append(std::move(tags));
    }
}

TagWriteJob::Work TagWriteJob::rename(const QList<QUuid>& recordIds, const QString& name, const QString& language,
                                      const QString& rowsLanguage)
{
    // Captures by value: the function outlives this call and may run on another thread.
    return [recordIds, name, language, rowsLanguage](ModelContext& context, TagRecordsEdit& tags,
                                                     LibraryRowsEdit& rows) {
        QList<QUuid> dropped;
        QList<TagOperations::PromptTags> written;
        if (!TagOperations::renameRecords(context, recordIds, name, language, &dropped, &written))
            return false;
        retagRows(written, rowsLanguage, rows);
        const QSet<QUuid> gone(dropped.cbegin(), dropped.cend());
        // Every id asked for ends up in exactly one list: with A, B and C asked for and B dropped,
        // A and C are relabelled and B is removed.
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
    // The edits are filled only once the write has succeeded; returning false leaves them
    // untouched.
    return [recordIds, rowsLanguage](ModelContext& context, TagRecordsEdit& tags, LibraryRowsEdit& rows) {
        QList<TagOperations::PromptTags> written;
        if (!TagOperations::removeRecords(context, recordIds, &written))
            return false;
        retagRows(written, rowsLanguage, rows);
        tags.removed = recordIds;
        return true;
    };
}

} // namespace kestrum
