#pragma once

#include <cstdint>

namespace kestrum {

// Fresh memory costs at its first touch: a page fault, and where the
// hypervisor fills its own tables, a second trap at the first access through
// the address, tens of microseconds a page. touchPages() maps the pages of
// [begin, end) as a write would, without writing, and reads one byte of each
// (within the range), a slice at a time from the low end, so that the
// thread that uses the memory next meets neither. Nothing is written: the
// memory may be in use by another thread already. For a worker thread.
void touchPages(std::uintptr_t begin, std::uintptr_t end);

} // namespace kestrum
