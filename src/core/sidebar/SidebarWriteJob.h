#pragma once

#include "SidebarOperations.h"
#include "core/librarywindow/LibraryRowsEdit.h"
#include "core/store/StoreWorker.h"

#include <QString>
#include <functional>
#include <memory>

namespace kestrum {

class FileStorageManager;
class ModelContext;

// The store side of a sidebar rename or delete, made to run on a worker
// thread: what each operation writes, and what the window's rows take from
// it. No main-thread object is touched.
class SidebarWriteJob {
public:
    SidebarWriteJob() = delete;

    // Writes inside the transaction and fills `edit`; true to commit.
    using Work = std::function<bool(ModelContext& context, LibraryRowsEdit& edit)>;
    struct Result {
        StoreWorker::Outcome write;
        LibraryRowsEdit edit; // with the write's serials
    };

    // Runs `work` in one transaction on a connection of its own to
    // `storePath` (through `sameThread` for a store without a file), then,
    // once committed, deletes the files of the prompts it removed.
    static std::shared_ptr<Result> run(const QString& storePath, ModelContext* sameThread, FileStorageManager& files,
                                       const Work& work);

    static Work renameField(SidebarOperations::Field field, const QString& from, const QString& to);
    static Work deleteField(SidebarOperations::Field field, const QString& name);
    // `language`: the stored interface language the tag names are matched
    // and written in; `rowsLanguage`: the one the window's rows are made in.
    static Work renameTag(const QString& from, const QString& to, const QString& language, const QString& rowsLanguage);
    static Work deleteTag(const QString& name, const QString& language, const QString& rowsLanguage);
};

} // namespace kestrum
