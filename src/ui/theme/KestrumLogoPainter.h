#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace kestrum {

// The application's mark, drawn from a 150 × 150 grid fitted (centred, as a
// square) into any rectangle: a thick V seen only through three horizontal
// bands, four corner brackets, and optionally a black square behind them.
// The logo widget and the status-bar icon both draw through here.
class KestrumLogoPainter {
public:
    KestrumLogoPainter() = delete;

    static constexpr qreal kGrid = 150.0;

    // Grid units to pixels for `rect`: the smaller side over 150.
    static qreal scale(const QRectF& rect);
    static QPointF gridPoint(const QRectF& rect, qreal gx, qreal gy);

    static QPainterPath vPath(const QRectF& rect);       // open polyline
    static QPainterPath bandsPath(const QRectF& rect);   // three rectangles
    static QPainterPath cornersPath(const QRectF& rect); // four open polylines
    static QRectF backgroundRect(const QRectF& rect);    // grid units 20 to 130

    static qreal vLineWidth(const QRectF& rect);         // 18 units
    static qreal bracketLineWidth(const QRectF& rect);   // 1.5 units, at least 1 pixel
    static constexpr qreal kBracketOpacity = 0.92;

    // The part of the V's stroke inside the bands, as a filled outline.
    static QPainterPath visibleV(const QRectF& rect);

    static void paint(QPainter& painter, const QRectF& rect, bool showBackground);
};

} // namespace kestrum
