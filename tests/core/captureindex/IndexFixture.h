/*
 * Sets up a temporary library for a test and compares the index's answers with those computed from
 * all prompts. A test makes prompts, which writes their text files, inserts them through the
 * context itself, and then calls expectEquivalent. That waits for the asynchronous index by
 * running the event loop, then computes the same tag data and duplicates from the fetched prompts.
 * The store, the files and the clock are shared by all these steps.
 */
#pragma once
// A real store and data folder with a CaptureLibraryIndex over them, the
// writes the library sees, and the full computations to compare with.

#include "core/capture/DuplicateTextFinder.h"
#include "core/captureindex/CaptureLibraryIndex.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/tags/TagLibraryContext.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

struct IndexFixture {
    ScopedXdgDirs xdg;
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;
    // Has to be declared after dir, because its initializer takes the path from it.
    FileStorageManager files{dir.filePath(QStringLiteral("Data"))};
    std::unique_ptr<CaptureLibraryIndex> index;
    qint64 clock = 1'700'000'000'000;

    IndexFixture()
    {
        // The setting is shared beyond this fixture, so a language left by an earlier test would
        // otherwise carry over into this one.
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
        QString error;
        container = AppModelContainer::open(dir.filePath(QStringLiteral("Kestrum/store.sqlite")), &error);
        EXPECT_TRUE(container) << error.toStdString();
        index = std::make_unique<CaptureLibraryIndex>(context(), files);
    }
    ~IndexFixture()
    {
        // The index goes first: it works on the context and files, and a language change can make
        // a live index read the library again.
        index.reset();
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
    }

    ModelContext& context() { return container->mainContext(); }
    QList<PromptItem> prompts() { return context().fetchAllPrompts().value_or(QList<PromptItem>()); }

    static QList<TagEntity> tagRecords(const QStringList& names)
    {
        QList<TagEntity> records;
        // For "design" the canonical name is "design", the English text "design" and the German
        // one "DESIGNe", so the two languages can be told apart in a result.
        for (const QString& name : names)
            records.append(TagEntity(QUuid::createUuid(), name.trimmed().toLower(),
                                     {{QStringLiteral("en"), name}, {QStringLiteral("de"), name.toUpper() + "e"}},
                                     QDateTime::currentDateTimeUtc(), {}));
        return records;
    }

    // A prompt as a capture stores it; `sameTime` gives it the time of the
    // previous one (ties in the duplicate test).
    PromptItem makePrompt(const QString& text, PromptCaptureType type, const QString& category,
                          const QStringList& tags, bool sameTime = false)
    {
        // The clock moves before it is used, so the first prompt is dated 1'700'000'001'000 and
        // each later one a second after, unless it asks for a tie.
        if (!sameTime)
            clock += 1000;
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("t");
        p.category = category;
        p.captureTypeRaw = rawValue(type);
        p.tagsStorage = tags.join(QLatin1Char('\n'));
        p.tagsRelation = tagRecords(tags);
        p.createdAt = QDateTime::fromMSecsSinceEpoch(clock, Qt::UTC);
        // A screenshot keeps an empty textFilePath. For other types the file is on disk before the
        // caller inserts the prompt.
        if (type != PromptCaptureType::screenshot)
            p.textFilePath = files.saveText(text, p.id);
        return p;
    }

    // Writes made by another connection to the same file.
    std::unique_ptr<Database> otherConnection()
    {
        QString error;
        std::unique_ptr<Database> db = Database::open(container->path(), false, &error);
        EXPECT_TRUE(db) << error.toStdString();
        // SQLite keeps this setting per connection, so it must be turned on here for foreign keys
        // to be enforced on these writes too.
        if (db)
            db->exec("PRAGMA foreign_keys = ON");
        return db;
    }

    TagLibraryContext indexedContext()
    {
        QFuture<TagLibraryContext> future = index->libraryContext();
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
        // A cancelled future finishes without a result, and asking it for one would be an error.
        return future.resultCount() > 0 ? future.result() : TagLibraryContext();
    }
    std::optional<QUuid> indexedDuplicate(const QString& text)
    {
        bool done = false;
        std::optional<QUuid> found;
        // The lookup runs inside the callback, not straight after the call, because the index may
        // still have to catch up with earlier writes.
        index->whenCurrent([&] {
            found = index->findDuplicate(text);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        return found;
    }
    std::optional<QUuid> scannedDuplicate(const QString& text)
    {
        // A new finder for each call carries no state from one probe to the next.
        DuplicateTextFinder finder(files);
        const std::optional<PromptItem> found = finder.find(prompts(), text);
        return found ? std::optional<QUuid>(found->id) : std::nullopt;
    }

    // The index answers as the full computations do, for these texts.
    void expectEquivalent(const QStringList& probes)
    {
        // The index first: it also drops cached texts of files edited outside.
        const TagLibraryContext indexed = indexedContext();
        // Holds one answer per probe in the order of probes, as the last loop pairs them by
        // position.
        QList<std::optional<QUuid>> found;
        for (const QString& probe : probes)
            found.append(indexedDuplicate(probe));
        const TagLibraryContext full = TagLibraryContext::fromPrompts(prompts());
        EXPECT_EQ(indexed.promptCount(), full.promptCount());
        EXPECT_EQ(indexed.tagUsages(), full.tagUsages());
        EXPECT_EQ(indexed.tagCategories(), full.tagCategories());
        for (qsizetype i = 0; i < probes.size(); ++i)
            EXPECT_EQ(found[i], scannedDuplicate(probes[i])) << "probe " << probes[i].toStdString();
    }
};

// Writes straight to disk, past FileStorageManager, as another program would. The bytes land
// unchanged, line endings included. A failed open ends only this helper, so a caller that must
// stop has to check for fatal failures.
inline void writeOutside(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace kestrum::test
