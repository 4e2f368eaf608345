#include "LibraryRowsUpdate.h"

#include "LibraryRows.h"

#include <QSet>

namespace kestrum {

void LibraryRowsUpdate::apply(QList<PromptItem>& prompts, QList<LibraryRecord>& records,
                              QHash<QUuid, qsizetype>& positions, const QList<Changed>& changed,
                              const QString& language)
{
    LibraryRows rows(language);
    QSet<QUuid> gone;
    for (const Changed& c : changed) {
        const auto at = positions.constFind(c.id);
        if (!c.prompt) {
            if (at != positions.cend())
                gone.insert(c.id);
            continue;
        }
        if (at != positions.cend()) {
            prompts[*at] = *c.prompt;
            records[*at] = rows.row(*c.prompt);
            continue;
        }
        positions.insert(c.id, prompts.size());
        prompts.append(*c.prompt);
        records.append(rows.row(*c.prompt));
    }
    if (gone.isEmpty())
        return;
    // One pass keeps the store's order for the rest.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        if (gone.contains(std::as_const(prompts)[i].id))
            continue;
        if (kept != i) {
            prompts[kept] = std::move(prompts[i]);
            records[kept] = std::move(records[i]);
        }
        ++kept;
    }
    prompts.resize(kept);
    records.resize(kept);
    positions.clear();
    positions.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        positions.insert(std::as_const(prompts)[i].id, i);
}

} // namespace kestrum
