#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace kestrum {

// Symbols (SymbolGlyphs names) as pictures for widgets. An unknown symbol or
// a missing font draws nothing.
class SymbolIcon {
public:
    SymbolIcon() = delete;

    // The glyph centred in `rect`, as large as the smaller side. Returns
    // whether anything was drawn.
    static bool paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color);
    // A transparent square pixmap of `size` logical pixels at `devicePixelRatio`.
    static QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    // Drawn at whatever size and pixel ratio it is asked for; disabled mode
    // draws the colour faded.
    static QIcon icon(const QString& symbol, const QColor& color);
};

} // namespace kestrum
