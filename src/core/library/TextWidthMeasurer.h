#pragma once

#include <QString>

namespace kestrum {

// Measures how wide a text is drawn in some font, in device-independent
// pixels. Widgets pass one over their font; tests pass fixed widths.
class TextWidthMeasurer {
public:
    virtual ~TextWidthMeasurer() = default;
    virtual qreal width(const QString& text) const = 0;
};

} // namespace kestrum
