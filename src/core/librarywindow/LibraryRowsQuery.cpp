#include "LibraryRowsQuery.h"

#include "LibraryRows.h"
#include "LibraryText.h"
#include "core/store/Database.h"
#include "core/store/PromptCaptureType.h"

#include <QHash>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrum {

namespace {

const char* const kCountSql = "SELECT count(*) FROM prompt_item";

const char* const kPromptsSql =
    "SELECT id, title, category, source_app, source_bundle_identifier, capture_type_raw, tags_storage, "
    "tags_relation_set, click_count, rating, is_favorite, is_archived, created_at, text_file_path, "
    "image_file_path, ocr_text, annotation_data FROM prompt_item ORDER BY rowid";

// In the table's order, which reads about twice as fast as the index's; the
// relation order (position, then rowid) is restored afterwards.
const char* const kTagsSql = "SELECT prompt_id, position, canonical, translations_data FROM tag_entity "
                             "WHERE prompt_id IS NOT NULL ORDER BY rowid";

bool failed(Statement& st, QString* error)
{
    if (error)
        *error = st.errorMessage();
    return false;
}

// One string per distinct value of a column that repeats over many rows
// (categories, sources), instead of one per row.
class Interned {
public:
    QString operator()(QByteArrayView bytes)
    {
        m_key.assign(bytes.data(), size_t(bytes.size()));
        auto it = m_strings.find(m_key);
        if (it == m_strings.end())
            it = m_strings.emplace(m_key, QString::fromUtf8(bytes)).first;
        return it->second;
    }

private:
    std::string m_key;
    std::unordered_map<std::string, QString> m_strings;
};

struct TagOfRow {
    qsizetype row;
    qint64 position;
    const LibraryRows::Name* name;
};

// Reads the rows; the caller holds the read transaction.
bool readRows(Database& db, const QString& language, LibraryRowsQuery::Result& out, QString* error)
{
    LibraryRows rows(language);
    Statement count = db.prepare(kCountSql);
    if (count.step() != Statement::Step::Row)
        return failed(count, error);
    out.rows.reserve(count.integer(0));
    QHash<QUuid, qsizetype> indexById;
    indexById.reserve(count.integer(0));
    // Per row: its tag lines and whether it has a relation (set, or any linked record).
    std::vector<QString> storage;
    std::vector<char> hasRelation;
    Interned categories;
    Interned sources;
    Interned bundles;

    Statement st = db.prepare(kPromptsSql);
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error)
            return failed(st, error);
        LibraryRecord r;
        r.id = st.uuid(0);
        r.title = st.text(1);
        r.category = categories(st.utf8(2));
        r.sourceApp = sources(st.utf8(3));
        if (!st.isNull(4))
            r.sourceBundleIdentifier = bundles(st.utf8(4));
        r.captureType = promptCaptureTypeFromRaw(st.text(5)).value_or(PromptCaptureType::text);
        const bool relationSet = st.flag(7);
        storage.push_back(relationSet ? QString() : st.text(6));
        hasRelation.push_back(relationSet);
        r.clickCount = st.integer(8);
        r.rating = st.integer(9);
        r.isFavorite = st.flag(10);
        r.isArchived = st.flag(11);
        r.createdAt = st.dateTime(12);
        r.textFilePath = st.optionalText(13);
        r.imageFilePath = st.optionalText(14);
        r.ocrText = st.optionalText(15);
        if (!st.isNull(16))
            out.annotations.append({r.id, *st.optionalBlob(16)});
        r.foldedTitle = LibraryText::searchForm(r.title);
        r.foldedSource = rows.folded(r.sourceApp);
        if (r.ocrText)
            r.foldedOcr = LibraryText::searchForm(*r.ocrText);
        indexById.insert(r.id, out.rows.size());
        out.rows.append(std::move(r));
    }

    // Tag names by the record's texts, looked up from the column bytes so a
    // repeated record makes no strings. The key is the canonical name's
    // length, then the name, then the translations.
    std::unordered_map<std::string, LibraryRows::Name> names;
    std::string key;
    std::string owner; // the prompt id text of the last tag read
    qsizetype at = -1;
    std::vector<TagOfRow> linked;
    linked.reserve(size_t(out.rows.size()) * 4);
    Statement tags = db.prepare(kTagsSql);
    for (Statement::Step step = tags.step(); step != Statement::Step::Done; step = tags.step()) {
        if (step == Statement::Step::Error)
            return failed(tags, error);
        // A prompt's records usually lie together: the id is parsed once per run of them.
        const QByteArrayView id = tags.utf8(0);
        if (owner.size() != size_t(id.size()) || owner.compare(0, owner.size(), id.data(), size_t(id.size())) != 0) {
            owner.assign(id.data(), size_t(id.size()));
            at = indexById.value(tags.uuid(0), -1);
        }
        if (at < 0)
            continue;
        const QByteArrayView canonical = tags.utf8(2);
        const QByteArrayView translations = tags.utf8(3);
        const qsizetype length = canonical.size();
        key.assign(reinterpret_cast<const char*>(&length), sizeof length);
        key.append(canonical.data(), size_t(canonical.size()));
        key.append(translations.data(), size_t(translations.size()));
        auto name = names.find(key);
        if (name == names.end())
            name = names.emplace(key, LibraryRows::nameOf(tags.text(2), tags.text(3), language)).first;
        linked.push_back({at, tags.integer(1), &name->second});
    }

    // Rowid order within each prompt is kept: a stable sort by position.
    const auto before = [](const TagOfRow& a, const TagOfRow& b) {
        return a.row != b.row ? a.row < b.row : a.position < b.position;
    };
    if (!std::is_sorted(linked.cbegin(), linked.cend(), before))
        std::stable_sort(linked.begin(), linked.end(), before);
    QStringList keys; // the names of the current prompt so far
    for (size_t i = 0; i < linked.size(); ++i) {
        const TagOfRow& tag = linked[i];
        if (i == 0 || linked[i - 1].row != tag.row) {
            keys.clear();
            hasRelation[size_t(tag.row)] = true;
        }
        LibraryRows::addTag(out.rows[tag.row], keys, *tag.name);
    }

    for (qsizetype i = 0; i < out.rows.size(); ++i) {
        if (!hasRelation[size_t(i)])
            rows.setStoredTags(out.rows[i], storage[size_t(i)]);
    }
    return true;
}

} // namespace

std::optional<LibraryRowsQuery::Result> LibraryRowsQuery::read(Database& db, const QString& language, QString* error)
{
    // A savepoint opens a read transaction when none is open: both reads see
    // one state of the store.
    if (!db.exec("SAVEPOINT library_rows", error))
        return std::nullopt;
    Result out;
    const bool ok = readRows(db, language, out, error);
    db.exec(ok ? "RELEASE library_rows" : "ROLLBACK TO library_rows; RELEASE library_rows");
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace kestrum
