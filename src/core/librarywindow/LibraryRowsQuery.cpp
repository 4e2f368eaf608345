#include "LibraryRowsQuery.h"

#include "LibraryRows.h"
#include "LibraryText.h"
#include "core/store/Database.h"
#include "core/store/PromptCaptureType.h"

#include <QHash>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrum {

namespace {

const char* const kPromptsSql =
    "SELECT id, title, category, source_app, source_bundle_identifier, capture_type_raw, tags_storage, "
    "tags_relation_set, click_count, rating, is_favorite, is_archived, created_at, text_file_path, "
    "image_file_path, ocr_text, annotation_data FROM prompt_item ORDER BY rowid";

// In relation order, as ModelContext reads a prompt's tag records.
const char* const kTagsSql = "SELECT prompt_id, canonical, translations_data FROM tag_entity "
                             "WHERE prompt_id IS NOT NULL ORDER BY prompt_id, position, rowid";

bool failed(Statement& st, QString* error)
{
    if (error)
        *error = st.errorMessage();
    return false;
}

// Reads the rows; the caller holds the read transaction.
bool readRows(Database& db, const QString& language, LibraryRowsQuery::Result& out, QString* error)
{
    LibraryRows rows(language);
    QHash<QUuid, qsizetype> indexById;
    // Per row: its tag lines and whether it has a relation (set, or any linked record).
    std::vector<QString> storage;
    std::vector<char> hasRelation;

    Statement st = db.prepare(kPromptsSql);
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error)
            return failed(st, error);
        LibraryRecord r;
        r.id = st.uuid(0);
        r.title = st.text(1);
        r.category = st.text(2);
        r.sourceApp = st.text(3);
        r.sourceBundleIdentifier = st.optionalText(4);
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
    // repeated record makes no strings. The key is the canonical name's length,
    // then the name, then the translations.
    std::unordered_map<std::string, LibraryRows::Name> names;
    std::string key;
    std::string group; // the prompt id text of the tags being read
    qsizetype at = -1;
    QStringList keys; // the names of the current prompt so far
    Statement tags = db.prepare(kTagsSql);
    for (Statement::Step step = tags.step(); step != Statement::Step::Done; step = tags.step()) {
        if (step == Statement::Step::Error)
            return failed(tags, error);
        const QByteArrayView owner = tags.utf8(0);
        if (group.size() != size_t(owner.size()) || group.compare(0, group.size(), owner.data(), owner.size()) != 0) {
            group.assign(owner.data(), size_t(owner.size()));
            at = indexById.value(tags.uuid(0), -1);
            keys.clear();
            if (at >= 0)
                hasRelation[size_t(at)] = true;
        }
        if (at < 0)
            continue;
        const QByteArrayView canonical = tags.utf8(1);
        const QByteArrayView translations = tags.utf8(2);
        const qsizetype length = canonical.size();
        key.assign(reinterpret_cast<const char*>(&length), sizeof length);
        key.append(canonical.data(), size_t(canonical.size()));
        key.append(translations.data(), size_t(translations.size()));
        auto name = names.find(key);
        if (name == names.end())
            name = names.emplace(key, LibraryRows::nameOf(tags.text(1), tags.text(2), language)).first;
        LibraryRows::addTag(out.rows[at], keys, name->second);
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
