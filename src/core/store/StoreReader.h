#pragma once

#include "ModelContext.h"

#include <QString>
#include <memory>

namespace kestrum {

class Database;

// A read-only connection of its own to a store file, inside one read
// transaction: everything read through it sees one state of the store while
// the main thread goes on writing through its connection. For the large
// reads made off the main thread; used by one thread at a time.
class StoreReader {
public:
    // Nothing when the file cannot be opened or the read begun.
    static std::unique_ptr<StoreReader> open(const QString& path);
    ~StoreReader();
    StoreReader(const StoreReader&) = delete;
    StoreReader& operator=(const StoreReader&) = delete;

    Database& database() const { return *m_db; }
    ModelContext& context() { return m_context; }

    // The file behind `db`; empty for a store that lives only in memory.
    static QString pathOf(Database& db);

private:
    explicit StoreReader(std::unique_ptr<Database> db);

    std::unique_ptr<Database> m_db;
    ModelContext m_context;
};

} // namespace kestrum
