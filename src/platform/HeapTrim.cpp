#include "HeapTrim.h"

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kestrum {

namespace {

std::atomic<bool> g_held{false};
std::atomic<bool> g_owed{false};
std::atomic<HeapTrim::Trim> g_delegate{nullptr};

} // namespace

void HeapTrim::trim()
{
    if (const Trim delegate = g_delegate.load()) {
        delegate();
        return;
    }
    if (g_held.load()) {
        g_owed.store(true);
        // Released meanwhile: its owed trim may have been looked for already.
        if (g_held.load() || !g_owed.exchange(false))
            return;
    }
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

bool HeapTrim::setHeld(bool held)
{
    g_held.store(held);
    return !held && g_owed.exchange(false);
}

bool HeapTrim::held()
{
    return g_held.load();
}

void HeapTrim::delegateTo(Trim trim)
{
    // Never to itself: the same copy would call itself for ever.
    g_delegate.store(trim == &HeapTrim::trim ? nullptr : trim);
}

} // namespace kestrum
