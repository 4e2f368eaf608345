/*
 * Reads the prompts, tags and versions a backup needs straight from the store's tables, in three
 * passes that each run over one table in rowid order. The first pass builds the prompt list and a
 * map from id to list position. The tag and version passes use that map to find the owner of each
 * row, collect the rows, sort them and move them into their prompts. A pass that stops early makes
 * the whole read return nothing, so a partial library is never handed on.
 */
#include "BackupPromptRows.h"

#include "core/store/Database.h"
#include "core/store/PromptRowJoin.h"
#include "core/store/SharedTexts.h"

#include <QHash>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrum {
namespace {

// A column whose value mostly repeats from row to row (category, source
// app, capture type): the text is made again only when it changes.
class RepeatingColumn {
public:
    // Remembers just the previous value: A, A, B, A is converted three times, not twice. Rows in a
    // run share one string buffer through QString's implicit sharing.
    QString get(QByteArrayView utf8)
    {
        // Without m_valid, an empty first value would match the still empty m_bytes and skip its
        // conversion.
        if (!m_valid || bytesView(utf8) != m_bytes) {
            m_bytes.assign(bytesView(utf8));
            m_text = QString::fromUtf8(utf8);
            m_valid = true;
        }
        return m_text;
    }

private:
    bool m_valid = false;
    std::string m_bytes;
    QString m_text;
};

// The order is a contract with readBackupPrompt, which reads by index from id at 0 to tags_storage
// at 15. A column put in the middle shifts the indexes after it.
#define KESTRUM_BACKUP_PROMPT_COLUMNS                                                               \
    "id, title, category, source_app, source_bundle_identifier, capture_type_raw, click_count, "    \
    "rating, is_favorite, is_archived, created_at, text_file_path, image_file_path, "               \
    "current_version_number, tags_relation_set, tags_storage"

// One cache per column, kept for the whole scan; a single shared one would be overwritten by each
// neighbouring column.
struct PromptColumns {
    RepeatingColumn category;
    RepeatingColumn sourceApp;
    RepeatingColumn captureType;
};

PromptItem readBackupPrompt(const Statement& st, PromptColumns& repeated)
{
    PromptItem p;
    p.id = st.uuid(0);
    p.title = st.text(1);
    p.category = repeated.category.get(st.utf8(2));
    p.sourceApp = repeated.sourceApp.get(st.utf8(3));
    p.sourceBundleIdentifier = st.optionalText(4);
    p.captureTypeRaw = repeated.captureType.get(st.utf8(5));
    p.clickCount = st.integer(6);
    p.rating = st.integer(7);
    p.isFavorite = st.flag(8);
    p.isArchived = st.flag(9);
    p.createdAt = st.dateTime(10);
    p.textFilePath = st.optionalText(11);
    p.imageFilePath = st.optionalText(12);
    p.currentVersionNumber = st.integer(13);
    p.tagsRelationSet = st.flag(14);
    // The lines are written only for a prompt without a relation (one with
    // tag records has it even when the flag is unset).
    if (!p.tagsRelationSet)
        p.tagsStorage = st.text(15);
    return p;
}

std::nullopt_t readFailed(const Statement& st, QString* error)
{
    if (error)
        *error = st.errorMessage();
    return std::nullopt;
}

} // namespace

std::optional<QList<PromptItem>> BackupPromptRows::readAll(Database& db, QString* error)
{
    QList<PromptItem> prompts;
    prompts.reserve(promptCountHint(db));
    // Positions, not pointers: they stay valid when the list grows past the reserved hint. The
    // list must keep its order until the versions are attached.
    QHash<QUuid, qsizetype> indexById;
    indexById.reserve(prompts.capacity());
    PromptColumns repeated;
    Statement st = db.prepare("SELECT " KESTRUM_BACKUP_PROMPT_COLUMNS " FROM prompt_item ORDER BY rowid");
    Statement::Step step = st.step();
    for (; step == Statement::Step::Row; step = st.step()) {
        prompts.append(readBackupPrompt(st, repeated));
        indexById.insert(prompts.constLast().id, prompts.size() - 1);
    }
    // The loop ends on anything but a row, and only Done means the table was read to its end.
    if (step != Statement::Step::Done)
        return readFailed(st, error);

    struct TagRow {
        qsizetype prompt;
        qint64 order; // position in the relation
        TagEntity tag;
    };
    // Rowid order need not be relation order, so rows are gathered first. As (prompt, position),
    // 1/0, 0/1, 0/0 is attached as 0/0, 0/1, 1/0.
    std::vector<TagRow> tags;
    {
        SharedTexts shared;
        PromptPlaces places(indexById);
        // Records without a prompt are passed over here: a condition on
        // prompt_id could make SQLite walk its index instead.
        Statement tagRows =
            db.prepare("SELECT prompt_id, position, canonical, color_hex FROM tag_entity ORDER BY rowid");
        for (step = tagRows.step(); step == Statement::Step::Row; step = tagRows.step()) {
            if (tagRows.isNull(0))
                continue;
            const qsizetype at = places.of(tagRows, 0);
            // A negative place means the id matches no prompt read above.
            if (at < 0)
                continue;
            TagRow row{at, tagRows.integer(1), TagEntity()};
            row.tag.canonical = shared.get(tagRows.utf8(2));
            row.tag.colorHex = shared.get(tagRows.utf8(3));
            tags.push_back(std::move(row));
        }
        if (step != Statement::Step::Done)
            return readFailed(tagRows, error);
    }
    sortByPromptThen(tags);
    for (TagRow& row : tags)
        prompts[row.prompt].tagsRelation.append(std::move(row.tag));

    struct VersionRow {
        qsizetype prompt;
        qint64 order; // version number
        PromptVersion version;
    };
    std::vector<VersionRow> versions;
    PromptPlaces places(indexById);
    Statement versionRows = db.prepare("SELECT prompt_id, version_number, text_file_path, created_at, "
                                       "character_count FROM prompt_version ORDER BY rowid");
    for (step = versionRows.step(); step == Statement::Step::Row; step = versionRows.step()) {
        if (versionRows.isNull(0))
            continue;
        const qsizetype at = places.of(versionRows, 0);
        if (at < 0)
            continue;
        VersionRow row{at, versionRows.integer(1), PromptVersion()};
        // The number read as the sort key is also the version's own.
        row.version.versionNumber = row.order;
        row.version.textFilePath = versionRows.text(2);
        row.version.createdAt = versionRows.dateTime(3);
        row.version.characterCount = versionRows.integer(4);
        versions.push_back(std::move(row));
    }
    if (step != Statement::Step::Done)
        return readFailed(versionRows, error);
    sortByPromptThen(versions);
    for (VersionRow& row : versions)
        prompts[row.prompt].versions.append(std::move(row.version));
    return prompts;
}

} // namespace kestrum
