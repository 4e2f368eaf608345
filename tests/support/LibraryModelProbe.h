#pragma once

#include "core/librarywindow/LibraryWindowModel.h"

#include <QList>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace kestrum::test {

// The prompts the window's model shows, in the order shown.
inline QList<QUuid> shownOrder(const LibraryWindowModel& model)
{
    QList<QUuid> ids;
    for (qsizetype i : model.displayed())
        ids.append(model.records()[i].id);
    return ids;
}

inline QSet<QUuid> shownIds(const LibraryWindowModel& model)
{
    const QList<QUuid> order = shownOrder(model);
    return {order.cbegin(), order.cend()};
}

// Until the model's reads, builds and searches are done.
inline void waitIdle(LibraryWindowModel& model, int msecs = 20000)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isBusy(); }, msecs));
}

// That `model` shows what `whole`, a model that read the whole store, shows:
// the same rows at the same positions, list, counts, lists and row keys.
inline void expectSameAsWhole(const LibraryWindowModel& model, const LibraryWindowModel& whole)
{
    ASSERT_EQ(model.records().size(), whole.records().size());
    EXPECT_TRUE(model.records() == whole.records());
    for (qsizetype i = 0; i < whole.records().size(); ++i)
        EXPECT_EQ(model.positionOf(whole.records()[i].id), i);
    EXPECT_EQ(shownOrder(model), shownOrder(whole));
    EXPECT_EQ(model.allCount(), whole.allCount());
    EXPECT_EQ(model.favoritesCount(), whole.favoritesCount());
    EXPECT_EQ(model.archiveCount(), whole.archiveCount());
    EXPECT_EQ(model.captureTypeCounts(), whole.captureTypeCounts());
    EXPECT_TRUE(model.tagStats() == whole.tagStats());
    EXPECT_TRUE(model.categories() == whole.categories());
    EXPECT_TRUE(model.sources() == whole.sources());
    // The capture types and ids by position, kept through changes in place.
    EXPECT_EQ(model.rowKeys().ids(), whole.rowKeys().ids());
    EXPECT_EQ(model.rowKeys().types(), whole.rowKeys().types());
}

} // namespace kestrum::test
