/*
 * Checks that PromptActionService::deletePrompts takes a prompt's record and its files away
 * together, and leaves both in place when the database refuses the delete. Each prompt is stored
 * with a real text file and a real image file, so the tests can look at the disk as well as at the
 * store. A refusal is provoked from outside, by a trigger added through a separate SQLite
 * connection.
 */
#include "StoreFixture.h"

#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/PromptActionService.h"

#include <QFile>
#include <sqlite3.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

class PromptDeletion : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        files = std::make_unique<FileStorageManager>(dir.filePath("Kestrum/Data"));
    }

    PromptItem stored(const QString& text)
    {
        PromptItem item = fullPrompt();
        item.id = QUuid::createUuid();
        item.textFilePath = files->saveText(text, item.id);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        item.imageFilePath = files->saveImage(image, item.id);
        // The versions from fullPrompt name files under /data that this fixture never writes, so
        // they are dropped and the prompt refers only to files that exist.
        item.versions.clear();
        EXPECT_TRUE(context().insertPrompt(item));
        return item;
    }

    std::unique_ptr<FileStorageManager> files;
};

TEST_F(PromptDeletion, RemovesRecordsThenFiles)
{
    const PromptItem gone = stored("first");
    const PromptItem kept = stored("second");

    QString error;
    ASSERT_TRUE(PromptActionService::deletePrompts(context(), *files, {gone.id}, &error)) << error.toStdString();

    EXPECT_FALSE(context().fetchPrompt(gone.id).has_value());
    EXPECT_FALSE(QFile::exists(*gone.textFilePath));
    EXPECT_FALSE(QFile::exists(*gone.imageFilePath));
    EXPECT_TRUE(context().fetchPrompt(kept.id).has_value());
    EXPECT_TRUE(QFile::exists(*kept.textFilePath));
    EXPECT_TRUE(QFile::exists(*kept.imageFilePath));
}

TEST_F(PromptDeletion, AFailedCommitKeepsRecordAndFiles)
{
    const PromptItem item = stored("text that must survive");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(storePath()).constData(), &db), SQLITE_OK);
    // A trigger belongs to the database file, not to the connection that made it, so the
    // container's own delete runs into it and aborts. Had files been removed before the records,
    // the text and image checks below would fail.
    ASSERT_EQ(sqlite3_exec(db,
                  "CREATE TRIGGER refuse BEFORE DELETE ON prompt_item BEGIN SELECT RAISE(ABORT, 'refused'); END",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    QString error;
    EXPECT_FALSE(PromptActionService::deletePrompts(context(), *files, {item.id}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(context().fetchPrompt(item.id).has_value());
    EXPECT_EQ(files->loadText(*item.textFilePath), QStringLiteral("text that must survive"));
    EXPECT_TRUE(QFile::exists(*item.imageFilePath));
}

} // namespace
