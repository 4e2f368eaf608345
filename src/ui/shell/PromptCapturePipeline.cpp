/*
 * Passes each capture request on to the capture service with its text or image and source
 * unchanged. The completion is moved along, so nothing here calls it or learns the outcome. The
 * only state is a reference to the service, which must outlive this object.
 */
#include "PromptCapturePipeline.h"

#include "core/capture/PromptCaptureService.h"

namespace kestrum {

PromptCapturePipeline::PromptCapturePipeline(PromptCaptureService& service)
    : m_service(service)
{
}

void PromptCapturePipeline::captureText(const QString& text, const SourceApplicationSnapshot& source,
                                        Completion completion)
{
    m_service.captureText(text, source, std::move(completion));
}

void PromptCapturePipeline::captureWithScreenshot(const QString& text, const SourceApplicationSnapshot& source,
                                                  Completion completion)
{
    m_service.captureWithScreenshot(text, source, std::move(completion));
}

void PromptCapturePipeline::captureImage(const QImage& image, const SourceApplicationSnapshot& source,
                                         Completion completion)
{
    m_service.captureImage(image, source, std::move(completion));
}

void PromptCapturePipeline::prepare()
{
    // The generic prepare step of the pipeline means the library index here.
    m_service.prepareLibraryIndex();
}

} // namespace kestrum
