/*
 * Reads the prompts and their tag records from SQLite in two passes and makes the window's rows
 * from them. The prompt pass fills a row except for its tags and keeps, per row, what is needed to
 * settle those later. The tag pass yields records in table order, which are then grouped by
 * prompt, sorted and turned into shared lists; the join gives each row its lists by prompt id.
 * Both passes take a rowid range, so a caller can split the tables, read the parts side by side
 * and join them. A failed statement ends the read with an empty optional, and what was read so far
 * is dropped.
 */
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
const char* const kCountRangeSql = "SELECT count(*) FROM prompt_item WHERE rowid > ?1 AND rowid <= ?2";

// readPrompts reads these columns by index, from 0 for id to 16 for annotation_data, so a column
// added or moved here must be matched there.
const char* const kPromptsSql =
    "SELECT id, title, category, source_app, source_bundle_identifier, capture_type_raw, tags_storage, "
    "tags_relation_set, click_count, rating, is_favorite, is_archived, created_at, text_file_path, "
    "image_file_path, ocr_text, annotation_data FROM prompt_item WHERE rowid > ?1 AND rowid <= ?2 ORDER BY rowid";

// In the table's order, which reads about twice as fast as the index's; the
// relation order (position, then rowid) is restored afterwards.
const char* const kTagsSql = "SELECT prompt_id, position, canonical, translations_data FROM tag_entity "
                             "WHERE prompt_id IS NOT NULL AND rowid > ?1 AND rowid <= ?2 ORDER BY rowid";

// Apart, each is read from one end of the table; together, they scan it.
const char* const kPromptRowidsSql = "SELECT (SELECT min(rowid) FROM prompt_item), (SELECT max(rowid) FROM prompt_item)";
const char* const kTagRowidsSql = "SELECT (SELECT min(rowid) FROM tag_entity), (SELECT max(rowid) FROM tag_entity)";

// Copies the statement's message to `error` when the caller passed one. The result is false in
// every case, so that a bool function can leave with `return failed(st, error)`.
bool failed(Statement& st, QString* error)
{
    if (error)
        *error = st.errorMessage();
    return false;
}

// The raw values of the capture types as the column holds them.
PromptCaptureType captureTypeOfColumn(QByteArrayView raw)
{
    // Converted to UTF-8 once, on the first call, so that each row is matched by comparing bytes
    // without making a string. C++ runs this initialization a single time even when several
    // threads read parts at once.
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
    // A value that matches none of the types is shown as text instead of failing the read.
    return PromptCaptureType::text;
}

using TagRecord = LibraryRowsQuery::TagRecords::Record;

// Binds ?1 and ?2 of the statements that take a range. `after` is excluded and `upTo` included, so
// ranges that share a bound neither overlap nor leave a gap.
void bindRange(Statement& st, const LibraryRowsQuery::RowidRange& range)
{
    st.bind(1, range.after);
    st.bind(2, range.upTo);
}

} // namespace

// Cuts the span between the smallest and the largest rowid into equal widths without counting
// rows, so gaps in the rowids make parts of uneven size. The first range stays open below and the
// last one open above, so rows added beyond the measured span still fall into a range.
std::optional<std::vector<LibraryRowsQuery::RowidRange>> LibraryRowsQuery::split(Database& db, Table table, int parts,
                                                                                 QString* error)
{
    Statement st = db.prepare(table == Table::prompts ? kPromptRowidsSql : kTagRowidsSql);
    if (st.step() != Statement::Step::Row) {
        failed(st, error);
        return std::nullopt;
    }
    std::vector<RowidRange> out(1);
    // min() over an empty table is NULL; like a request for one part, that gives the single range
    // of the whole table.
    if (parts <= 1 || st.isNull(0))
        return out;
    const qint64 first = st.integer(0);
    const qint64 last = st.integer(1);
    // Unsigned, so that no span of rowids overflows.
    const quint64 span = quint64(last) - quint64(first);
    // One more than the quotient, so that the parts reach the last rowid. Rowids 1 to 10 in 3
    // parts: span 9, width 4, cuts after 4 and 8, which gives the rowids up to 4, 5 to 8, and 9
    // onwards.
    const quint64 width = span / quint64(parts) + 1;
    for (int i = 1; i < parts; ++i) {
        const quint64 offset = width * quint64(i) - 1; // of the part's last rowid from `first`
        // Reached early when there are fewer rowids than parts. Rowids 1 and 2 in 4 parts: span 1,
        // width 1, one cut after rowid 1, then offset 1 ends the loop with two ranges.
        if (offset >= span)
            break;
        const qint64 end = qint64(quint64(first) + offset);
        // Closes the newest range at `end` and opens the next one right after it, with the default
        // upper bound until another cut closes it.
        out.back().upTo = end;
        out.push_back(RowidRange{end, RowidRange{}.upTo});
    }
    return out;
}

