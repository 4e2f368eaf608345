#include "RuleLine.h"

#include "ClipParts.h"

#include <QPainter>

namespace kestrum {

RuleLine::RuleLine(Qt::Orientation orientation, QWidget* parent) : QFrame(parent)
{
    setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    setFrameShadow(QFrame::Plain);
}

RuleLine* RuleLine::divider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new RuleLine(orientation, parent);
    line->setStyleSheet(QStringLiteral("color: rgba(0,0,0,25);"));
    return line;
}

void RuleLine::paintEvent(QPaintEvent*)
{
    const QColor color = palette().color(QPalette::WindowText);
    if (color.alpha() == 0)
        return;
    if (m_pixel.isNull() || color != m_pixelColor) {
        // Two by two: Qt fills a one-pixel source's colour as a rectangle
        // (a span per row again) instead of scaling it.
        QImage pixel(2, 2, QImage::Format_ARGB32_Premultiplied);
        pixel.fill(color);
        m_pixel = QPixmap::fromImage(pixel);
        m_pixelColor = color;
    }
    // Where QFrame draws its line: across the middle of the frame rectangle.
    const QRect r = frameRect();
    const int width = qMax(1, lineWidth());
    const QRect line = frameShape() == QFrame::HLine
        ? QRect(r.x(), r.y() + r.height() / 2 - width / 2, r.width(), width)
        : QRect(r.x() + r.width() / 2 - width / 2, r.y(), width, r.height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    ClipParts::each(painter, line, [&] { painter.drawPixmap(QRectF(line), m_pixel, QRectF(m_pixel.rect())); });
}

} // namespace kestrum
