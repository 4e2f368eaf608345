/*
 * Forwards a region capture to the shared ScreenCaptureService and turns a missing image into a
 * null QImage for the completion.
 */
#include "OverlayRegionCapture.h"

#include "ui/capture/CaptureOverlayWindow.h"
#include "ui/capture/ScreenCaptureService.h"

namespace kestrum {

void OverlayRegionCapture::startCapture(Completion completion)
{
    ScreenCaptureService::shared().startCapture(
        [completion = std::move(completion)](std::optional<QImage> image) { completion(image.value_or(QImage())); });
}

} // namespace kestrum
