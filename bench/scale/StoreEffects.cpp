/*
 * Checks the finished store against what the steps should have left in it. check() opens the
 * database read only, counts rows for each step through count(), and hands one verdict per step to
 * `note`. If the store cannot be opened, a single failed row replaces them all. The expected
 * values come from ScaleLibrary and from the caller's totals, so they have to agree with the steps
 * that ran.
 */
#include "StoreEffects.h"

#include "ScaleLibrary.h"

#include <sqlite3.h>

namespace kestrum::bench {
namespace {

// One number from the store; -1 when the query fails.
qint64 count(sqlite3* db, const char* sql, const QString& value = QString())
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    const QByteArray bytes = value.toUtf8();
    // A null value means the query has no placeholder; an empty but non-null string would still be
    // bound.
    if (!value.isNull())
        sqlite3_bind_text(statement, 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    // A failed step gives -1 too. No check below accepts -1 as a good count, so a broken query
    // shows as FAILED with -1 in its text.
    const qint64 n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return n;
}

} // namespace

void StoreEffects::check(const QString& storePath, int generated, int prompts, const Note& note)
{
    sqlite3* db = nullptr;
    const QByteArray path = storePath.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed as
        // well.
        sqlite3_close(db);
        note(QStringLiteral("store after the steps"), QStringLiteral("FAILED (cannot open)"));
        return;
    }
    // `seen` reaches the table only on failure, as in "FAILED (1 left, 0 renamed)" for a rename
    // that did nothing.
    const auto result = [&](const QString& step, bool ok, const QString& seen) {
        note(step + QStringLiteral(": effect in the store"),
             ok ? QStringLiteral("ok") : QStringLiteral("FAILED (%1)").arg(seen));
    };
    const qint64 solo = count(db, "SELECT count(*) FROM prompt_item WHERE category = ?", ScaleLibrary::soloCategory());
    const qint64 renamed =
        count(db, "SELECT count(*) FROM prompt_item WHERE category = ?", ScaleLibrary::categoryRenamedTo());
    // Exactly one prompt must carry the new name: 0 left and 0 renamed would mean the prompt lost
    // its category or vanished.
    result(QStringLiteral("sidebar: category rename"), solo == 0 && renamed == 1,
           QStringLiteral("%1 left, %2 renamed").arg(solo).arg(renamed));

    const qint64 favourites = count(db, "SELECT count(*) FROM prompt_item WHERE is_favorite = 1");
    // The deleted source took its favourites with it.
    const qint64 expectedFavourites = ScaleLibrary::favouritesOutsideBulk(generated) + 1;
    result(QStringLiteral("favourite toggled with the statistics open"), favourites == expectedFavourites,
           QStringLiteral("%1 favourites, %2 expected").arg(favourites).arg(expectedFavourites));

    // Only the stored side is lowered in SQL, so the names from ScaleLibrary must already be lower
    // case to match. A tag lives in two places, its own record and the text stored with each
    // prompt, and the rename must reach both.
    const QString tag = ScaleLibrary::tagToRename();
    const qint64 oldTags = count(db, "SELECT count(*) FROM tag_entity WHERE lower(canonical) = ?", tag);
    const qint64 oldStored = count(db, "SELECT count(*) FROM prompt_item WHERE instr(lower(tags_storage), ?) > 0", tag);
    const qint64 newTags =
        count(db, "SELECT count(*) FROM tag_entity WHERE lower(canonical) = ?", ScaleLibrary::tagRenamedTo());
    result(QStringLiteral("tags window: tag rename"), oldTags == 0 && oldStored == 0 && newTags > 0,
           QStringLiteral("%1 tag records and %2 prompts with the old name, %3 with the new")
               .arg(oldTags)
               .arg(oldStored)
               .arg(newTags));

    const qint64 bulk = count(db, "SELECT count(*) FROM prompt_item WHERE source_app = ?", ScaleLibrary::bulkSource());
    const qint64 total = count(db, "SELECT count(*) FROM prompt_item");
    // The total catches a delete that took too much: with 10,000 generated, 100 captured and 1,000
    // deleted, 9,100 must remain.
    result(QStringLiteral("sidebar: delete a source of 1,000 prompts"), bulk == 0 && total == prompts,
           QStringLiteral("%1 of the source left, %2 prompts, %3 expected").arg(bulk).arg(total).arg(prompts));
    sqlite3_close(db);
}

} // namespace kestrum::bench
