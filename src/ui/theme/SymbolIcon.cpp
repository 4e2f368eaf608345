/*
 * Draws a named symbol as a font glyph, directly into a rectangle, into a new pixmap, or on demand
 * through an icon engine. The first two share one painting routine, which looks up the code point,
 * turns it into a glyph and centres it.
 */
#include "SymbolIcon.h"

#include "SymbolFont.h"
#include "SymbolIconEngine.h"
#include "core/l10n/SymbolGlyphs.h"

#include <QGlyphRun>
#include <QPainter>

namespace kestrum {

bool SymbolIcon::paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color)
{
    const std::optional<char32_t> cp = SymbolGlyphs::codepoint(symbol);
    if (!cp || !SymbolFont::isAvailable() || rect.isEmpty())
        return false;

    const qreal side = qMin(rect.width(), rect.height());
    const QRawFont font = SymbolFont::rawFont(qRound(side));
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&*cp, 1));
    // An empty glyph list must stop here, because the centring below reads the first advance.
    if (!font.isValid() || glyphs.isEmpty())
        return false;
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});

    // Centre the em square: the glyphs are drawn on it, not on their ink.
    const qreal x = rect.center().x() - font.advancesForGlyphIndexes(glyphs).constFirst().x() / 2.0;
    // With centre 12, ascent 20 and descent 4 the baseline is 20, so the em box runs from 0 to 24.
    const qreal baseline = rect.center().y() + (font.ascent() - font.descent()) / 2.0;

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(color);
    if (const int turn = SymbolGlyphs::rotation(symbol)) {
        // Moving the centre to the origin and back makes the glyph turn in place.
        painter.translate(rect.center());
        painter.rotate(turn);
        painter.translate(-rect.center());
    }
    painter.drawGlyphRun(QPointF(x, baseline), run);
    painter.restore();
    return true;
}

QPixmap SymbolIcon::pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int px = qMax(1, qRound(size * dpr));
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(dpr);
    QPainter painter(&pm);
    // The rectangle comes from the rounded pixel count, so it covers the whole pixmap: size 15 at
    // ratio 1.5 gives 23 pixels, about 15.33 logical ones.
    paint(painter, QRectF(0, 0, px / dpr, px / dpr), symbol, color);
    painter.end();
    return pm;
}

QIcon SymbolIcon::icon(const QString& symbol, const QColor& color)
{
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(symbol, color));
}

} // namespace kestrum
