#pragma once

#include <QString>
#include <functional>

namespace kestrum {

class Database;
class Statement;

// Reads a table a page at a time in rowid order, so that a large library is
// never held whole in memory and no read stays open while the caller writes
// between pages. For the launch steps and the background enrichment, each on
// a connection of its own.
class StorePages {
public:
    static constexpr int pageSize = 500;

    // `sql` selects the rowid as its first column, with `rowid > ?1` in its
    // condition, `ORDER BY rowid LIMIT ?2` at its end and no other
    // parameter. `row` sees each row; `afterPage` runs once a page is read
    // and its statement finished (the place to write). Either returning
    // false stops the walk. False on a read error, with the reason in `error`.
    static bool forEach(Database& db, const char* sql, const std::function<bool(const Statement&)>& row,
                        const std::function<bool()>& afterPage = {}, QString* error = nullptr);
};

} // namespace kestrum
