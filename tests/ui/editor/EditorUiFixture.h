/*
 * Gives widget tests a temporary store with real files, plus a set of services whose questions to
 * the user are answered from plain members. A test writes prompts with store(), passes services()
 * to a widget, acts on it, and then reads back records, file bytes, counters and warnings. The
 * services hold pointers into the fixture and callbacks that capture it, so a widget must not
 * outlive the test that made it. Teardown waits for background work while the store and fakes
 * still exist.
 */
#pragma once

#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/PromptItem.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakeTranslator.h"
#include "support/BackgroundWork.h"
#include "support/TempStore.h"
#include "ui/editor/QuickLookServices.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace kestrum::test {

// A real store, data folder and defaults file for the editor's widgets.
class EditorUiFixture : public ::testing::Test, public TempStore {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so tests can use the store
        // without checking it again.
        ASSERT_TRUE(openStore());
        recognizer.setFallback(QStringLiteral("en"));
    }

    // Widgets local to the test body are gone by now, but work they started may still be running.
    // It gets up to ten seconds to end before the members it may use are destroyed.
    void TearDown() override { test::waitForBackgroundWork(10000); }

    QuickLookServices services()
    {
        QuickLookServices s;
        s.store = container.get();
        s.files = files.get();
        s.defaults = defaults.get();
        s.save.generateTitle = [](const QString& text) { return text.left(10); };
        s.save.detectLanguage = [](const QString&) { return QStringLiteral("en"); };
        // A fixed answer, so a test that saves a new prompt can expect exactly the tag alpha.
        s.save.rankCandidates = [](const QString&, const QString&) { return QStringList{"alpha"}; };
        s.save.createTagEntity = [](const QString& name) {
            return TagEntity(QUuid::createUuid(), name.trimmed().toLower(), {}, QDateTime::currentDateTimeUtc(), {});
        };
        s.translator = &translator;
        s.recognizer = &recognizer;
        s.categorize = [](const QString&) -> std::optional<QString> { return std::nullopt; };
        // The answer is read when the question is asked, not when the services are built, so a
        // test can change it while a view is open. The counter proves that the question was put.
        s.confirmDelete = [this](QWidget*, AppLanguage) {
            ++confirmations;
            return confirmAnswer;
        };
        // The path starts out empty, which stands for a cancelled dialog until a test sets one.
        s.choosePhotoPath = [this](QWidget*, const QString& suggested, AppLanguage) {
            suggestedName = suggested;
            return chosenPhotoPath;
        };
        s.warn = [this](QWidget*, const QString& message) { warnings.append(message); };
        return s;
    }

    // Null text, as from QByteArray(), writes no file and leaves the path unset, while empty but
    // non-null text would write an empty file. Every type but plain text also gets a picture. The
    // result is the record as read back from the store.
    PromptItem store(PromptCaptureType type, const QByteArray& text, const QStringList& tags = {},
                     const QColor& picture = Qt::red)
    {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("Review the build, please!");
        p.category = QStringLiteral("code");
        p.sourceApp = QStringLiteral("Terminal");
        p.captureTypeRaw = rawValue(type);
        p.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::UTC);
        p.clickCount = 3;
        p.rating = 3;
        for (const QString& t : tags)
            p.tagsRelation.append(TagEntity(QUuid::createUuid(), t, {}, p.createdAt, {}));
        // Tags are kept twice, as entities and as one string joined by newlines, so both are
        // filled from the same list.
        p.tagsStorage = tags.join(u'\n');
        if (!text.isNull()) {
            // The file closes at the end of this block, so its bytes are written out before the
            // record that points to it is inserted.
            QFile f(files->textFilePath(p.id));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
            p.textFilePath = files->textFilePath(p.id);
        }
        if (type != PromptCaptureType::text) {
            QImage image(640, 400, QImage::Format_RGB32);
            image.fill(picture);
            EXPECT_TRUE(image.save(files->imageFilePath(p.id), "JPEG", 90));
            p.imageFilePath = files->imageFilePath(p.id);
        }
        EXPECT_TRUE(container->mainContext().insertPrompt(p)) << container->mainContext().lastError().toStdString();
        return *container->mainContext().fetchPrompt(p.id);
    }

    // Works through a second connection to the same database file. Tests use it to add triggers,
    // which belong to the schema and so also stop writes made through the store's own connection.
    void execSql(const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath("store.sqlite")).constData(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    // An unreadable file and an empty one both give empty bytes; a test for absence needs
    // QFile::exists().
    QByteArray fileBytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    FakeTranslator translator;
    FakeLanguageRecognizer recognizer;
    bool confirmAnswer = true;
    int confirmations = 0;
    QString chosenPhotoPath;
    QString suggestedName;
    QStringList warnings;
};

} // namespace kestrum::test
