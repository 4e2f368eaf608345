#pragma once

#include "core/shell/CapturePipeline.h"

namespace kestrum {

// The screen-capture command's region comes from the freeze-frame overlay.
class OverlayRegionCapture : public RegionCapture {
public:
    void startCapture(Completion completion) override;
};

} // namespace kestrum
