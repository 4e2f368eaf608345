/*
 * Walks a table by key rather than by offset: each round prepares the query anew and starts after
 * the last rowid seen, until a page comes back short, a callback says stop or a read fails.
 */
#include "StorePages.h"

#include "core/store/Database.h"
#include "core/store/Statement.h"

namespace kestrum {

bool StorePages::forEach(Database& db, const char* sql, const std::function<bool(const Statement&)>& row,
                         const std::function<bool()>& afterPage, QString* error)
{
    qint64 after = -1;
    for (;;) {
        int rows = 0;
        bool stopped = false;
        {
            Statement st = db.prepare(sql);
            st.bind(1, after);
            st.bind(2, qint64(pageSize));
            for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
                if (step == Statement::Step::Error) {
                    if (error)
                        *error = st.errorMessage();
                    return false;
                }
                ++rows;
                after = st.integer(0);
                if (!row(st)) {
                    stopped = true;
                    break;
                }
            }
        }
        // This also runs after a short or empty page and after `row` stopped the walk, so rows
        // gathered until then can still be written.
        if (afterPage && !afterPage())
            return true;
        if (stopped || rows < pageSize)
            return true;
    }
}

} // namespace kestrum
