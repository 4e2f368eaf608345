#pragma once

#include <QString>
#include <functional>

namespace kestrum {

class ModelContext;

// A write of many rows made off the main thread: a connection of its own to
// the store file, one transaction, and the store's write serial just before
// and just after it, so the main thread can tell whether the rows it shows
// were current when the write began. Commits on that connection do not emit
// AppModelContainer::changed(): the owner applies what it knows and then
// calls announceWrite() on the main thread.
class StoreWorker {
public:
    struct Outcome {
        bool ok = false;
        QString error;
        qint64 before = -1; // serial the transaction started from
        qint64 after = -1; // serial it committed
    };

    // Page cache of the connection run() opens, KiB.
    static constexpr int kCacheKiB = 4096;

    // Opens `storePath` and runs `work` inside one transaction; commits when
    // it returns true. Any thread; the context lives for this call only.
    static Outcome run(const QString& storePath, const std::function<bool(ModelContext&)>& work);
    // The same through an open context, on its thread (a store without a
    // file, which no other connection can reach).
    static Outcome run(ModelContext& context, const std::function<bool(ModelContext&)>& work);
};

} // namespace kestrum
