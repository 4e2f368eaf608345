/*
 * Provides the destructor that derived detectors run last when destroyed.
 */
#include "PersonDetector.h"

namespace kestrum {

PersonDetector::~PersonDetector() = default;

} // namespace kestrum
