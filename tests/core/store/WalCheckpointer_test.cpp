#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/WalCheckpointer.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

qint64 dataVersion(Database& db)
{
    Statement st = db.prepare("PRAGMA data_version");
    return st.step() == Statement::Step::Row ? st.integer(0) : -1;
}

} // namespace

TEST(WalCheckpointer, CopiesALongLogIntoTheStoreOffTheWritingThread)
{
    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath(QStringLiteral("store.sqlite"));
    std::unique_ptr<AppModelContainer> store = AppModelContainer::open(path, &error);
    ASSERT_TRUE(store) << error.toStdString();
    ModelContext& context = store->mainContext();
    const qint64 versionBefore = dataVersion(context.database());
    const qint64 sizeBefore = QFileInfo(path).size();

    // Short logs are left alone, as SQLite's own checkpoint leaves them.
    ASSERT_TRUE(context.setMetaValue(QStringLiteral("small"), QStringLiteral("x")));
    EXPECT_EQ(store->checkpointer().checkpoints(), 0);

    // One commit of more pages than the limit (4 KiB pages).
    PromptItem big;
    big.id = QUuid::createUuid();
    big.createdAt = QDateTime::currentDateTimeUtc();
    big.annotationData = QByteArray(WalCheckpointer::kPages * 4096 + 4096, 'a');
    ASSERT_TRUE(context.insertPrompt(big)) << context.lastError().toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return store->checkpointer().checkpoints() > 0; }, 60000));
    EXPECT_GT(QFileInfo(path).size(), sizeBefore + WalCheckpointer::kPages * 4096) << "the pages reached the store";
    // A checkpoint changes no data: readers that follow other connections'
    // writes (PRAGMA data_version) see nothing to read again.
    EXPECT_EQ(dataVersion(context.database()), versionBefore);
    const std::optional<PromptItem> read = context.fetchPrompt(big.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->annotationData, big.annotationData);
}

TEST(WalCheckpointer, TakesTheCheckpointsOfAWorkersConnectionOffItsCommit)
{
    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath(QStringLiteral("store.sqlite"));
    std::unique_ptr<AppModelContainer> store = AppModelContainer::open(path, &error);
    ASSERT_TRUE(store) << error.toStdString();
    std::unique_ptr<Database> worker = AppModelContainer::openConnection(path, &error);
    ASSERT_TRUE(worker) << error.toStdString();
    ModelContext workerContext(*worker);

    PromptItem big;
    big.id = QUuid::createUuid();
    big.createdAt = QDateTime::currentDateTimeUtc();
    big.annotationData = QByteArray(WalCheckpointer::kPages * 4096 + 4096, 'w');
    ASSERT_TRUE(workerContext.insertPrompt(big)) << workerContext.lastError().toStdString();

    // Copied by the store's checkpointer, not inside the worker's commit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->checkpointer().checkpoints() > 0; }, 60000));
    const std::optional<PromptItem> read = store->mainContext().fetchPrompt(big.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->annotationData, big.annotationData);

    // With the store closed, a connection left open checkpoints inside its
    // commit, as SQLite does by itself.
    store.reset();
    const qint64 sizeBefore = QFileInfo(path).size();
    PromptItem second = big;
    second.id = QUuid::createUuid();
    ASSERT_TRUE(workerContext.insertPrompt(second)) << workerContext.lastError().toStdString();
    EXPECT_GT(QFileInfo(path).size(), sizeBefore + WalCheckpointer::kPages * 4096) << "the pages reached the store";
    EXPECT_TRUE(workerContext.fetchPrompt(second.id));
}
