#include "PromptChangeLog.h"

#include "core/store/Database.h"

namespace kestrum {

std::optional<qint64> PromptChangeLog::mark(Database& db)
{
    // sqlite_sequence keeps the highest entry after the log was emptied.
    Statement st = db.prepare("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'prompt_change'), 0),"
                              " coalesce((SELECT max(seq) FROM prompt_change), 0))");
    if (st.step() != Statement::Step::Row)
        return std::nullopt;
    return st.integer(0);
}

std::optional<PromptChangeLog::Changes> PromptChangeLog::readAfter(Database& db, qint64 mark, qsizetype maxEntries)
{
    Statement st = db.prepare("SELECT seq, prompt_id FROM prompt_change WHERE seq > ?1 ORDER BY seq LIMIT ?2");
    st.bind(1, mark);
    st.bind(2, qint64(maxEntries) + 1);
    Changes changes;
    changes.mark = mark;
    qsizetype entries = 0;
    Statement::Step step = st.step();
    for (; step == Statement::Step::Row; step = st.step()) {
        const qint64 seq = st.integer(0);
        // Entries follow one another; a hole right after the mark means
        // they were deleted before this reader applied them.
        if (entries == 0 && seq != mark + 1)
            return std::nullopt;
        if (++entries > maxEntries)
            return std::nullopt;
        changes.ids.insert(st.uuid(1));
        changes.mark = seq;
    }
    if (step != Statement::Step::Done)
        return std::nullopt;
    // Nothing after the mark: unless the entries were deleted unread.
    if (entries == 0 && PromptChangeLog::mark(db) != mark)
        return std::nullopt;
    return changes;
}

bool PromptChangeLog::prune(Database& db, qint64 mark)
{
    Statement st = db.prepare("DELETE FROM prompt_change WHERE seq <= ?1");
    st.bind(1, mark);
    return st.step() == Statement::Step::Done;
}

} // namespace kestrum
