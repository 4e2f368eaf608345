#pragma once

#include <QList>

namespace kestrum {

// Walks positions 0 .. size - 1 in order past those in `removed` (ascending),
// calling keep(old, now) for each position kept, with where it stands once
// the removed ones are gone. Returns how many are kept.
template<typename Keep> qsizetype forEachKeptPosition(qsizetype size, const QList<qsizetype>& removed, Keep&& keep)
{
    qsizetype kept = 0;
    auto next = removed.cbegin();
    for (qsizetype old = 0; old < size; ++old) {
        while (next != removed.cend() && *next < old)
            ++next;
        if (next != removed.cend() && *next == old)
            continue;
        keep(old, kept++);
    }
    return kept;
}

} // namespace kestrum