// Counts first to size the lists, then steps through the rows in rowid order. `storage` and
// `relationSet` get one entry per row, so an index means the same prompt in all three lists;
// joinInto depends on that.
std::optional<LibraryRowsQuery::Prompts> LibraryRowsQuery::readPrompts(Database& db, const RowidRange& range,
                                                                       QString* error)
{
    // SQLite counts a whole table from its pages alone; a part's rows are stepped over.
    Statement count = db.prepare(range.isWhole() ? kCountSql : kCountRangeSql);
    if (!range.isWhole())
        bindRange(count, range);
    if (count.step() != Statement::Step::Row) {
        failed(count, error);
        return std::nullopt;
    }
    const qint64 total = count.integer(0);
    Prompts out;
    out.result.rows.reserve(LibraryRecord::capacityFor(total));
    out.storage.reserve(size_t(total));
    out.relationSet.reserve(size_t(total));
    // Serves only folded() here; the tags, which need the language, wait for joinInto.
    LibraryRows forms{QString()}; // the search forms of the sources, once each
    SharedTexts categories;
    SharedTexts sources;
    SharedTexts bundles;

    Statement st = db.prepare(kPromptsSql);
    bindRange(st, range);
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
        // Stored tag lines are not used once a relation is set, so the column is not read then. An
        // empty entry still goes in, to keep the indexes aligned with the rows.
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
        // Annotation data is kept beside the rows, under the prompt's id, and has an entry only
        // where the column is not NULL. It is added before `r` is moved away below.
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

namespace {

// The same four columns in the same order as in kTagsSql, because appendTagRecords reads the rows
// of both statements by index.
const char* const kTagsOfPromptSql = "SELECT prompt_id, position, canonical, translations_data FROM tag_entity "
                                     "WHERE prompt_id = ?1 ORDER BY rowid";

// Adds the tag records `st` steps through to `out`; `owner` is the prompt id
// text of the last record added.
bool appendTagRecords(Statement& st, const QString& language, LibraryRowsQuery::TagRecords& out, std::string& owner,
                      QString* error)
{
    // Looked up from the column bytes (the canonical name's length, the name,
    // the translations) so a repeated record makes no strings.
    std::unordered_map<std::string, LibraryRows::Name>& names = *out.names;
    std::string key;
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error)
            return failed(st, error);
        // A prompt's records usually lie together: the id is parsed once per run of them.
        const QByteArrayView id = st.utf8(0);
        // A run starts with the first record of all or when the id's bytes differ from those of
        // the record before.
        if (out.runs.empty() || owner.size() != size_t(id.size())
            || owner.compare(0, owner.size(), id.data(), size_t(id.size())) != 0) {
            owner.assign(id.data(), size_t(id.size()));
            if (!out.runs.empty())
                out.runs.back().end = out.records.size();
            // The end is still unknown and stays 0 until the next run starts; the caller closes
            // the last run. Ids A, A, B give the runs A [0, 2) and B [2, 3).
            out.runs.push_back({st.uuid(0), out.records.size(), 0});
        }
        const QByteArrayView canonical = st.utf8(2);
        const QByteArrayView translations = st.utf8(3);
        // The length in front keeps different pairs apart: without it the name "ab" with
        // translations "c" and the name "a" with translations "bc" would both have the key "abc".
        const qsizetype length = canonical.size();
        key.assign(reinterpret_cast<const char*>(&length), sizeof length);
        key.append(canonical.data(), size_t(canonical.size()));
        key.append(translations.data(), size_t(translations.size()));
        auto name = names.find(key);
        if (name == names.end())
            name = names.emplace(key, LibraryRows::nameOf(st.text(2), st.text(3), language)).first;
        out.records.push_back({st.integer(1), &name->second});
    }
    return true;
}

} // namespace

