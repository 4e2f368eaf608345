#pragma once

#include "core/async/BackgroundPool.h"

#include <QList>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace kestrum {

// The items for which keep(item) holds, in their order. A long list is cut
// into parts of `part` items tested on the background pool's threads; the
// calling thread tests parts too and never waits for a free thread, so a
// busy pool (or a caller on it) makes it slower, never stuck. Nothing once
// `cancel` is set. `keep` runs on several threads at once: it may only read.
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
        return whole.cancelled ? std::nullopt : std::optional<QList<T>>(std::move(whole.kept));
    }
    // Parts are taken in turn by whoever is free. A helper that starts late
    // finds none left and touches only this shared state.
    struct Turns {
        std::atomic<size_t> next{0};
        QSemaphore done;
    };
    const auto turns = std::make_shared<Turns>();
    const size_t count = parts.size();
    const auto takeParts = [turns, count, parts = parts.data(), &test] {
        for (size_t p = turns->next++; p < count; p = turns->next++) {
            test(parts[p]);
            turns->done.release();
        }
    };
    QThreadPool* pool = backgroundPool();
    for (size_t h = 1; h < count && pool->tryStart(takeParts); ++h) { }
    takeParts();
    turns->done.acquire(int(count));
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
