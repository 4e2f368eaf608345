#include "HeapTrim.h"

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kestrum {

namespace {

std::atomic<bool> g_held{false};
std::atomic<bool> g_owed{false};

} // namespace

void HeapTrim::trim()
{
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

} // namespace kestrum
