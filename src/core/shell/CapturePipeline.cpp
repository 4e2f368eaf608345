/*
 * Defines the defaulted virtual destructors of the two abstract capture interfaces.
 */
#include "core/shell/CapturePipeline.h"

namespace kestrum {

CapturePipeline::~CapturePipeline() = default;
RegionCapture::~RegionCapture() = default;

} // namespace kestrum
