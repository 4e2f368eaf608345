#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace kestrum {

// Colour text to an opaque sRGB colour: the text is normalised first
// (TagPalette::normalized), then must be exactly six hexadecimal digits.
// Anything else gives no colour; callers bring their own fallback.
std::optional<QColor> colorFromHex(const QString& hex);

} // namespace kestrum
