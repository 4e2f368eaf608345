#pragma once

#include "TagOperations.h"
#include "TagRecordsEdit.h"
#include "core/librarywindow/LibraryRowsEdit.h"
#include "core/store/StoreWorker.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

namespace kestrum {

class ModelContext;

// The store side of the tags window's rename and delete, made to run on a
// worker thread: the write, and what the tag list and the library's rows
// take from it. No main-thread object is touched.
class TagWriteJob {
public:
    TagWriteJob() = delete;

    // Writes inside the transaction and fills the edits; true to commit.
    using Work = std::function<bool(ModelContext& context, TagRecordsEdit& tags, LibraryRowsEdit& rows)>;
    struct Result {
        StoreWorker::Outcome write;
        TagRecordsEdit tags; // with the write's serials
        LibraryRowsEdit rows;
    };

    // Runs `work` in one transaction on a connection of its own to
    // `storePath` (through `sameThread` for a store without a file).
    static std::shared_ptr<Result> run(const QString& storePath, ModelContext* sameThread, const Work& work);

    // The records `recordIds` take `name` (already trimmed and lower-cased),
    // translated under `language`; `rowsLanguage`: the language the
    // library's rows are made in.
    static Work rename(const QList<QUuid>& recordIds, const QString& name, const QString& language,
                       const QString& rowsLanguage);
    static Work remove(const QList<QUuid>& recordIds, const QString& rowsLanguage);

    // The tags of the rows of the prompts a tag write rewrote, in
    // `language`, as a whole read makes them: nothing is read again.
    static void retagRows(const QList<TagOperations::PromptTags>& written, const QString& language,
                          LibraryRowsEdit& edit);
};

} // namespace kestrum
