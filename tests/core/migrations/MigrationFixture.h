/*
 * Gives migration tests a store on disk in a temporary folder, with fake language tools behind the
 * tag engine. SetUp opens the container first, then sets up the fakes and builds the engine on
 * them, and builds the service last from the engine and the file manager. Tests write and read
 * records through the container's main context, so their checks see what the store holds.
 */
#pragma once

#include "core/migrations/DataMigrationService.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/tags/SmartTagEngine.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakePosTagger.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

// A fresh store and data folder, and a tag engine whose tagger calls every
// word a noun, so candidates are predictable.
class MigrationFixture : public ::testing::Test {
protected:
    // A failed open ends SetUp at the assertion, and GoogleTest then skips the test body, so tests
    // can use the container without checking it for null.
    void SetUp() override
    {
        QString error;
        container = AppModelContainer::open(dir.filePath(QStringLiteral("Kestrum/store.sqlite")), &error);
        ASSERT_TRUE(container) << error.toStdString();
        files = std::make_unique<FileStorageManager>(dir.filePath(QStringLiteral("Kestrum/Data")));
        recognizer->setFallback(QString("en"));
        for (const char* l : {"ru", "en", "de", "fr", "es", "it"})
            tagger->addLanguage(l);
        tagger->setUnknownClass(LexicalClass::Noun);
        engine = std::make_unique<SmartTagEngine>(SmartTagEngine::Backends{recognizer, tagger, nullptr});
        service = std::make_unique<DataMigrationService>(*engine, *files);
    }

    ModelContext& context() { return container->mainContext(); }

    PromptItem prompt(const QString& category = QStringLiteral("general"))
    {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("title");
        p.category = category;
        p.createdAt = QDateTime::currentDateTimeUtc();
        p.clickCount = 1;
        return p;
    }

    TagEntity tag(const QString& canonical, const TagEntity::Translations& translations = {})
    {
        return TagEntity(QUuid::createUuid(), canonical, translations, QDateTime::currentDateTimeUtc(), QString());
    }

    // A missing prompt is recorded as a failure and an empty item is returned, so the test goes on
    // to its other checks instead of reading an empty optional.
    PromptItem stored(const QUuid& id)
    {
        const std::optional<PromptItem> p = context().fetchPrompt(id);
        EXPECT_TRUE(p.has_value());
        return p.value_or(PromptItem());
    }

    static QStringList canonicals(const PromptItem& p)
    {
        QStringList names;
        for (const TagEntity& t : p.tagsRelation)
            names << t.canonical;
        return names;
    }

    // Members are destroyed in reverse order: the service goes before the engine and file manager
    // it was built from, and the folder is removed last, after the container has closed.
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;
    std::unique_ptr<FileStorageManager> files;
    std::shared_ptr<FakeLanguageRecognizer> recognizer = std::make_shared<FakeLanguageRecognizer>();
    std::shared_ptr<FakePosTagger> tagger = std::make_shared<FakePosTagger>();
    std::unique_ptr<SmartTagEngine> engine;
    std::unique_ptr<DataMigrationService> service;
};

} // namespace kestrum::test
