/*
 * Holds the out-of-line destructor, so backends can be deleted through the interface.
 */
#include "FrontmostApplicationProvider.h"

namespace kestrum {

FrontmostApplicationProvider::~FrontmostApplicationProvider() = default;

} // namespace kestrum
