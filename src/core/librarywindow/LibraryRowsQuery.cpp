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

} // namespace

std::optional<LibraryRowsQuery::Prompts> LibraryRowsQuery::readPrompts(Database& db, QString* error)
{
    Statement count = db.prepare(kCountSql);
    if (count.step() != Statement::Step::Row) {
        failed(count, error);
        return std::nullopt;
    }
    const qint64 total = count.integer(0);
    Prompts out;
    out.result.rows.reserve(total);
    out.indexById.reserve(total);
    out.storage.reserve(size_t(total));
    out.relationSet.reserve(size_t(total));
    LibraryRows forms{QString()}; // the search forms of the sources, once each
    Interned categories;
    Interned sources;
    Interned bundles;

    Statement st = db.prepare(kPromptsSql);
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error) {
            failed(st, error);
            return std::nullopt;
        }
        LibraryRecord r;
        r.id = st.uuid(0);
        r.title = st.text(1);
        r.category = categories(st.utf8(2));
        r.sourceApp = sources(st.utf8(3));
        if (!st.isNull(4))
            r.sourceBundleIdentifier = bundles(st.utf8(4));
        r.captureType = promptCaptureTypeFromRaw(st.text(5)).value_or(PromptCaptureType::text);
        const bool relationSet = st.flag(7);
        out.storage.push_back(relationSet ? QString() : st.text(6));
        out.relationSet.push_back(relationSet);
        r.clickCount = st.integer(8);
        r.rating = st.integer(9);
        r.isFavorite = st.flag(10);
        r.isArchived = st.flag(11);
        r.createdAt = st.dateTime(12);
        r.textFilePath = st.optionalText(13);
        r.imageFilePath = st.optionalText(14);
        r.ocrText = st.optionalText(15);
        if (!st.isNull(16))
            out.result.annotations.append({r.id, *st.optionalBlob(16)});
        r.foldedTitle = LibraryText::searchForm(r.title);
        r.foldedSource = forms.folded(r.sourceApp);
        if (r.ocrText)
            r.foldedOcr = LibraryText::searchForm(*r.ocrText);
        out.indexById.insert(r.id, out.result.rows.size());
        out.result.rows.append(std::move(r));
    }
    return out;
}

std::optional<LibraryRowsQuery::Tags> LibraryRowsQuery::readTags(Database& db, const QString& language, QString* error)
{
    Tags out;
    std::string key;
    std::string owner; // the prompt id text of the last tag read
    Statement tags = db.prepare(kTagsSql);
    for (Statement::Step step = tags.step(); step != Statement::Step::Done; step = tags.step()) {
        if (step == Statement::Step::Error) {
            failed(tags, error);
            return std::nullopt;
        }
        // A prompt's records usually lie together: the id is parsed once per run of them.
        const QByteArrayView id = tags.utf8(0);
        if (out.runs.empty() || owner.size() != size_t(id.size())
            || owner.compare(0, owner.size(), id.data(), size_t(id.size())) != 0) {
            owner.assign(id.data(), size_t(id.size()));
            if (!out.runs.empty())
                out.runs.back().end = out.entries.size();
            out.runs.push_back({tags.uuid(0), 0});
        }
        // Tag names by the record's texts, looked up from the column bytes so
        // a repeated record makes no strings.
        const QByteArrayView canonical = tags.utf8(2);
        const QByteArrayView translations = tags.utf8(3);
        const qsizetype length = canonical.size();
        key.assign(reinterpret_cast<const char*>(&length), sizeof length);
        key.append(canonical.data(), size_t(canonical.size()));
        key.append(translations.data(), size_t(translations.size()));
        auto name = out.names.find(key);
        if (name == out.names.end())
            name = out.names.emplace(key, LibraryRows::nameOf(tags.text(2), tags.text(3), language)).first;
        out.entries.push_back({tags.integer(1), &name->second});
    }
    if (!out.runs.empty())
        out.runs.back().end = out.entries.size();
    return out;
}

LibraryRowsQuery::Result LibraryRowsQuery::join(Prompts prompts, const Tags& tags, const QString& language)
{
    QList<LibraryRecord>& rows = prompts.result.rows;
    std::vector<TagOfRow> linked;
    linked.reserve(tags.entries.size());
    size_t begin = 0;
    for (const Tags::Run& run : tags.runs) {
        const qsizetype at = prompts.indexById.value(run.prompt, -1);
        if (at >= 0) {
            for (size_t i = begin; i < run.end; ++i)
                linked.push_back({at, tags.entries[i].position, tags.entries[i].name});
        }
        begin = run.end;
    }

    // Rowid order within each prompt is kept: a stable sort by position.
    const auto before = [](const TagOfRow& a, const TagOfRow& b) {
        return a.row != b.row ? a.row < b.row : a.position < b.position;
    };
    if (!std::is_sorted(linked.cbegin(), linked.cend(), before))
        std::stable_sort(linked.begin(), linked.end(), before);
    // A row has a relation when it is set or any record links to it.
    std::vector<char>& hasRelation = prompts.relationSet;
    QStringList keys; // the names of the current prompt so far
    for (size_t i = 0; i < linked.size(); ++i) {
        const TagOfRow& tag = linked[i];
        if (i == 0 || linked[i - 1].row != tag.row) {
            keys.clear();
            hasRelation[size_t(tag.row)] = true;
        }
        LibraryRows::addTag(rows[tag.row], keys, *tag.name);
    }

    LibraryRows stored(language);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!hasRelation[size_t(i)])
            stored.setStoredTags(rows[i], prompts.storage[size_t(i)]);
    }
    return std::move(prompts.result);
}

std::optional<LibraryRowsQuery::Result> LibraryRowsQuery::read(Database& db, const QString& language, QString* error)
{
    // A savepoint opens a read transaction when none is open: both reads see
    // one state of the store.
    if (!db.exec("SAVEPOINT library_rows", error))
        return std::nullopt;
    std::optional<Prompts> prompts = readPrompts(db, error);
    std::optional<Tags> tags = prompts ? readTags(db, language, error) : std::nullopt;
    db.exec(tags ? "RELEASE library_rows" : "ROLLBACK TO library_rows; RELEASE library_rows");
    if (!tags)
        return std::nullopt;
    return join(std::move(*prompts), *tags, language);
}

} // namespace kestrum
