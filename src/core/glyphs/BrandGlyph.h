#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace kestrum {

// A glyph given as SVG path data, fitted into whatever rectangle it is drawn
// in: proportions kept, centred, as large as fits times `optical` (below 1
// leaves a margin for a glyph that looks too heavy at full size).
struct BrandGlyph {
    QString data;
    double optical = 1.0;

    QPainterPath path(const QRectF& rect) const;
};

} // namespace kestrum
