#include "PromptCapturePipeline.h"

#include "core/capture/PromptCaptureService.h"

namespace kestrum {
namespace {

PromptCaptureService::Completion forward(CapturePipeline::Completion completion)
{
    return [completion = std::move(completion)](CaptureOutcome outcome) {
        switch (outcome.kind) {
        case CaptureOutcome::Kind::saved:
            completion(CapturePipelineOutcome::saved(outcome.savedType.value_or(PromptCaptureType::text)));
            return;
        case CaptureOutcome::Kind::duplicate:
            completion(CapturePipelineOutcome::duplicate());
            return;
        case CaptureOutcome::Kind::failed:
            completion(CapturePipelineOutcome::failed());
            return;
        }
    };
}

} // namespace

PromptCapturePipeline::PromptCapturePipeline(PromptCaptureService& service)
    : m_service(service)
{
}

void PromptCapturePipeline::captureText(const QString& text, const SourceApplicationSnapshot& source,
                                        Completion completion)
{
    m_service.captureText(text, source, forward(std::move(completion)));
}

void PromptCapturePipeline::captureWithScreenshot(const QString& text, const SourceApplicationSnapshot& source,
                                                  Completion completion)
{
    m_service.captureWithScreenshot(text, source, forward(std::move(completion)));
}

void PromptCapturePipeline::captureImage(const QImage& image, const SourceApplicationSnapshot& source,
                                         Completion completion)
{
    m_service.captureImage(image, source, forward(std::move(completion)));
}

} // namespace kestrum
