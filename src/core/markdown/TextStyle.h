#pragma once

#include <QFont>

namespace kestrum {

// The interface's named text styles. Sizes are device-independent pixels, so
// every font is set by pixel size and looks the same at any screen scale.
enum class TextStyle { caption2, caption, footnote, callout, body, headline, title3, title2 };

struct TextStyleMetrics {
    int pixelSize;
    QFont::Weight weight;
};

TextStyleMetrics textStyleMetrics(TextStyle style);

// The system UI font in a named style.
QFont textStyleFont(TextStyle style);
// The same style at another weight.
QFont textStyleFont(TextStyle style, QFont::Weight weight);

// The system UI font at a size in device-independent pixels. Fractional sizes
// round to the nearest pixel (QFont holds whole pixel sizes only).
QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// The system's fixed-pitch font at a size in device-independent pixels.
QFont monospacedSystemFont(qreal pixelSize);

// The rounding rule above, for callers that size fonts of their own.
int fontPixelSize(qreal size);

} // namespace kestrum
