/*
 * Builds new annotations, each with a fresh id, and computes the rectangle that two points span. A
 * text box is a shape whose two points coincide.
 */
#include "ImageAnnotation.h"

#include <QtMath>

namespace kestrum {

ImageAnnotation ImageAnnotation::shape(ImageAnnotationTool tool, const QPointF& start, const QPointF& end,
                                       const QColor& color, qreal lineWidth)
{
    ImageAnnotation a;
    a.id = QUuid::createUuid();
    a.tool = tool;
    a.startUnit = start;
    a.endUnit = end;
    a.color = color;
    a.lineWidth = lineWidth;
    return a;
}

ImageAnnotation ImageAnnotation::textBox(const QPointF& at, const QColor& color, qreal lineWidth,
                                         const QString& fontName, qreal fontSize)
{
    ImageAnnotation a = shape(ImageAnnotationTool::text, at, at, color, lineWidth);
    // Empty rather than absent, which tells a box without text from a shape.
    a.text = QString();
    a.fontName = fontName;
    a.fontSize = fontSize;
    return a;
}

QRectF ImageAnnotation::unitBox() const
{
    // Points (0.8, 0.2) and (0.3, 0.6) give x 0.3, y 0.2, width 0.5 and height 0.4.
    const qreal x = qMin(startUnit.x(), endUnit.x());
    const qreal y = qMin(startUnit.y(), endUnit.y());
    return QRectF(x, y, qAbs(endUnit.x() - startUnit.x()), qAbs(endUnit.y() - startUnit.y()));
}

} // namespace kestrum
