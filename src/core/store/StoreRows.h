#pragma once

#include "PromptItem.h"
#include "PromptVersion.h"
#include "TagEntity.h"

namespace kestrum {

class Statement;

// Maps records to table rows and back. The SQL texts and the bind/read
// functions of one table sit together here so their column orders agree.
class StoreRows {
public:
    // prompt_item: the select list, the insert (all 17 columns) and the update
    // of every attribute but the id (id bound last).
    static const char* selectPromptSql();
    static const char* selectPromptByIdSql();
    static const char* insertPromptSql();
    static const char* updatePromptSql();
    static PromptItem readPrompt(const Statement& st);
    static void bindPromptForInsert(Statement& st, const PromptItem& prompt);
    static void bindPromptForUpdate(Statement& st, const PromptItem& prompt);

    // tag_entity. Linking inserts the record or, when it exists, moves it to
    // the prompt at the given position with the record's values.
    static const char* selectTagsOfPromptSql();   // bound: prompt id; in relation order
    static const char* selectLinkedTagsSql();     // every linked tag, by prompt then position
    static const char* selectAllTagsSql();
    static const char* selectTagByIdSql();        // bound: tag id
    static const char* selectOrphanTagsSql();     // bound: limit (-1 for all)
    static const char* deleteOrphanTagsSql();     // bound: limit (-1 for all)
    static const char* linkTagSql();
    static const char* updateTagSql();
    static TagEntity readTag(const Statement& st);
    static void bindTagLink(Statement& st, const TagEntity& tag, const QUuid& promptId, qint64 position);
    static void bindTagUpdate(Statement& st, const TagEntity& tag);

    // prompt_version.
    static const char* insertVersionSql();
    static const char* selectVersionsOfPromptSql(); // bound: prompt id
    static const char* selectLinkedVersionsSql();
    static PromptVersion readVersion(const Statement& st);
    static void bindVersion(Statement& st, const PromptVersion& version, const QUuid& promptId);
};

} // namespace kestrum
