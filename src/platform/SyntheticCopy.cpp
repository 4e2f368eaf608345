/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "SyntheticCopy.h"

namespace kestrum {

SyntheticCopy::~SyntheticCopy() = default;

} // namespace kestrum
