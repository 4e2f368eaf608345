#include "StoreWorker.h"

#include "AppModelContainer.h"
#include "Database.h"
#include "ModelContext.h"

namespace kestrum {

StoreWorker::Outcome StoreWorker::run(const QString& storePath, const std::function<bool(ModelContext&)>& work)
{
    Outcome outcome;
    std::unique_ptr<Database> db = AppModelContainer::openConnection(storePath, &outcome.error);
    if (!db)
        return outcome;
    // The connection lives for one write: a page cache grown to its usual
    // size is that much fresh memory, which costs more here than reading
    // pages again (a tag on 12,500 prompts: about half the write's time).
    if (!db->exec(("PRAGMA cache_size = -" + QByteArray::number(kCacheKiB)).constData(), &outcome.error))
        return outcome;
    ModelContext context(*db);
    return run(context, work);
}

StoreWorker::Outcome StoreWorker::run(ModelContext& context, const std::function<bool(ModelContext&)>& work)
{
    Outcome outcome;
    // The serials inside the transaction: writers are serialised, so between
    // them only this work wrote.
    outcome.ok = context.transaction([&] {
        const std::optional<qint64> before = context.writeSerial();
        if (!before || !work(context))
            return false;
        const std::optional<qint64> after = context.writeSerial();
        if (!after)
            return false;
        outcome.before = *before;
        outcome.after = *after;
        return true;
    });
    if (!outcome.ok)
        outcome.error = context.lastError();
    return outcome;
}

} // namespace kestrum