std::optional<LibraryRowsQuery::TagRecords> LibraryRowsQuery::readTagRecords(Database& db, const QString& language,
                                                                             const RowidRange& range, QString* error)
{
    TagRecords out;
    out.names = std::make_unique<std::unordered_map<std::string, LibraryRows::Name>>();
    std::string owner;
    Statement st = db.prepare(kTagsSql);
    bindRange(st, range);
    if (!appendTagRecords(st, language, out, owner, error))
        return std::nullopt;
    // No later run closes the last one, so it is closed here; otherwise its end would stay 0.
    if (!out.runs.empty())
        out.runs.back().end = out.records.size();
    return out;
}

std::optional<LibraryRowsQuery::TagRecords> LibraryRowsQuery::readTagRecordsOf(Database& db, const QString& language,
                                                                               const QList<QUuid>& prompts,
                                                                               QString* error)
{
    TagRecords out;
    out.names = std::make_unique<std::unordered_map<std::string, LibraryRows::Name>>();
    std::string owner;
    Statement st = db.prepare(kTagsOfPromptSql);
    for (const QUuid& prompt : prompts) {
        // One prepared statement is run again for each prompt. SQLite takes new bindings only
        // after a reset, and `owner` and the runs carry on from one prompt to the next.
        st.reset();
        st.bindUuid(1, prompt);
        if (!appendTagRecords(st, language, out, owner, error))
            return std::nullopt;
    }
    if (!out.runs.empty())
        out.runs.back().end = out.records.size();
    return out;
}

// First chains the runs of each prompt, then sorts the records of each chain and finds or makes
// its lists. The parts must come in rowid order, because records with equal positions keep the
// order in which they arrive here.
LibraryRowsQuery::Tags LibraryRowsQuery::tagLists(std::vector<TagRecords> parts)
{
    // Each prompt's runs, chained in table order over all parts.
    struct RunAt {
        size_t part;
        size_t run;
    };
    constexpr size_t kNone = size_t(-1);
    size_t runCount = 0;
    for (const TagRecords& part : parts)
        runCount += part.runs.size();
    QHash<QUuid, size_t> promptOf; // into firstRun: the prompts in order of their first record
    promptOf.reserve(qsizetype(runCount));
    std::vector<RunAt> runs;
    std::vector<size_t> firstRun;
    std::vector<size_t> lastRun;
    // Each prompt's runs form a linked list of indexes into `runs`. For runs of A, B, A,
    // `firstRun` is {0, 1}, `lastRun` is {2, 1} and nextRun[0] is 2, so A's records are found
    // although they lie apart, even in different parts.
    std::vector<size_t> nextRun(runCount, kNone);
    runs.reserve(runCount);
    firstRun.reserve(runCount);
    lastRun.reserve(runCount);
    for (size_t p = 0; p < parts.size(); ++p) {
        for (size_t r = 0; r < parts[p].runs.size(); ++r) {
            const size_t i = runs.size();
            runs.push_back({p, r});
            const QUuid& prompt = parts[p].runs[r].prompt;
            const auto it = promptOf.constFind(prompt);
            if (it == promptOf.cend()) {
                promptOf.insert(prompt, firstRun.size());
                firstRun.push_back(i);
                lastRun.push_back(i);
            } else {
                nextRun[lastRun[*it]] = i;
                lastRun[*it] = i;
            }
        }
    }
    Tags out;
    out.listOf.resize(firstRun.size());
    // Distinct lists by the prompt's names in order (their addresses, which
    // are unique per part's name table).
    std::unordered_map<std::string, size_t> listOf;
    std::string key;
    std::vector<TagRecord> ofPrompt;
    QStringList keys; // the names of the prompt so far
    const auto before = [](const TagRecord& a, const TagRecord& b) { return a.position < b.position; };
    for (size_t prompt = 0; prompt < firstRun.size(); ++prompt) {
        ofPrompt.clear();
        for (size_t r = firstRun[prompt]; r != kNone; r = nextRun[r]) {
            const TagRecords& part = parts[runs[r].part];
            const TagRecords::Run& run = part.runs[runs[r].run];
            ofPrompt.insert(ofPrompt.end(), part.records.begin() + qsizetype(run.begin),
                            part.records.begin() + qsizetype(run.end));
        }
        // Rowid order within each prompt is kept: a stable sort by position.
        if (!std::is_sorted(ofPrompt.cbegin(), ofPrompt.cend(), before))
            std::stable_sort(ofPrompt.begin(), ofPrompt.end(), before);
        // Prompts with the same sequence of name addresses reuse one entry. Equal names read in
        // different parts have different addresses, so such prompts get separate entries.
        key.clear();
        for (const TagRecord& record : ofPrompt)
            key.append(reinterpret_cast<const char*>(&record.name), sizeof record.name);
        auto list = listOf.find(key);
        if (list == listOf.end()) {
            list = listOf.emplace(key, out.lists.size()).first;
            Tags::OfPrompt& lists = out.lists.emplace_back();
            lists.shown.reserve(qsizetype(ofPrompt.size()));
            lists.folded.reserve(qsizetype(ofPrompt.size()));
            keys.clear();
            for (const TagRecord& record : ofPrompt)
                LibraryRows::addTag(lists.shown, lists.folded, keys, *record.name);
        }
        out.listOf[prompt] = list->second;
    }
    out.indexOf = std::move(promptOf);
    return out;
}

