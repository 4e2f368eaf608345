#pragma once

#include "PromptItem.h"
#include "TagEntity.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace kestrum {

class Database;
class Statement;

// Reads and writes the records of the store; main thread only. Get it from
// AppModelContainer::mainContext().
//
// Every write is saved at once in its own transaction (all or nothing) and
// the container emits changed() after the commit. To group several writes so
// they succeed or fail together, run them inside transaction(). A write that
// fails returns false, leaves the store as it was and sets lastError().
// Fetches return nothing when the store cannot be read (lastError() says why).
class ModelContext {
public:
    explicit ModelContext(Database& db);
    ModelContext(const ModelContext&) = delete;
    ModelContext& operator=(const ModelContext&) = delete;

    // Every prompt in insertion order, each with its tag records (in relation
    // order) and its versions, read from the store on every call: nothing
    // keeps a copy of the whole library.
    std::optional<QList<PromptItem>> fetchAllPrompts();
    // One prompt with its tags and versions; nothing when there is no such
    // prompt (lastError() stays empty) or the read failed.
    std::optional<PromptItem> fetchPrompt(const QUuid& id);

    // Inserts the prompt, its tag records (linked in list order) and its
    // versions. Fails on a null or already stored id. A tag record that is
    // already stored is moved to this prompt, as linking a record does.
    bool insertPrompt(const PromptItem& prompt);
    // Writes every attribute of the stored prompt with this id (not its tags
    // or versions). Fails when the prompt no longer exists: never re-creates.
    bool updatePrompt(const PromptItem& prompt);
    // Makes `tags` the prompt's tag relation, in this order, storing each
    // record's values; the relation is present from then on, even empty. Records dropped from the relation stay as orphans.
    // Does not touch tagsStorage: callers keep both forms themselves.
    bool replaceTags(const QUuid& promptId, const QList<TagEntity>& tags);
    // Deletes the prompts: their versions go with them, their tag records stay
    // without a prompt. Ids that are not stored are skipped. Files are the
    // caller's (FileStorageManager::deleteFiles after this succeeded).
    bool deletePrompts(const QList<QUuid>& ids);

    std::optional<QList<TagEntity>> fetchAllTags();
    // Tag records that belong to no prompt, oldest first; `limit` < 0: all.
    std::optional<QList<TagEntity>> fetchOrphanTags(qint64 limit = -1);
    // Writes canonical, translations, createdAt and colorHex of a stored tag.
    bool updateTag(const TagEntity& tag);
    bool deleteTags(const QList<QUuid>& ids);
    // Deletes up to `limit` tag records that belong to no prompt, oldest
    // first, in one statement; how many it deleted.
    std::optional<qint64> deleteOrphanTags(qint64 limit);

    // A number every write to prompts, tags or versions raises (also writes
    // made without this context); nothing when the store cannot be read.
    std::optional<qint64> writeSerial();
    // Small values kept beside the records (not prompts or tags: setting one
    // does not raise writeSerial). An absent key reads as an empty string.
    std::optional<QString> metaValue(const QString& key);
    bool setMetaValue(const QString& key, const QString& value);

    // Runs `work` in one transaction: commits when it returns true, rolls
    // everything back when it returns false (or throws). Writes inside it
    // join the transaction; nesting is allowed.
    bool transaction(const std::function<bool()>& work);

    QString lastError() const { return m_lastError; }
    // The connection underneath, on this context's thread: for readers that
    // follow the store's writes and for narrow reads beside the window that
    // needs them (fixed SQL, bound values).
    Database& database() const { return m_db; }

private:
    bool fail(const QString& message);
    bool write(const std::function<bool()>& work);
    bool linkTags(const QUuid& promptId, const QList<TagEntity>& tags);
    bool promptExists(const QUuid& id, bool* exists);
    // Steps `st` to its end, handing each row to `row`; false (the error
    // kept) when a step fails.
    bool eachRow(Statement& st, const std::function<void()>& row);
    // Runs an UPDATE of one record; `gone` is the error when it matched none.
    bool updateOne(Statement& st, const QString& gone);
    bool deleteByIds(const char* sql, const QList<QUuid>& ids);

    std::optional<QList<PromptItem>> readAllPrompts();
    // The write counter, without touching lastError().
    std::optional<qint64> readSerial(QString* error = nullptr);

    Database& m_db;
    QString m_lastError;
};

} // namespace kestrum
