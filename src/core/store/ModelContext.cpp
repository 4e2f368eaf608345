/*
 * Turns prompt, tag and version records into database rows and back over one connection. Writes
 * run through write(), which puts a lambda in a transaction: a failing step calls fail(), and its
 * false travels out of the lambda and has the transaction rolled back. Public reads clear the last
 * error, step through their rows and return nullopt on failure. Much of the SQL and the column
 * handling sits in StoreRows, so a statement and its bind or read function have to be changed
 * together.
 */
#include "ModelContext.h"

#include "Database.h"
#include "StoreRows.h"

#include <QHash>

namespace kestrum {

// Keeps a reference only, so the database must outlive this context.
ModelContext::ModelContext(Database& db)
    : m_db(db)
{
}

bool ModelContext::fail(const QString& message)
{
    // The result is false in every case, so a caller can record the message and leave with a
    // single `return fail(...)`.
    m_lastError = message;
    return false;
}

bool ModelContext::write(const std::function<bool()>& work)
{
    // Cleared first, because the check below takes a non-empty message as the reason this very
    // work failed.
    m_lastError.clear();
    QString error;
    if (m_db.transaction(work, &error))
        return true;
    // A failed step has already said why; otherwise begin or commit failed.
    if (m_lastError.isEmpty())
        m_lastError = error.isEmpty() ? QStringLiteral("the transaction was rolled back") : error;
    return false;
}

bool ModelContext::eachRow(Statement& st, const std::function<void()>& row)
{
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error)
            return fail(st.errorMessage());
        // The callback takes no argument: it reads the current row from the same statement, which
        // it has to capture and must not step itself.
        row();
    }
    return true;
}

bool ModelContext::updateOne(Statement& st, const QString& gone)
{
    if (!st.run())
        return fail(st.errorMessage());
    // An UPDATE that matches no row still runs without error; the change count is what reveals
    // that the record is gone.
    if (m_db.changes() == 0)
        return fail(gone);
    return true;
}

bool ModelContext::deleteByIds(const char* sql, const QList<QUuid>& ids)
{
    // One transaction covers the whole list, so a failure at the last id also brings back the
    // records deleted before it. An id that matches nothing is no error.
    return write([&] {
        Statement st = m_db.prepare(sql);
        for (const QUuid& id : ids) {
            // Makes the prepared statement ready to run again with the next id.
            st.reset();
            st.bindUuid(1, id);
            if (!st.run())
                return fail(st.errorMessage());
        }
        return true;
    });
}

bool ModelContext::transaction(const std::function<bool()>& work)
{
    return write(work);
}

std::optional<QList<PromptItem>> ModelContext::fetchAllPrompts()
{
    // Read afresh every time: a kept copy of the whole library would stay in
    // memory for the rest of the run, which at library scale is hundreds of
    // megabytes that nothing shows.
    return readAllPrompts();
}

std::optional<QList<PromptItem>> ModelContext::readAllPrompts()
{
    m_lastError.clear();
    QList<PromptItem> prompts;
    // Holds positions in the list, not pointers, since append() may move the prompts to new
    // memory.
    QHash<QUuid, qsizetype> indexById;

    Statement st = m_db.prepare(StoreRows::selectPromptSql());
    const bool read = eachRow(st, [&] {
        prompts.append(StoreRows::readPrompt(st));
        indexById.insert(prompts.constLast().id, prompts.size() - 1);
    });
    if (!read)
        return std::nullopt;

    // Tags and versions are each read in one query and handed out through the index, which spares
    // two queries per prompt.
    Statement tags = m_db.prepare(StoreRows::selectLinkedTagsSql());
    const bool tagsRead = eachRow(tags, [&] {
        TagEntity tag = StoreRows::readTag(tags);
        // A tag whose prompt is not in the list gets -1 and is skipped.
        const qsizetype at = indexById.value(tag.promptId.value_or(QUuid()), -1);
        if (at >= 0)
            prompts[at].tagsRelation.append(std::move(tag));
    });
    if (!tagsRead)
        return std::nullopt;

    Statement versions = m_db.prepare(StoreRows::selectLinkedVersionsSql());
    const bool versionsRead = eachRow(versions, [&] {
        PromptVersion version = StoreRows::readVersion(versions);
        const qsizetype at = indexById.value(version.promptId.value_or(QUuid()), -1);
        if (at >= 0)
            prompts[at].versions.append(std::move(version));
    });
    // A failure in any of the three reads discards everything, so a caller never takes prompts
    // with missing versions for complete ones.
    if (!versionsRead)
        return std::nullopt;
    return prompts;
}

