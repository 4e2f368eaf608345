#include "PromptFacetReader.h"

#include "core/store/Database.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace kestrum {
namespace {

// Looked up by the column's bytes, so a value already seen costs no copy.
struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using SeenValues = std::unordered_set<std::string, BytesHash, std::equal_to<>>;

} // namespace

std::optional<PromptMenuValues> PromptFacetReader::readMenuValues(Database& db, QString* error)
{
    // A few dozen values at most, however large the library: compared as
    // stored bytes, decoded once each. (DISTINCT in the query costs more: an
    // index probe per prompt.)
    Statement st = db.prepare("SELECT source_app, category FROM prompt_item "
                              "WHERE is_archived = 0 AND source_app <> 'Unknown' "
                              "AND capture_type_raw <> 'screenshot'");
    SeenValues seenSources;
    SeenValues seenCategories;
    PromptMenuValues values;
    const auto add = [](SeenValues& seen, QStringList& list, QByteArrayView bytes) {
        const std::string_view text(bytes.data(), size_t(bytes.size()));
        if (text.empty() || seen.find(text) != seen.end())
            return;
        seen.emplace(text);
        list.append(QString::fromUtf8(bytes));
    };
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error) {
            if (error)
                *error = st.errorMessage();
            return std::nullopt;
        }
        add(seenSources, values.sources, st.utf8(0));
        add(seenCategories, values.categories, st.utf8(1));
    }
    return values;
}

std::optional<QSet<QUuid>> PromptFacetReader::readMatchingIds(Database& db, const TagListQuery& query,
                                                              QString* error)
{
    // Only fixed text in the statement; the values are bound.
    QByteArray sql("SELECT id FROM prompt_item WHERE 1");
    if (query.filterSource)
        sql += " AND source_app = ?";
    if (query.filterCategory)
        sql += " AND category = ?";
    if (query.filterPromptTypeRaw)
        sql += " AND capture_type_raw = ?";
    Statement st = db.prepare(sql.constData());
    int index = 0;
    for (const std::optional<QString>* value :
         {&query.filterSource, &query.filterCategory, &query.filterPromptTypeRaw}) {
        if (*value)
            st.bind(++index, **value);
    }
    QSet<QUuid> ids;
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error) {
            if (error)
                *error = st.errorMessage();
            return std::nullopt;
        }
        ids.insert(st.uuid(0));
    }
    return ids;
}

} // namespace kestrum
