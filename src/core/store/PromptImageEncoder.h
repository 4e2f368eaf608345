#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace kestrum {

// Prepares captured images for the data folder: at most 800 on the longer
// side (in device-independent pixels; the stored JPEG has one pixel per
// point) and JPEG at quality 80.
class PromptImageEncoder {
public:
    static constexpr int maxSide = 800;
    static constexpr int jpegQuality = 80;

    // The image itself when both sides are at most 800; otherwise scaled so
    // the longer side is 800 (a square becomes 800 by 800). An image without
    // pixels or with a side of zero is no image at all: nothing.
    static std::optional<QImage> optimizeImage(const QImage& image);
    // JPEG bytes at quality 80; transparent parts come out white. Nothing when
    // the image is empty or cannot be encoded.
    static std::optional<QByteArray> jpegData(const QImage& image);
};

} // namespace kestrum
