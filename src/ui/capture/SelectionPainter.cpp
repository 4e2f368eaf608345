/*
 * Draws the marks of a region selection with stateless functions on a painter that the caller
 * supplies. The two public paint functions share the same layers: a faint fill, a dashed outline,
 * corner brackets and small squares, with a size label added for a real selection. Each saves and
 * restores the painter, so the helpers may change pen, brush and font freely. Later layers cover
 * earlier ones, which keeps the squares on top of the brackets.
 */
#include "SelectionPainter.h"

#include "core/capture/RegionSelection.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kestrum {

namespace {

// Lengths are divided by the pen width: 6 on and 4 off at width 1.5 become 4 and about 2.67 pen
// widths. The flat cap matters too, since other caps would lengthen each dash and eat into the
// gap.
QPen dashedPen(const QColor& color, qreal width, qreal on, qreal off)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    // Qt counts dashes in pen widths; the marks are specified in points.
    pen.setDashPattern({on / width, off / width});
    pen.setDashOffset(0);
    return pen;
}

void paintSquare(QPainter& painter, QPointF centre, qreal side)
{
    // The outline is centred on the edge, so a side of 7 covers 8 points in all.
    const QRectF square(centre.x() - side / 2.0, centre.y() - side / 2.0, side, side);
    painter.setPen(QPen(SelectionPainter::accentBlue(), 1.0));
    painter.setBrush(Qt::white);
    painter.drawRect(square);
}

} // namespace

QColor SelectionPainter::accentBlue(qreal alpha)
{
    QColor c(0, 122, 255);
    c.setAlphaF(float(alpha));
    return c;
}

QColor SelectionPainter::dimming()
{
    return QColor(0, 0, 0, 51);
}

void SelectionPainter::paintSelection(QPainter& painter, const QRectF& selection)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(selection, accentBlue(0.08));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashedPen(accentBlue(), 1.5, 6, 4));
    painter.drawRect(selection);
    paintCornerBrackets(painter, selection, accentBlue(), 22, 3.5);
    for (const QPointF& p : RegionSelection::handlePoints(selection))
        paintSquare(painter, p, 7);
    paintSizeLabel(painter, selection);
    painter.restore();
}

void SelectionPainter::paintFocusBlock(QPainter& painter, const QRectF& block)
{
    // Written as a negated test so that a NaN size is turned away along with empty and negative
    // ones.
    if (!(block.width() > 0 && block.height() > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(block, accentBlue(0.06));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashedPen(accentBlue(0.85), 1, 3, 5));
    painter.drawRect(block);
    paintCornerBrackets(painter, block, accentBlue(), 16, 3);
    for (const QPointF& corner : {block.topLeft(), block.topRight(), block.bottomLeft(), block.bottomRight()})
        paintSquare(painter, corner, 5);
    painter.restore();
}

void SelectionPainter::paintCornerBrackets(QPainter& painter, const QRectF& r, const QColor& color,
                                           qreal length, qreal thickness)
{
    QPen pen(color, thickness);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    // Two strokes per corner, each running from the corner inwards. The length is not shortened
    // for small rectangles: at a length of 22 on a side of 30, the strokes cover 0 to 22 and 8 to
    // 30 and overlap in the middle.
    const QLineF segments[] = {
        {l, t, l + length, t},   {l, t, l, t + length},   {rt, t, rt - length, t}, {rt, t, rt, t + length},
        {l, b, l + length, b},   {l, b, l, b - length},   {rt, b, rt - length, b}, {rt, b, rt, b - length},
    };
    painter.drawLines(segments, 8);
}

void SelectionPainter::paintSizeLabel(QPainter& painter, const QRectF& selection)
{
    // The usual interface fonts already have digits of one width, so the
    // label does not jitter while the numbers change.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QString text = RegionSelection::sizeLabelText(selection.size());
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QRectF box = RegionSelection::labelBoxRect(selection, textSize);

    QPainterPath path;
    path.addRoundedRect(box, 5, 5);
    painter.fillPath(path, QColor(0, 0, 0, 140));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text starts 8 right of and 4 below the box's corner; the margin on the other two sides
    // is whatever labelBoxRect left beyond textSize.
    painter.drawText(QRectF(box.topLeft() + QPointF(8, 4), textSize), Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace kestrum
