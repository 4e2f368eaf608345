#pragma once

#include "core/librarywindow/LibraryRowsSource.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::test {

// Source, category, type and archive flag of a fixture prompt.
struct PromptSpec {
    QString source = QStringLiteral("Mail");
    QString category = QStringLiteral("code");
    QString type = QStringLiteral("text");
    bool archived = false;
};

// A real store file and private user defaults, with helpers that build a
// small library of prompts and tag records.
class TagLibraryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        container = AppModelContainer::open(dir.filePath(QStringLiteral("Kestrum/store.sqlite")), &error);
        ASSERT_TRUE(container) << error.toStdString();
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("Kestrum.conf")));
    }

    ModelContext& context() { return container->mainContext(); }

    // The library's shared rows, following the store's writes; read once
    // before they are handed out.
    LibraryRowsSource& libraryRows()
    {
        if (!rowsSource) {
            rowsSource = std::make_unique<LibraryRowsSource>(context(), container.get(), *defaults);
            rowsSource->request();
            EXPECT_TRUE(QTest::qWaitFor([&] { return rowsSource->hasRows(); }, 10000));
        }
        return *rowsSource;
    }

    // Waits until the shared rows show the store's last write.
    void settleRows()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !rowsSource || (rowsSource->hasRows() && !rowsSource->rows().isRefreshing()); }, 10000));
    }

    // A record named `canonical` with these translations (none: "{}").
    static TagEntity tag(const QString& canonical, const TagEntity::Translations& translations = {},
                         const QString& color = QString(), qint64 dayOffset = 0)
    {
        return TagEntity(QUuid::createUuid(), canonical, translations,
                         QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC).addDays(dayOffset), color);
    }

    // Stores a prompt carrying `tags` (relation and tagsStorage).
    PromptItem addPrompt(const QList<TagEntity>& tags, const PromptSpec& spec = PromptSpec())
    {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("p");
        p.sourceApp = spec.source;
        p.category = spec.category;
        p.captureTypeRaw = spec.type;
        p.isArchived = spec.archived;
        p.createdAt = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
        p.tagsRelation = tags;
        QStringList names;
        for (TagEntity& t : p.tagsRelation) {
            t.promptId = p.id;
            names.append(t.canonical);
        }
        p.tagsStorage = names.join(u'\n');
        EXPECT_TRUE(context().insertPrompt(p)) << context().lastError().toStdString();
        return p;
    }

    // A record that belongs to no prompt (its prompt was deleted).
    TagEntity addOrphan(const TagEntity& t)
    {
        const PromptItem p = addPrompt({t});
        EXPECT_TRUE(context().deletePrompts({p.id}));
        return t;
    }

    PromptItem stored(const QUuid& id)
    {
        const std::optional<PromptItem> p = context().fetchPrompt(id);
        EXPECT_TRUE(p);
        return p.value_or(PromptItem());
    }

    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<LibraryRowsSource> rowsSource;
};

} // namespace kestrum::test
