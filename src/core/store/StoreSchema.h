#pragma once

#include <QString>

namespace kestrum {

class Database;

// The store's tables, brought up to date by numbered migrations. The number of
// the last applied migration is kept in SQLite's user_version; each migration
// runs in its own transaction together with that number, so a failure leaves
// the store at the previous version.
//
// Tables (UUIDs as upper-case hyphenated text, dates as ms since the epoch):
//   prompt_item     one row per PromptItem; the defaults of its attributes
//   tag_entity      one row per TagEntity; prompt_id ON DELETE SET NULL, and
//                   `position` keeps the order of a prompt's tags
//   prompt_version  one row per PromptVersion; prompt_id ON DELETE CASCADE
// Indexes: tags by prompt and by name, versions by prompt, prompts by
// category and by source.
class StoreSchema {
public:
    // Number of the newest migration this build knows.
    static int latestVersion();
    // Reads the store's version without writing: false (with the reason) for
    // a store written by a newer build, whose tables may mean other things.
    static bool isCompatible(Database& db, QString* error);
    // Applies the missing migrations; refuses what isCompatible() refuses.
    static bool migrate(Database& db, QString* error);
    static int currentVersion(Database& db, QString* error = nullptr);
};

} // namespace kestrum
