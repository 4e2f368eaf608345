/*
 * Anchors the interface's vtable here through its one non-pure virtual member.
 */
#include "CompoundWords.h"

namespace kestrum {
CompoundWords::~CompoundWords() = default;
} // namespace kestrum
