#include "StoreSchema.h"

#include "Database.h"

#include <array>

namespace kestrum {
namespace {

// Append only: a shipped migration never changes.
constexpr std::array kMigrations = {
    // 1: the first schema.
    R"SQL(
    CREATE TABLE prompt_item (
        id TEXT PRIMARY KEY NOT NULL,
        title TEXT NOT NULL,
        category TEXT NOT NULL,
        source_app TEXT NOT NULL DEFAULT 'Unknown',
        source_bundle_identifier TEXT,
        capture_type_raw TEXT NOT NULL DEFAULT 'text',
        tags_storage TEXT NOT NULL DEFAULT '',
        click_count INTEGER NOT NULL,
        rating INTEGER NOT NULL,
        is_favorite INTEGER NOT NULL DEFAULT 0,
        is_archived INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL,
        text_file_path TEXT,
        image_file_path TEXT,
        ocr_text TEXT,
        annotation_data BLOB,
        current_version_number INTEGER NOT NULL DEFAULT 1
    );
    CREATE TABLE tag_entity (
        id TEXT PRIMARY KEY NOT NULL,
        canonical TEXT NOT NULL,
        translations_data TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        color_hex TEXT NOT NULL DEFAULT '',
        prompt_id TEXT REFERENCES prompt_item(id) ON DELETE SET NULL,
        position INTEGER NOT NULL DEFAULT 0
    );
    CREATE INDEX tag_entity_by_prompt ON tag_entity(prompt_id, position);
    CREATE TABLE prompt_version (
        id TEXT PRIMARY KEY NOT NULL,
        version_number INTEGER NOT NULL,
        text_file_path TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        character_count INTEGER NOT NULL,
        prompt_id TEXT REFERENCES prompt_item(id) ON DELETE CASCADE
    );
    CREATE INDEX prompt_version_by_prompt ON prompt_version(prompt_id, version_number);
    )SQL",
    // 2: a counter every write to prompts, tags or versions raises in its own
    // transaction, so a launch can tell whether the library changed since a
    // step last looked at it; and a place for such marks.
    R"SQL(
    CREATE TABLE store_meta (
        key TEXT PRIMARY KEY NOT NULL,
        value
    );
    INSERT INTO store_meta (key, value) VALUES ('write_serial', 0);
    CREATE TRIGGER prompt_item_inserted AFTER INSERT ON prompt_item
        BEGIN UPDATE store_meta SET value = value + 1 WHERE key = 'write_serial'; END;
    CREATE TRIGGER prompt_item_updated AFTER UPDATE ON prompt_item
        BEGIN UPDATE store_meta SET value = value + 1 WHERE key = 'write_serial'; END;
    CREATE TRIGGER prompt_item_deleted AFTER DELETE ON prompt_item
        BEGIN UPDATE store_meta SET value = value + 1 WHERE key = 'write_serial'; END;
    CREATE TRIGGER tag_entity_inserted AFTER INSERT ON tag_entity
        BEGIN UPDATE store_meta SET value = value + 1 WHERE key = 'write_serial'; END;
    CREATE TRIGGER tag_entity_updated AFTER UPDATE ON tag_entity
        BEGIN UPDATE store_meta SET value = value + 1 WHERE key = 'write_serial'; END;
    CREATE TRIGGER tag_entity_deleted AFTER DELETE ON tag_entity
        BEGIN UPDATE store_meta SET value = value + 1 WHERE key = 'write_serial'; END;
    CREATE TRIGGER prompt_version_inserted AFTER INSERT ON prompt_version
        BEGIN UPDATE store_meta SET value = value + 1 WHERE key = 'write_serial'; END;
    CREATE TRIGGER prompt_version_updated AFTER UPDATE ON prompt_version
        BEGIN UPDATE store_meta SET value = value + 1 WHERE key = 'write_serial'; END;
    CREATE TRIGGER prompt_version_deleted AFTER DELETE ON prompt_version
        BEGIN UPDATE store_meta SET value = value + 1 WHERE key = 'write_serial'; END;
    )SQL",
    // 3: whether a prompt's tag relation was ever set, so that an empty one
    // is told apart from one that was never there (tags only as lines).
    R"SQL(
    ALTER TABLE prompt_item ADD COLUMN tags_relation_set INTEGER NOT NULL DEFAULT 0;
    UPDATE prompt_item SET tags_relation_set = 1
        WHERE EXISTS (SELECT 1 FROM tag_entity WHERE tag_entity.prompt_id = prompt_item.id);
    )SQL",
    // 4: renames and deletes by name find their rows through an index; the
    // tag index also answers which name and translations pairs exist.
    R"SQL(
    CREATE INDEX IF NOT EXISTS prompt_item_by_category ON prompt_item(category);
    CREATE INDEX IF NOT EXISTS prompt_item_by_source ON prompt_item(source_app);
    CREATE INDEX IF NOT EXISTS tag_entity_by_name ON tag_entity(canonical, translations_data);
    )SQL",
    // 5: which prompts each write touched, in order, for whoever follows the
    // library without reading it whole; the reader deletes what it applied.
    R"SQL(
    CREATE TABLE IF NOT EXISTS prompt_change (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        prompt_id TEXT NOT NULL
    );
    CREATE TRIGGER IF NOT EXISTS prompt_item_change_inserted AFTER INSERT ON prompt_item
        BEGIN INSERT INTO prompt_change (prompt_id) VALUES (new.id); END;
    CREATE TRIGGER IF NOT EXISTS prompt_item_change_updated AFTER UPDATE ON prompt_item
        BEGIN
            INSERT INTO prompt_change (prompt_id) VALUES (old.id);
            INSERT INTO prompt_change (prompt_id) SELECT new.id WHERE new.id IS NOT old.id;
        END;
    CREATE TRIGGER IF NOT EXISTS prompt_item_change_deleted AFTER DELETE ON prompt_item
        BEGIN INSERT INTO prompt_change (prompt_id) VALUES (old.id); END;
    CREATE TRIGGER IF NOT EXISTS tag_entity_change_inserted AFTER INSERT ON tag_entity WHEN new.prompt_id IS NOT NULL
        BEGIN INSERT INTO prompt_change (prompt_id) VALUES (new.prompt_id); END;
    CREATE TRIGGER IF NOT EXISTS tag_entity_change_updated AFTER UPDATE ON tag_entity
        BEGIN
            INSERT INTO prompt_change (prompt_id) SELECT old.prompt_id WHERE old.prompt_id IS NOT NULL;
            INSERT INTO prompt_change (prompt_id) SELECT new.prompt_id
                WHERE new.prompt_id IS NOT NULL AND new.prompt_id IS NOT old.prompt_id;
        END;
    CREATE TRIGGER IF NOT EXISTS tag_entity_change_deleted AFTER DELETE ON tag_entity WHEN old.prompt_id IS NOT NULL
        BEGIN INSERT INTO prompt_change (prompt_id) VALUES (old.prompt_id); END;
    )SQL",
    // 6: the start of the list in each sort order is read from an index, not
    // from a scan of every prompt (which also contends with a whole read).
    R"SQL(
    CREATE INDEX IF NOT EXISTS prompt_item_by_created ON prompt_item(created_at);
    CREATE INDEX IF NOT EXISTS prompt_item_by_rating ON prompt_item(rating, created_at);
    CREATE INDEX IF NOT EXISTS prompt_item_by_clicks ON prompt_item(click_count, created_at);
    )SQL",
};

