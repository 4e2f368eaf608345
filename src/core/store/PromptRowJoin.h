#pragma once

#include "Database.h"
#include "SharedTexts.h"
#include "Statement.h"

#include <QHash>
#include <QUuid>
#include <algorithm>
#include <string>
#include <vector>

namespace kestrum {

// What the narrow reads of the whole library share: the prompts are read in
// table order, then the rows of another table (tags, versions), also in
// their table's order, are joined to them by prompt_id.

// The number of prompts, as a hint to reserve a list with: growing a list
// this long costs more than counting. 0 when it cannot be read.
inline qsizetype promptCountHint(Database& db)
{
    Statement count = db.prepare("SELECT count(*) FROM prompt_item");
    return count.step() == Statement::Step::Row ? qsizetype(count.integer(0)) : 0;
}

// Maps a prompt_id column to the prompt's place in the list. A prompt's
// records mostly follow each other, so the id is parsed only when it changes.
class PromptPlaces {
public:
    explicit PromptPlaces(const QHash<QUuid, qsizetype>& indexById)
        : m_indexById(indexById)
    {
    }
    qsizetype of(const Statement& st, int column)
    {
        const QByteArrayView id = st.utf8(column);
        if (bytesView(id) != m_last) {
            m_last.assign(bytesView(id));
            m_at = m_indexById.value(st.uuid(column), -1);
        }
        return m_at;
    }

private:
    const QHash<QUuid, qsizetype>& m_indexById;
    std::string m_last;
    qsizetype m_at = -1;
};

// Rows read in their table's order, put in relation order per prompt (by
// `prompt`, then `order`): a stable sort keeps the row order of ties, as
// "ORDER BY prompt_id, ..., rowid" would.
template<typename Row>
void sortByPromptThen(std::vector<Row>& rows)
{
    const auto before = [](const Row& a, const Row& b) {
        return a.prompt < b.prompt || (a.prompt == b.prompt && a.order < b.order);
    };
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::stable_sort(rows.begin(), rows.end(), before);
}

} // namespace kestrum