std::optional<PromptItem> ModelContext::fetchPrompt(const QUuid& id)
{
    m_lastError.clear();
    Statement st = m_db.prepare(StoreRows::selectPromptByIdSql());
    st.bindUuid(1, id);
    const Statement::Step step = st.step();
    if (step == Statement::Step::Error) {
        fail(st.errorMessage());
        return std::nullopt;
    }
    // No such prompt: fail() is not called, and the empty error is how callers tell this from a
    // failed read.
    if (step == Statement::Step::Done)
        return std::nullopt;
    PromptItem prompt = StoreRows::readPrompt(st);

    Statement tags = m_db.prepare(StoreRows::selectTagsOfPromptSql());
    tags.bindUuid(1, id);
    if (!eachRow(tags, [&] { prompt.tagsRelation.append(StoreRows::readTag(tags)); }))
        return std::nullopt;

    Statement versions = m_db.prepare(StoreRows::selectVersionsOfPromptSql());
    versions.bindUuid(1, id);
    if (!eachRow(versions, [&] { prompt.versions.append(StoreRows::readVersion(versions)); }))
        return std::nullopt;
    return prompt;
}

bool ModelContext::promptExists(const QUuid& id, bool* exists)
{
    // The return value says whether the read worked, and the answer goes to `exists`, which stays
    // untouched on an error.
    Statement st = m_db.prepare("SELECT 1 FROM prompt_item WHERE id = ?");
    st.bindUuid(1, id);
    const Statement::Step step = st.step();
    if (step == Statement::Step::Error)
        return fail(st.errorMessage());
    *exists = step == Statement::Step::Row;
    return true;
}

bool ModelContext::linkTags(const QUuid& promptId, const QList<TagEntity>& tags)
{
    // Opens no transaction of its own. Both callers run it inside write(), so a failure halfway
    // also undoes the tags already linked.
    Statement st = m_db.prepare(StoreRows::linkTagSql());
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (tags[i].id.isNull())
            return fail(QStringLiteral("a tag record has no id"));
        st.reset();
        // The list index is passed as the tag's place in the relation: three tags are bound with
        // 0, 1 and 2.
        StoreRows::bindTagLink(st, tags[i], promptId, i);
        if (!st.run())
            return fail(st.errorMessage());
    }
    return true;
}

bool ModelContext::insertPrompt(const PromptItem& prompt)
{
    return write([&] {
        if (prompt.id.isNull())
            return fail(QStringLiteral("the prompt has no id"));
        // The prompt's row goes in before the tag and version rows that carry its id.
        Statement st = m_db.prepare(StoreRows::insertPromptSql());
        StoreRows::bindPromptForInsert(st, prompt);
        if (!st.run())
            return fail(st.errorMessage());
        if (!linkTags(prompt.id, prompt.tagsRelation))
            return false;
        Statement versions = m_db.prepare(StoreRows::insertVersionSql());
        for (const PromptVersion& version : prompt.versions) {
            if (version.id.isNull())
                return fail(QStringLiteral("a version record has no id"));
            versions.reset();
            StoreRows::bindVersion(versions, version, prompt.id);
            if (!versions.run())
                return fail(versions.errorMessage());
        }
        return true;
    });
}

bool ModelContext::updatePrompt(const PromptItem& prompt)
{
    return write([&] {
        Statement st = m_db.prepare(StoreRows::updatePromptSql());
        StoreRows::bindPromptForUpdate(st, prompt);
        // updateOne() turns an id that is not stored into an error; nothing is inserted in its
        // place.
        return updateOne(st, QStringLiteral("the prompt is no longer in the store"));
    });
}

bool ModelContext::replaceTags(const QUuid& promptId, const QList<TagEntity>& tags)
{
    return write([&] {
        // Checked up front, because the two updates below succeed without matching a row and would
        // not notice a missing prompt.
        bool exists = false;
        if (!promptExists(promptId, &exists))
            return false;
        if (!exists)
            return fail(QStringLiteral("the prompt is no longer in the store"));
        // Every tag is detached first, then the wanted ones are linked again. Going from A, B, C
        // to C, A detaches all three, links C at 0 and A at 1, and leaves B without a prompt.
        Statement detach = m_db.prepare("UPDATE tag_entity SET prompt_id = NULL WHERE prompt_id = ?");
        detach.bindUuid(1, promptId);
        if (!detach.run())
            return fail(detach.errorMessage());
        // Set, even to nothing: the relation is present from now on.
        Statement present =
            m_db.prepare("UPDATE prompt_item SET tags_relation_set = 1 WHERE id = ? AND NOT tags_relation_set");
        present.bindUuid(1, promptId);
        // Uses run() and not updateOne(): when the flag is already set the statement matches no
        // row, which is fine here.
        if (!present.run())
            return fail(present.errorMessage());
        return linkTags(promptId, tags);
    });
}

