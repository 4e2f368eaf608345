/*
 * Declares the adapter between the shell's abstract capture interface and the concrete capture
 * service. Callers need only the interface, and the service is merely forward declared because it
 * is held by reference.
 */
#pragma once

#include "core/shell/CapturePipeline.h"

namespace kestrum {

class PromptCaptureService;

// Hands the shell's capture commands to the capture service.
class PromptCapturePipeline : public CapturePipeline {
public:
    explicit PromptCapturePipeline(PromptCaptureService& service);

    void captureText(const QString& text, const SourceApplicationSnapshot& source, Completion completion) override;
    void captureWithScreenshot(const QString& text, const SourceApplicationSnapshot& source,
                               Completion completion) override;
    void captureImage(const QImage& image, const SourceApplicationSnapshot& source, Completion completion) override;
    void prepare() override;

private:
    // Not owned: the service must stay alive as long as the pipeline.
    PromptCaptureService& m_service;
};

} // namespace kestrum
