/*
 * Splits one drawing call into a pass per rectangle of a fragmented repaint area. The callback can
 * run several times, or not at all when nothing meets the bounds, so it should only paint.
 */
#include "ClipParts.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

namespace kestrum::ClipParts {

void each(QPainter& painter, const QRectF& bounds, const std::function<void()>& draw)
{
    const QPaintEngine* engine = painter.paintEngine();
    const QTransform device = painter.deviceTransform();
    if (!engine || device.type() > QTransform::TxTranslate) {
        draw();
        return;
    }
    const QRegion system = engine->systemClip();
    if (system.rectCount() <= 1) {
        draw();
        return;
    }
    // The system clip is in device pixels; the painter's clip in its own.
    const QRegion parts = device.inverted().map(system) & bounds.toAlignedRect();
    for (const QRect& part : parts) {
        painter.save();
        // Save and restore keep one part's clip from narrowing the next.
        painter.setClipRect(part, Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

} // namespace kestrum::ClipParts