// Only reads `tags` and makes its own LibraryRows, so calls for different parts write to nothing
// in common as long as their `out` areas do not overlap.
void LibraryRowsQuery::joinInto(Prompts& part, const Tags& tags, const QString& language, LibraryRecord* out)
{
    LibraryRows stored(language);
    QList<LibraryRecord>& rows = part.result.rows;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        LibraryRecord& row = rows[i];
        // A row has a relation when it is set or any record links to it.
        const auto it = tags.indexOf.constFind(row.id);
        // Linked records win whatever `relationSet` says. The stored lines count only without such
        // records and without a set relation; a relation that is set but has no records leaves the
        // row's tags as they are.
        if (it != tags.indexOf.cend()) {
            const Tags::OfPrompt& lists = tags.lists[tags.listOf[*it]];
            row.tags = lists.shown;
            row.foldedTags = lists.folded;
        } else if (!part.relationSet[size_t(i)]) {
            stored.setStoredTags(row, part.storage[size_t(i)]);
        }
        if (out)
            out[i] = std::move(row);
    }
}

LibraryRowsQuery::Result LibraryRowsQuery::join(std::vector<Prompts> parts, Tags tags, const QString& language)
{
    if (parts.size() == 1) {
        joinInto(parts.front(), tags, language, nullptr); // in place
        return std::move(parts.front().result);
    }
    // The parts are laid end to end: with 3 and 2 rows, the second part is written from index 3
    // on. The list gets its full size first because joinInto assigns to rows that must already
    // exist.
    qsizetype total = 0;
    for (const Prompts& part : parts)
        total += part.result.rows.size();
    Result out;
    out.rows.reserve(LibraryRecord::capacityFor(total));
    out.rows.resize(total);
    qsizetype at = 0;
    for (Prompts& part : parts) {
        joinInto(part, tags, language, out.rows.data() + at);
        // Moving the rows out leaves their number in the part unchanged, so it still gives the
        // step to the next part.
        at += part.result.rows.size();
        out.annotations.append(std::move(part.result.annotations));
    }
    return out;
}

std::optional<qint64> LibraryRowsQuery::promptCount(Database& db, QString* error)
{
    Statement count = db.prepare(kCountSql);
    if (count.step() != Statement::Step::Row) {
        failed(count, error);
        return std::nullopt;
    }
    return count.integer(0);
}

std::optional<LibraryRowsQuery::Result> LibraryRowsQuery::read(Database& db, const QString& language, QString* error)
{
    // A savepoint opens a read transaction when none is open: both reads see
    // one state of the store.
    if (!db.exec("SAVEPOINT library_rows", error))
        return std::nullopt;
    std::optional<Prompts> prompts = readPrompts(db, {}, error);
    // The tags are not read after a failed prompt pass, so `error` keeps the message of the first
    // failure.
    std::optional<TagRecords> tags = prompts ? readTagRecords(db, language, {}, error) : std::nullopt;
    // ROLLBACK TO leaves the savepoint itself open, so a RELEASE has to follow it. No `error` is
    // passed, which keeps the message of the read that failed.
    db.exec(tags ? "RELEASE library_rows" : "ROLLBACK TO library_rows; RELEASE library_rows");
    if (!tags)
        return std::nullopt;
    std::vector<Prompts> promptParts;
    promptParts.push_back(std::move(*prompts));
    std::vector<TagRecords> tagParts;
    tagParts.push_back(std::move(*tags));
    return join(std::move(promptParts), tagLists(std::move(tagParts)), language);
}

} // namespace kestrum
