/*
 * Maps the named styles to sizes and weights and builds fonts from the platform's defaults. Sizes
 * pass through fontPixelSize, so the fonts made here hold whole pixels from 1 to 4096.
 */
#include "TextStyle.h"

#include <QFontDatabase>
#include <cmath>

namespace kestrum {

TextStyleMetrics textStyleMetrics(TextStyle style)
{
    switch (style) {
    case TextStyle::caption2: return {10, QFont::Normal};
    case TextStyle::caption: return {10, QFont::Normal};
    case TextStyle::footnote: return {10, QFont::Normal};
    case TextStyle::callout: return {12, QFont::Normal};
    case TextStyle::body: return {13, QFont::Normal};
    case TextStyle::headline: return {13, QFont::Bold};
    case TextStyle::title3: return {15, QFont::Normal};
    case TextStyle::title2: return {17, QFont::Normal};
    }
    // Reached only by a value that is none of the enumerators, which then gets the body metrics.
    return {13, QFont::Normal};
}

QFont textStyleFont(TextStyle style)
{
    const TextStyleMetrics m = textStyleMetrics(style);
    return systemFont(m.pixelSize, m.weight);
}

QFont textStyleFont(TextStyle style, QFont::Weight weight)
{
    return systemFont(textStyleMetrics(style).pixelSize, weight);
}

int fontPixelSize(qreal size)
{
    // Non-finite sizes are caught before lround, which has no defined result for them, and NaN
    // would pass both comparisons. A size of 0.4 gives 1 and 13.5 gives 14.
    if (!std::isfinite(size) || size < 1)
        return 1;
    if (size > 4096)
        return 4096;
    return int(std::lround(size));
}

QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(fontPixelSize(pixelSize));
    font.setWeight(weight);
    font.setItalic(false);
    return font;
}

QFont monospacedSystemFont(qreal pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(fontPixelSize(pixelSize));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

} // namespace kestrum