bool ModelContext::deletePrompts(const QList<QUuid>& ids)
{
    return deleteByIds("DELETE FROM prompt_item WHERE id = ?", ids);
}

std::optional<QList<TagEntity>> ModelContext::fetchAllTags()
{
    m_lastError.clear();
    QList<TagEntity> result;
    Statement st = m_db.prepare(StoreRows::selectAllTagsSql());
    if (!eachRow(st, [&] { result.append(StoreRows::readTag(st)); }))
        return std::nullopt;
    return result;
}

std::optional<QList<TagEntity>> ModelContext::fetchOrphanTags(qint64 limit)
{
    m_lastError.clear();
    QList<TagEntity> result;
    Statement st = m_db.prepare(StoreRows::selectOrphanTagsSql());
    // Every negative limit, such as -5, is bound as -1; zero and above pass unchanged.
    st.bind(1, limit < 0 ? qint64(-1) : limit);
    if (!eachRow(st, [&] { result.append(StoreRows::readTag(st)); }))
        return std::nullopt;
    return result;
}

bool ModelContext::updateTag(const TagEntity& tag)
{
    return write([&] {
        Statement st = m_db.prepare(StoreRows::updateTagSql());
        StoreRows::bindTagUpdate(st, tag);
        return updateOne(st, QStringLiteral("the tag record is no longer in the store"));
    });
}

bool ModelContext::deleteTags(const QList<QUuid>& ids)
{
    return deleteByIds("DELETE FROM tag_entity WHERE id = ?", ids);
}

std::optional<qint64> ModelContext::deleteOrphanTags(qint64 limit)
{
    m_lastError.clear();
    // Nothing to delete writes nothing, so no commit is announced.
    Statement any = m_db.prepare("SELECT 1 FROM tag_entity WHERE prompt_id IS NULL LIMIT 1");
    const Statement::Step first = any.step();
    if (first == Statement::Step::Error) {
        fail(any.errorMessage());
        return std::nullopt;
    }
    if (first == Statement::Step::Done)
        return 0;
    // The probe stopped at its first row; the reset ends that read before the write starts.
    any.reset();
    qint64 deleted = 0;
    // One statement, not one per record: inside a longer transaction each
    // statement costs a pass over the transaction's in-memory journal.
    const bool ok = write([&] {
        Statement st = m_db.prepare(StoreRows::deleteOrphanTagsSql());
        st.bind(1, limit);
        if (!st.run())
            return fail(st.errorMessage());
        // Read straight after the DELETE, before another statement can replace the count.
        deleted = m_db.changes();
        return true;
    });
    if (!ok)
        return std::nullopt;
    return deleted;
}

std::optional<qint64> ModelContext::writeSerial()
{
    m_lastError.clear();
    QString error;
    // readSerial() leaves the last error alone and hands its message back, so it is recorded here.
    const std::optional<qint64> serial = readSerial(&error);
    if (!serial)
        fail(error);
    return serial;
}

std::optional<qint64> ModelContext::readSerial(QString* error)
{
    Statement st = m_db.prepare("SELECT value FROM store_meta WHERE key = 'write_serial'");
    if (st.step() != Statement::Step::Row) {
        // A missing row and a failed step both arrive here; an empty message is taken to mean the
        // row is missing.
        if (error)
            *error = st.errorMessage().isEmpty() ? QStringLiteral("the store has no write counter") : st.errorMessage();
        return std::nullopt;
    }
    return st.integer(0);
}

std::optional<QString> ModelContext::metaValue(const QString& key)
{
    m_lastError.clear();
    Statement st = m_db.prepare("SELECT value FROM store_meta WHERE key = ?");
    st.bind(1, key);
    switch (st.step()) {
    case Statement::Step::Row:
        return st.text(0);
    case Statement::Step::Done:
        // An absent key is not a failure, so it looks the same to the caller as a stored empty
        // value; only nullopt means the read failed.
        return QString();
    case Statement::Step::Error:
        break;
    }
    fail(st.errorMessage());
    return std::nullopt;
}

bool ModelContext::setMetaValue(const QString& key, const QString& value)
{
    return write([&] {
        // Inserts a new key or overwrites the value of an existing one in a single statement;
        // `excluded.value` is the value the insert tried to store.
        Statement st = m_db.prepare("INSERT INTO store_meta (key, value) VALUES (?, ?) "
                                    "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
        st.bind(1, key);
        st.bind(2, value);
        return st.run() || fail(st.errorMessage());
    });
}

} // namespace kestrum
