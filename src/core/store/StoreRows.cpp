/*
 * Holds the SQL for prompts, tags and versions next to the code that fills its parameters and
 * reads its rows. Nothing is executed here: a caller prepares a text, binds through the matching
 * function, steps, and hands each row to the read function. Values are matched by position alone,
 * parameters counted from 1 and columns from 0, so a column added or moved must change in the SQL,
 * the bind and the read together.
 */
#include "StoreRows.h"

#include "Statement.h"

namespace kestrum {
namespace {

// Column order shared by the select, the insert and the update.
#define KESTRUM_PROMPT_ATTRIBUTES                                                                  \
    "title, category, source_app, source_bundle_identifier, capture_type_raw, tags_storage, "    \
    "click_count, rating, is_favorite, is_archived, created_at, text_file_path, image_file_path, " \
    "ocr_text, annotation_data, current_version_number"

// readTag takes these by position, 0 to 5; linkTagSql appends the tag's position as a seventh.
#define KESTRUM_TAG_COLUMNS "id, canonical, translations_data, created_at, color_hex, prompt_id"

#define KESTRUM_VERSION_COLUMNS "id, version_number, text_file_path, created_at, character_count, prompt_id"

// Fills 16 consecutive parameters in the order of KESTRUM_PROMPT_ATTRIBUTES: 2 to 17 for the
// insert, where the id comes first, and 1 to 16 for the update.
void bindAttributes(Statement& st, const PromptItem& p, int first)
{
    int i = first;
    st.bind(i++, p.title);
    st.bind(i++, p.category);
    st.bind(i++, p.sourceApp);
    st.bind(i++, p.sourceBundleIdentifier);
    st.bind(i++, p.captureTypeRaw);
    st.bind(i++, p.tagsStorage);
    st.bind(i++, p.clickCount);
    st.bind(i++, p.rating);
    st.bind(i++, p.isFavorite);
    st.bind(i++, p.isArchived);
    // created_at is NOT NULL in the schema, so an invalid date, bound as NULL, makes the statement
    // fail when stepped.
    st.bindDateTime(i++, p.createdAt);
    st.bind(i++, p.textFilePath);
    st.bind(i++, p.imageFilePath);
    st.bind(i++, p.ocrText);
    st.bind(i++, p.annotationData);
    st.bind(i++, p.currentVersionNumber);
}

// canonical, translations_data, created_at, color_hex from `first` on.
void bindTagAttributes(Statement& st, const TagEntity& tag, int first)
{
    st.bind(first, tag.canonical);
    st.bind(first + 1, tag.translationsData());
    st.bindDateTime(first + 2, tag.createdAt);
    st.bind(first + 3, tag.colorHex);
}

} // namespace

const char* StoreRows::selectPromptSql()
{
    return "SELECT id, " KESTRUM_PROMPT_ATTRIBUTES ", tags_relation_set FROM prompt_item ORDER BY rowid";
}

const char* StoreRows::selectPromptByIdSql()
{
    return "SELECT id, " KESTRUM_PROMPT_ATTRIBUTES ", tags_relation_set FROM prompt_item WHERE id = ?";
}

const char* StoreRows::insertPromptSql()
{
    return "INSERT INTO prompt_item (id, " KESTRUM_PROMPT_ATTRIBUTES ", tags_relation_set) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

// A relation once set stays set: an update from an older copy of the record
// never makes it absent again (replaceTags sets it).
const char* StoreRows::updatePromptSql()
{
    // The columns are spelled out here, so a new attribute has to be added to this text as well as
    // to the macro. With 1 stored and 0 bound, the OR gives 1.
    return "UPDATE prompt_item SET title = ?, category = ?, source_app = ?, source_bundle_identifier = ?, "
           "capture_type_raw = ?, tags_storage = ?, click_count = ?, rating = ?, is_favorite = ?, "
           "is_archived = ?, created_at = ?, text_file_path = ?, image_file_path = ?, ocr_text = ?, "
           "annotation_data = ?, current_version_number = ?, tags_relation_set = (tags_relation_set OR ?) "
           "WHERE id = ?";
}

// Needs a statement standing on a row of one of the two prompt selects: the id is column 0, the
// attributes 1 to 16 and the relation flag 17.
PromptItem StoreRows::readPrompt(const Statement& st)
{
    PromptItem p;
    int i = 0;
    p.id = st.uuid(i++);
    p.title = st.text(i++);
    p.category = st.text(i++);
    p.sourceApp = st.text(i++);
    p.sourceBundleIdentifier = st.optionalText(i++);
    p.captureTypeRaw = st.text(i++);
    p.tagsStorage = st.text(i++);
    p.clickCount = st.integer(i++);
    p.rating = st.integer(i++);
    p.isFavorite = st.flag(i++);
    p.isArchived = st.flag(i++);
    p.createdAt = st.dateTime(i++);
    p.textFilePath = st.optionalText(i++);
    p.imageFilePath = st.optionalText(i++);
    p.ocrText = st.optionalText(i++);
    p.annotationData = st.optionalBlob(i++);
    p.currentVersionNumber = st.integer(i++);
    p.tagsRelationSet = st.flag(i++);
    return p;
}

void StoreRows::bindPromptForInsert(Statement& st, const PromptItem& prompt)
{
    st.bindUuid(1, prompt.id);
    bindAttributes(st, prompt, 2);
    st.bind(18, prompt.hasTagsRelation());
}

void StoreRows::bindPromptForUpdate(Statement& st, const PromptItem& prompt)
{
    bindAttributes(st, prompt, 1);
    st.bind(17, prompt.hasTagsRelation());
    st.bindUuid(18, prompt.id);
}

const char* StoreRows::selectTagsOfPromptSql()
{
    return "SELECT " KESTRUM_TAG_COLUMNS " FROM tag_entity WHERE prompt_id = ? ORDER BY position, rowid";
}

// Sorting by prompt first puts the tags of a prompt in one run, so a single pass can group them;
// rowid settles equal positions.
const char* StoreRows::selectLinkedTagsSql()
{
    return "SELECT " KESTRUM_TAG_COLUMNS " FROM tag_entity WHERE prompt_id IS NOT NULL "
           "ORDER BY prompt_id, position, rowid";
}

const char* StoreRows::selectAllTagsSql()
{
    return "SELECT " KESTRUM_TAG_COLUMNS " FROM tag_entity ORDER BY rowid";
}

const char* StoreRows::selectTagByIdSql()
{
    return "SELECT " KESTRUM_TAG_COLUMNS " FROM tag_entity WHERE id = ?";
}

const char* StoreRows::selectOrphanTagsSql()
{
    return "SELECT " KESTRUM_TAG_COLUMNS " FROM tag_entity WHERE prompt_id IS NULL ORDER BY rowid LIMIT ?";
}

// Picks its rows in a subquery because SQLite takes LIMIT on a DELETE only when built for it. The
// order is that of selectOrphanTagsSql, so with the same limit and no write between, both meet the
// same rows.
const char* StoreRows::deleteOrphanTagsSql()
{
    return "DELETE FROM tag_entity WHERE id IN "
           "(SELECT id FROM tag_entity WHERE prompt_id IS NULL ORDER BY rowid LIMIT ?)";
}

// The upsert keeps an existing row and its rowid. A tag has a single prompt_id, so linking it to
// another prompt takes it from the former one.
const char* StoreRows::linkTagSql()
{
    return "INSERT INTO tag_entity (" KESTRUM_TAG_COLUMNS ", position) VALUES (?, ?, ?, ?, ?, ?, ?) "
           "ON CONFLICT(id) DO UPDATE SET canonical = excluded.canonical, "
           "translations_data = excluded.translations_data, created_at = excluded.created_at, "
           "color_hex = excluded.color_hex, prompt_id = excluded.prompt_id, position = excluded.position";
}

// Leaves prompt_id and position alone, so editing a tag neither unlinks nor reorders it.
const char* StoreRows::updateTagSql()
{
    return "UPDATE tag_entity SET canonical = ?, translations_data = ?, created_at = ?, color_hex = ? "
           "WHERE id = ?";
}

TagEntity StoreRows::readTag(const Statement& st)
{
    TagEntity tag;
    tag.id = st.uuid(0);
    tag.canonical = st.text(1);
    tag.setTranslationsData(st.text(2));
    tag.createdAt = st.dateTime(3);
    tag.colorHex = st.text(4);
    tag.promptId = st.optionalUuid(5);
    return tag;
}

// The link comes from the promptId argument; tag.promptId is not read. The id is parameter 1, the
// attributes 2 to 5, the prompt 6 and the position 7.
void StoreRows::bindTagLink(Statement& st, const TagEntity& tag, const QUuid& promptId, qint64 position)
{
    st.bindUuid(1, tag.id);
    bindTagAttributes(st, tag, 2);
    st.bindUuid(6, promptId);
    st.bind(7, position);
}

void StoreRows::bindTagUpdate(Statement& st, const TagEntity& tag)
{
    bindTagAttributes(st, tag, 1);
    st.bindUuid(5, tag.id);
}

// A plain insert: an id already present fails the step instead of overwriting the version.
const char* StoreRows::insertVersionSql()
{
    return "INSERT INTO prompt_version (" KESTRUM_VERSION_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?)";
}

// Lowest version number first, with rowid settling duplicates, which the schema allows.
const char* StoreRows::selectVersionsOfPromptSql()
{
    return "SELECT " KESTRUM_VERSION_COLUMNS " FROM prompt_version WHERE prompt_id = ? "
           "ORDER BY version_number, rowid";
}

const char* StoreRows::selectLinkedVersionsSql()
{
    return "SELECT " KESTRUM_VERSION_COLUMNS " FROM prompt_version WHERE prompt_id IS NOT NULL "
           "ORDER BY prompt_id, version_number, rowid";
}

PromptVersion StoreRows::readVersion(const Statement& st)
{
    PromptVersion v;
    v.id = st.uuid(0);
    v.versionNumber = st.integer(1);
    v.textFilePath = st.text(2);
    v.createdAt = st.dateTime(3);
    v.characterCount = st.integer(4);
    v.promptId = st.optionalUuid(5);
    return v;
}

// Binds in the order of KESTRUM_VERSION_COLUMNS; as with tags, the promptId argument decides the
// link, not version.promptId.
void StoreRows::bindVersion(Statement& st, const PromptVersion& version, const QUuid& promptId)
{
    st.bindUuid(1, version.id);
    st.bind(2, version.versionNumber);
    st.bind(3, version.textFilePath);
    st.bindDateTime(4, version.createdAt);
    st.bind(5, version.characterCount);
    st.bindUuid(6, promptId);
}

} // namespace kestrum
