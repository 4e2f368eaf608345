#pragma once

#include <QColor>
#include <QPalette>

namespace kestrum {

// The label levels and the text background the cards and tiles draw with,
// derived from the palette so they follow light and dark appearances.
namespace CardPalette {

inline constexpr qreal secondaryOpacity = 0.55;
inline constexpr qreal tertiaryOpacity = 0.3;

inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

inline QColor primary(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}
inline QColor secondary(const QPalette& palette)
{
    return withAlpha(primary(palette), secondaryOpacity);
}
inline QColor tertiary(const QPalette& palette)
{
    return withAlpha(primary(palette), tertiaryOpacity);
}
// The background of text areas (behind pictures).
inline QColor textBackground(const QPalette& palette)
{
    return palette.color(QPalette::Base);
}

} // namespace CardPalette

} // namespace kestrum
