#pragma once

#include <memory>

namespace kestrum {

class VisionImageAnalysisService;
class VisionModule;

// Image analysis as the application runs it: text recognition and the
// person count from the vision module (loaded on first use), no image
// classifier. The recognition tool takes it from here too.
std::shared_ptr<const VisionImageAnalysisService> applicationVisionService(const VisionModule& module);

} // namespace kestrum
