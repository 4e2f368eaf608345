#pragma once

#include <QString>
#include <optional>

namespace kestrum {

// What image analysis found in a captured image.
struct VisionImageAnalysis {
    // The recognised lines joined by "\n"; empty when nothing was read.
    QString ocrText;
    // A category key suggested by what the image shows, or nothing.
    std::optional<QString> visualCategory;
    // Confidence of the label that gave visualCategory; 0 without one.
    double categoryConfidence = 0.0;
    int personCount = 0;

    friend bool operator==(const VisionImageAnalysis&, const VisionImageAnalysis&) = default;
};

} // namespace kestrum