// PRAGMA takes no bound parameters; the number comes from our own table.
QByteArray setVersionSql(int version)
{
    return "PRAGMA user_version = " + QByteArray::number(version);
}

} // namespace

int StoreSchema::latestVersion()
{
    return int(kMigrations.size());
}

int StoreSchema::currentVersion(Database& db, QString* error)
{
    Statement st = db.prepare("PRAGMA user_version");
    if (st.step() != Statement::Step::Row) {
        if (error)
            *error = st.errorMessage();
        return -1;
    }
    return int(st.integer(0));
}

bool StoreSchema::isCompatible(Database& db, QString* error)
{
    const int current = currentVersion(db, error);
    if (current < 0)
        return false;
    if (current > latestVersion()) {
        if (error)
            *error = QStringLiteral("the store was written by a newer version of Kestrum (schema %1, this build knows %2)")
                         .arg(current)
                         .arg(latestVersion());
        return false;
    }
    return true;
}

bool StoreSchema::migrate(Database& db, QString* error)
{
    if (!isCompatible(db, error))
        return false;
    const int current = currentVersion(db, error);
    for (int version = current + 1; version <= latestVersion(); ++version) {
        QString stepError;
        const bool ok = db.transaction(
            [&] {
                return db.exec(kMigrations[size_t(version - 1)], &stepError)
                    && db.exec(setVersionSql(version).constData(), &stepError);
            },
            &stepError);
        if (!ok) {
            if (error)
                *error = QStringLiteral("schema migration %1 failed: %2").arg(version).arg(stepError);
            return false;
        }
    }
    return true;
}

} // namespace kestrum
