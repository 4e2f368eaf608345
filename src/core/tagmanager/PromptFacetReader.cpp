#include "PromptFacetReader.h"

#include "core/store/Database.h"

#include <QHash>

namespace kestrum {

std::optional<QList<PromptFacet>> PromptFacetReader::readAll(Database& db, QString* error)
{
    QList<PromptFacet> facets;
    {
        // Only a hint: growing a list this long costs more than counting.
        Statement count = db.prepare("SELECT count(*) FROM prompt_item");
        if (count.step() == Statement::Step::Row)
            facets.reserve(qsizetype(count.integer(0)));
    }
    Statement st = db.prepare("SELECT id, source_app, category, capture_type_raw, is_archived "
                              "FROM prompt_item ORDER BY rowid");
    // Few distinct values repeat over the whole library: share one copy each.
    QHash<QString, QString> shared;
    const auto intern = [&shared](QString text) {
        auto it = shared.constFind(text);
        if (it == shared.constEnd())
            it = shared.insert(text, text);
        return it.value();
    };
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error) {
            if (error)
                *error = st.errorMessage();
            return std::nullopt;
        }
        facets.append(PromptFacet{st.uuid(0), intern(st.text(1)), intern(st.text(2)), intern(st.text(3)),
                                  st.flag(4)});
    }
    return facets;
}

} // namespace kestrum
