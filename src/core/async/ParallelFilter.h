#pragma once

#include "core/async/BackgroundPool.h"

#include <QCoreApplication>
#include <QList>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace kestrum {

// Runs run(0) … run(count - 1), each once, on the background pool's threads
// and the calling thread: parts are taken in turn by whoever is free, and the
// calling thread takes parts too and never waits for a free thread, so a busy
// pool (or a caller on it) makes it slower, never stuck. Returns when every
// part has run. `run` runs on several threads at once.
template <typename Run>
void runPartsInParallel(size_t count, const Run& run)
{
    if (count <= 1) {
        if (count == 1)
            run(size_t(0));
        return;
    }
    // A helper that starts late finds no part left and touches only this
    // shared state.
    struct Turns {
        std::atomic<size_t> next{0};
        QSemaphore done;
    };
    const auto turns = std::make_shared<Turns>();
    const auto takeParts = [turns, count, &run] {
        for (size_t p = turns->next++; p < count; p = turns->next++) {
            run(p);
            turns->done.release();
        }
    };
    // Work the user waits on (the window's thread, or a search on the
    // interactive pool) is not handed to threads of lower priority: a part
    // there would wait behind the background work, and the caller with it.
    const QThread* current = QThread::currentThread();
    const bool waitedOn = interactivePool()->contains(current)
                          || (QCoreApplication::instance() && QCoreApplication::instance()->thread() == current);
    QThreadPool* pool = waitedOn ? interactivePool() : backgroundPool();
    for (size_t h = 1; h < count && pool->tryStart(takeParts); ++h) { }
    takeParts();
    turns->done.acquire(int(count));
}

// The items for which keep(item) holds, in their order. A long list is cut
// into parts of `part` items tested as runPartsInParallel runs them. Nothing
// once `cancel` is set. `keep` runs on several threads at once: it may only read.
template <typename T, typename Keep>
std::optional<QList<T>> filterInParallel(const QList<T>& items, const Keep& keep,
                                         const std::atomic<bool>* cancel = nullptr, qsizetype part = 16384)
{
    struct Part {
        qsizetype begin = 0;
        qsizetype end = 0;
        QList<T> kept;
        bool cancelled = false;
    };
    const auto test = [&items, &keep, cancel](Part& p) {
        // Grown one item at a time, a list of most of the part is copied
        // over and over: room for all of it up front.
        p.kept.reserve(p.end - p.begin);
        for (qsizetype k = p.begin; k < p.end; ++k) {
            if (cancel && ((k - p.begin) & 1023) == 0 && cancel->load()) {
                p.cancelled = true;
                return;
            }
            if (keep(items[k]))
                p.kept.append(items[k]);
        }
    };
    part = std::max<qsizetype>(part, 1);
    std::vector<Part> parts;
    for (qsizetype begin = 0; begin < items.size(); begin += part)
        parts.push_back({begin, std::min(items.size(), begin + part), {}, false});
    if (parts.size() <= 1) {
        Part whole{0, items.size(), {}, false};
        test(whole);
        if (whole.cancelled || (cancel && cancel->load()))
            return std::nullopt;
        return std::optional<QList<T>>(std::move(whole.kept));
    }
    runPartsInParallel(parts.size(), [&](size_t p) { test(parts[p]); });
    // Set while the last checks of every part were behind it.
    if (cancel && cancel->load())
        return std::nullopt;
    qsizetype total = 0;
    for (const Part& p : parts) {
        if (p.cancelled)
            return std::nullopt;
        total += p.kept.size();
    }
    QList<T> kept;
    kept.reserve(total);
    for (const Part& p : parts)
        kept.append(p.kept);
    return kept;
}

} // namespace kestrum
