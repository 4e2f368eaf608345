#pragma once

#include <sqlite3.h>

namespace kestrum::test {

// Counts the statements run on a connection while it lives.
class StatementCounter {
public:
    explicit StatementCounter(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    int count() const { return m_count; }

private:
    static int onStatement(unsigned, void* self, void*, void*)
    {
        ++static_cast<StatementCounter*>(self)->m_count;
        return 0;
    }
    sqlite3* m_db;
    int m_count = 0;
};

} // namespace kestrum::test
