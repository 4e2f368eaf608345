#pragma once

#include "core/capture/CaptureOutcome.h"
#include "core/workspace/SourceApplicationSnapshot.h"

#include <QImage>
#include <QString>
#include <functional>

namespace kestrum {

// The part of the capture pipeline the shell's commands hand their input to.
// Every completion runs exactly once, on the main thread.
class CapturePipeline {
public:
    using Completion = std::function<void(CaptureOutcome)>;

    virtual ~CapturePipeline();

    virtual void captureText(const QString& text, const SourceApplicationSnapshot& source, Completion completion) = 0;
    // Lets the user drag out a screen region and saves it with the text; a
    // cancelled region arrives as failed.
    virtual void captureWithScreenshot(const QString& text, const SourceApplicationSnapshot& source,
                                       Completion completion) = 0;
    virtual void captureImage(const QImage& image, const SourceApplicationSnapshot& source, Completion completion) = 0;
    // Gets ready for the first capture in the background; the launch calls
    // it once its own work on the library is done.
    virtual void prepare() = 0;
};

// The region selection of the screen-capture command.
class RegionCapture {
public:
    // A null image: Escape, a region too small, or no way to grab the screen.
    using Completion = std::function<void(const QImage& image)>;

    virtual ~RegionCapture();

    // While a selection is already running the request is ignored and the
    // completion never runs.
    virtual void startCapture(Completion completion) = 0;
};

} // namespace kestrum
