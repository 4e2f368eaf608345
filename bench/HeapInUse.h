#pragma once

#include <malloc.h>

// The heap in use right now (small blocks and mapped ones), in MiB: the
// difference around building something is what it holds.
inline double heapInUseMiB()
{
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}
