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

} // namespace kestrum::test
