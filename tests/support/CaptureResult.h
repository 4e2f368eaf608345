#pragma once

#include "ui/capture/ScreenCaptureService.h"

#include <QImage>
#include <optional>

namespace kestrum::test {

// Records what a screen capture hands its completion, and how often.
struct CaptureResult {
    int calls = 0;
    std::optional<QImage> image;
    ScreenCaptureService::Completion completion()
    {
        return [this](std::optional<QImage> i) {
            ++calls;
            image = std::move(i);
        };
    }
};

} // namespace kestrum::test
