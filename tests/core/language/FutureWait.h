#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QString>
#include <gtest/gtest.h>
#include <optional>

namespace kestrum::test {

// Runs the event loop until `future` is finished or the time is up.
template <typename T>
bool waitFor(const QFuture<T>& future, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.isFinished();
}

// Runs the event loop until `condition` holds or the time is up.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// What an answer delivered, waiting for it (a wait that runs out fails the
// test); "<none>" when it finished without a result.
inline std::optional<QString> resultOf(const QFuture<std::optional<QString>>& answer)
{
    EXPECT_TRUE(waitFor(answer));
    return answer.isFinished() && answer.resultCount() > 0 ? answer.result() : std::optional<QString>("<none>");
}

// Runs the event loop for `ms` milliseconds.
inline void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace kestrum::test
