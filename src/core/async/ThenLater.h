#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kestrum {

namespace detail {

template <typename T, typename Function>
struct ThenLaterResult {
    using type = std::invoke_result_t<Function&, T>;
};

template <typename Function>
struct ThenLaterResult<void, Function> {
    using type = std::invoke_result_t<Function&>;
};

} // namespace detail

// Runs `function` with the future's result on the context's thread, on a later
// turn of its event loop. Unlike QFuture::then(context, ...), it never runs
// inside this call when the future has already finished, so a caller always
// returns before the answer comes, whoever wins the race with the pool.
//
// Nothing runs when the context is destroyed first or the future is cancelled;
// the returned future then ends cancelled. Call on the context's thread.
template <typename T, typename Function>
auto thenLater(const QFuture<T>& future, QObject* context, Function function)
    -> QFuture<typename detail::ThenLaterResult<T, Function>::type>
{
    using Result = typename detail::ThenLaterResult<T, Function>::type;
    // The watcher belongs to the context: its finished signal is always a
    // posted event, and it is dropped with the context.
    auto* watcher = new QFutureWatcher<T>(context);
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> answer = promise->future();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, promise, function = std::move(function)]() mutable {
                         watcher->deleteLater();
                         const QFuture<T> done = watcher->future();
                         bool ready = !done.isCanceled();
                         if constexpr (!std::is_void_v<T>)
                             ready = ready && done.resultCount() > 0;
                         if (!ready) {
                             promise->future().cancel();
                             promise->finish();
                             return;
                         }
                         if constexpr (std::is_void_v<T> && std::is_void_v<Result>) {
                             std::invoke(function);
                         } else if constexpr (std::is_void_v<T>) {
                             promise->addResult(std::invoke(function));
                         } else if constexpr (std::is_void_v<Result>) {
                             std::invoke(function, done.result());
                         } else {
                             promise->addResult(std::invoke(function, done.result()));
                         }
                         promise->finish();
                     });
    watcher->setFuture(future);
    return answer;
}

} // namespace kestrum
