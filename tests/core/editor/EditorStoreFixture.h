/*
 * Sets up a temporary store for the editor tests, with helpers to fill it, make it fail and look
 * inside it. A test calls storePrompt, which writes the text file first and then the record, runs
 * the code it is checking, and reads the outcome back from both the store and the disk.
 * failPromptUpdates reaches the same database file through a second connection, so the store's own
 * connection then meets the planted failure.
 */
#pragma once

#include "core/editor/PromptEditorSave.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/PromptItem.h"
#include "support/TempStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace kestrum::test {

// A real store file and data folder in a temporary directory.
class EditorStoreFixture : public ::testing::Test, public TempStore {
protected:
    void SetUp() override { ASSERT_TRUE(openStore()); }

    static TagEntity makeTag(const QString& name)
    {
        return TagEntity(QUuid::createUuid(), name.trimmed().toLower(), {{"en", name.trimmed().toLower()}},
                         QDateTime::fromMSecsSinceEpoch(1700000000000), QString());
    }

    // A stored prompt whose text file holds exactly `bytes`.
    PromptItem storePrompt(PromptCaptureType type, const QByteArray& bytes, const QStringList& tags = {})
    {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("Title");
        p.category = QStringLiteral("code");
        p.sourceApp = QStringLiteral("Terminal");
        p.captureTypeRaw = rawValue(type);
        p.createdAt = QDateTime::fromMSecsSinceEpoch(1712345678000);
        for (const QString& t : tags)
            p.tagsRelation.append(makeTag(t));
        p.tagsStorage = tags.join(u'\n');
        // A null array means no text file and no path in the record, as for a bare screenshot; an
        // empty but non-null array still creates an empty file.
        if (!bytes.isNull()) {
            const QString path = files->textFilePath(p.id);
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            p.textFilePath = path;
        }
        if (type != PromptCaptureType::text)
            p.imageFilePath = files->imageFilePath(p.id);
        EXPECT_TRUE(context().insertPrompt(p)) << context().lastError().toStdString();
        return *context().fetchPrompt(p.id);
    }

    // Makes every later change of a prompt record fail inside the store, as a
    // full disk or a locked file would.
    void failPromptUpdates()
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath("store.sqlite")).constData(), &db), SQLITE_OK);
        char* message = nullptr;
        // The trigger belongs to the database schema, so it outlives this connection and stays
        // until a test drops it; a second call before that fails on the duplicate name.
        // RAISE(ABORT) undoes only the failing statement and keeps an open transaction open, so
        // rolling back is left to the store.
        const int rc = sqlite3_exec(db,
                                    "CREATE TRIGGER injected_failure BEFORE UPDATE ON prompt_item "
                                    "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;",
                                    nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    QByteArray fileBytes(const QUuid& id) const
    {
        // A missing file and an empty one both give empty bytes here, so a test that means "no
        // file" has to ask QFile::exists instead.
        QFile f(files->textFilePath(id));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QStringList canonicals(const PromptItem& p)
    {
        QStringList names;
        for (const TagEntity& t : p.tagsRelation)
            names.append(t.canonical);
        return names;
    }
};

} // namespace kestrum::test
