/*
 * Builds the image analysis service from its three parts, in constructor order: a text recogniser
 * and a person detector that share the one module passed in, and between them a classifier that
 * stands for none being available.
 */
#include "ApplicationVision.h"

#include "core/capture/VisionImageAnalysisService.h"
#include "platform/UnavailableImageClassifier.h"
#include "platform/vision/VisionModule.h"

namespace kestrum {

std::shared_ptr<const VisionImageAnalysisService> applicationVisionService(const VisionModule& module)
{
    return std::make_shared<const VisionImageAnalysisService>(std::make_shared<const DeferredTextRecognizer>(module),
                                                              std::make_shared<const UnavailableImageClassifier>(),
                                                              std::make_shared<const DeferredPersonDetector>(module));
}

} // namespace kestrum
