/*
 * Derives the window's colours from KestrumTheme by scaling their alpha, so a theme colour that is
 * already translucent keeps its share; red() alone is fixed.
 */
#include "BackupStyle.h"

#include "core/l10n/KestrumTheme.h"

namespace kestrum {
namespace {

QColor faded(QColor c, qreal opacity)
{
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

} // namespace

QColor BackupStyle::accent(qreal opacity)
{
    return faded(KestrumTheme::accent(), opacity);
}

QColor BackupStyle::primary(const QPalette& palette, qreal opacity)
{
    return faded(KestrumTheme::primary(palette), opacity);
}

QColor BackupStyle::secondary(const QPalette& palette, qreal opacity)
{
    // Factors multiply: opacity 0.5 gives 0.275 of the primary colour's alpha.
    return faded(KestrumTheme::primary(palette), 0.55 * opacity);
}

QColor BackupStyle::red()
{
    return QColor(0xFF, 0x3B, 0x30);
}

QFont BackupStyle::font(int pixelSize, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

} // namespace kestrum
