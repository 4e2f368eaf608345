#pragma once

#include "core/store/Database.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

// Makes every later commit that inserted or deleted (`event`) a prompt fail at
// commit time, after every statement succeeded: each such row brings a row whose
// deferred foreign key never holds.
inline void failPromptCommitsAfter(const QString& storePath, const char* event)
{
    QString error;
    std::unique_ptr<Database> db = Database::open(storePath, false, &error);
    ASSERT_TRUE(db) << error.toStdString();
    const QByteArray trigger = QByteArray("CREATE TRIGGER injected_commit_failure AFTER ") + event
                               + " ON prompt_item BEGIN INSERT INTO injected_child VALUES (1); END";
    for (const char* sql :
         {"CREATE TABLE injected_parent(id INTEGER PRIMARY KEY)",
          "CREATE TABLE injected_child(parent INTEGER REFERENCES injected_parent(id) DEFERRABLE INITIALLY DEFERRED)",
          trigger.constData()})
        ASSERT_TRUE(db->exec(sql, &error)) << error.toStdString();
}

} // namespace kestrum::test
