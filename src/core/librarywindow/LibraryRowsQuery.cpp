#include "LibraryRowsQuery.h"

#include "LibraryRows.h"
#include "LibraryText.h"
#include "core/store/Database.h"
#include "core/store/PromptCaptureType.h"
#include "core/store/SharedTexts.h"

#include <QHash>
#include <algorithm>
#include <array>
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

// The raw values of the capture types as the column holds them.
PromptCaptureType captureTypeOfColumn(QByteArrayView raw)
{
    static const std::array<QByteArray, allPromptCaptureTypes.size()> raws = [] {
        std::array<QByteArray, allPromptCaptureTypes.size()> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = rawValue(allPromptCaptureTypes[i]).toUtf8();
        return out;
    }();
    for (size_t i = 0; i < raws.size(); ++i) {
        if (raw == raws[i])
            return allPromptCaptureTypes[i];
    }
    return PromptCaptureType::text;
}

// A tag record as read, in a run of records of one prompt.
struct TagRecordRead {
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
    out.storage.reserve(size_t(total));
    out.relationSet.reserve(size_t(total));
    LibraryRows forms{QString()}; // the search forms of the sources, once each
    SharedTexts categories;
    SharedTexts sources;
    SharedTexts bundles;

    Statement st = db.prepare(kPromptsSql);
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error) {
            failed(st, error);
            return std::nullopt;
        }
        LibraryRecord r;
        r.id = st.uuid(0);
        r.title = st.text(1);
        r.category = categories.get(st.utf8(2));
        r.sourceApp = sources.get(st.utf8(3));
        if (!st.isNull(4))
            r.sourceBundleIdentifier = bundles.get(st.utf8(4));
        r.captureType = captureTypeOfColumn(st.utf8(5));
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
        out.result.rows.append(std::move(r));
    }
    return out;
}

std::optional<LibraryRowsQuery::Tags> LibraryRowsQuery::readTags(Database& db, const QString& language, QString* error)
{
    struct Run {
        QUuid prompt;
        size_t begin;
        size_t end;
    };
    std::vector<Run> runs;
    std::vector<TagRecordRead> records;
    // Tag names by the record's texts: the canonical name's length, the name,
    // the translations. Looked up from the column bytes so a repeated record
    // makes no strings; the nodes never move.
    std::unordered_map<std::string, LibraryRows::Name> names;
    std::string key;
    std::string owner; // the prompt id text of the last tag read
    Statement st = db.prepare(kTagsSql);
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error) {
            failed(st, error);
            return std::nullopt;
        }
        // A prompt's records usually lie together: the id is parsed once per run of them.
        const QByteArrayView id = st.utf8(0);
        if (runs.empty() || owner.size() != size_t(id.size())
            || owner.compare(0, owner.size(), id.data(), size_t(id.size())) != 0) {
            owner.assign(id.data(), size_t(id.size()));
            if (!runs.empty())
                runs.back().end = records.size();
            runs.push_back({st.uuid(0), records.size(), 0});
        }
        const QByteArrayView canonical = st.utf8(2);
        const QByteArrayView translations = st.utf8(3);
        const qsizetype length = canonical.size();
        key.assign(reinterpret_cast<const char*>(&length), sizeof length);
        key.append(canonical.data(), size_t(canonical.size()));
        key.append(translations.data(), size_t(translations.size()));
        auto name = names.find(key);
        if (name == names.end())
            name = names.emplace(key, LibraryRows::nameOf(st.text(2), st.text(3), language)).first;
        records.push_back({st.integer(1), &name->second});
    }
    if (!runs.empty())
        runs.back().end = records.size();

    // Each prompt's runs, chained in table order.
    constexpr size_t kNone = size_t(-1);
    Tags out;
    out.indexOf.reserve(qsizetype(runs.size()));
    std::vector<size_t> firstRun;
    std::vector<size_t> lastRun;
    std::vector<size_t> nextRun(runs.size(), kNone);
    firstRun.reserve(runs.size());
    lastRun.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto it = out.indexOf.constFind(runs[i].prompt);
        if (it == out.indexOf.cend()) {
            out.indexOf.insert(runs[i].prompt, firstRun.size());
            firstRun.push_back(i);
            lastRun.push_back(i);
        } else {
            nextRun[lastRun[*it]] = i;
            lastRun[*it] = i;
        }
    }
    // Rowid order within each prompt is kept: a stable sort by position.
    out.lists.resize(firstRun.size());
    std::vector<TagRecordRead> ofPrompt;
    QStringList keys; // the names of the prompt so far
    for (size_t p = 0; p < firstRun.size(); ++p) {
        ofPrompt.clear();
        for (size_t r = firstRun[p]; r != kNone; r = nextRun[r])
            ofPrompt.insert(ofPrompt.end(), records.begin() + qsizetype(runs[r].begin),
                            records.begin() + qsizetype(runs[r].end));
        const auto before = [](const TagRecordRead& a, const TagRecordRead& b) { return a.position < b.position; };
        if (!std::is_sorted(ofPrompt.cbegin(), ofPrompt.cend(), before))
            std::stable_sort(ofPrompt.begin(), ofPrompt.end(), before);
        Tags::OfPrompt& lists = out.lists[p];
        lists.shown.reserve(qsizetype(ofPrompt.size()));
        lists.folded.reserve(qsizetype(ofPrompt.size()));
        keys.clear();
        for (const TagRecordRead& record : ofPrompt)
            LibraryRows::addTag(lists.shown, lists.folded, keys, *record.name);
    }
    return out;
}

LibraryRowsQuery::Result LibraryRowsQuery::join(Prompts prompts, Tags tags, const QString& language)
{
    QList<LibraryRecord>& rows = prompts.result.rows;
    LibraryRows stored(language);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        LibraryRecord& row = rows[i];
        // A row has a relation when it is set or any record links to it.
        const auto it = tags.indexOf.constFind(row.id);
        if (it != tags.indexOf.cend()) {
            row.tags = std::move(tags.lists[*it].shown);
            row.foldedTags = std::move(tags.lists[*it].folded);
        } else if (!prompts.relationSet[size_t(i)]) {
            stored.setStoredTags(row, prompts.storage[size_t(i)]);
        }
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
    return join(std::move(*prompts), std::move(*tags), language);
}

} // namespace kestrum
