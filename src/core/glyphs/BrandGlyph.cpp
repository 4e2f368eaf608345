/*
 * Takes the parsed outline from the SvgPathParser cache and maps a copy into the target rectangle.
 */
#include "BrandGlyph.h"

#include "SvgPathParser.h"

#include <QTransform>
#include <algorithm>

namespace kestrum {

QPainterPath BrandGlyph::path(const QRectF& rect) const
{
    const QPainterPath source = SvgPathParser::cached(data);
    const QRectF bounds = source.boundingRect();
    // Negated so that NaN also lands here; without a positive size there is no scale to compute.
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return source;
    const double scale = std::min(rect.width() / bounds.width(), rect.height() / bounds.height()) * optical;
    QTransform transform;
    // QTransform applies the last call first: centre to origin, scale, then move to the
    // rectangle's centre.
    transform.translate(rect.center().x(), rect.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(source);
}

} // namespace kestrum
