/*
 * Exports the mark as SVG text and as a raster image. document asks KestrumLogoPainter for its
 * shapes on a rectangle of exactly the grid's size, so scale is 1 and the coordinates written are
 * grid units; number and pathData turn them into text. image runs the painter itself on a
 * transparent square. A change to the painter's geometry reaches both, but colours, caps and joins
 * are written out again in document and must be kept in step with paint.
 */
#include "KestrumLogoSvg.h"

#include "ui/theme/KestrumLogoPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrum {
namespace {

QString number(qreal value)
{
    // Three decimals guarantee a point, so trimming zeros stops there: 150.000 becomes 150, not
    // 15, and 1.500 becomes 1.5.
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.0001 rounds to -0.000 and is trimmed to -0.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString pathData(const QPainterPath& path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = number(e.x) + QLatin1Char(' ') + number(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            parts << QStringLiteral("M") + point;
            break;
        case QPainterPath::LineToElement:
            parts << QStringLiteral("L") + point;
            break;
        case QPainterPath::CurveToElement:
            parts << QStringLiteral("C") + point;
            break;
        // Qt stores a cubic curve as one CurveTo element and two data elements. The bare points
        // complete the three that the C command needs.
        case QPainterPath::CurveToDataElement:
            parts << point;
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

QByteArray KestrumLogoSvg::document()
{
    const QRectF grid(0, 0, KestrumLogoPainter::kGrid, KestrumLogoPainter::kGrid);
    const QRectF background = KestrumLogoPainter::backgroundRect(grid);
    const QPainterPath v = KestrumLogoPainter::visibleV(grid);
    const QString size = number(KestrumLogoPainter::kGrid);

    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
               .arg(size);
    svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#000000\"/>\n")
               .arg(number(background.x()), number(background.y()), number(background.width()),
                    number(background.height()));
    // The fill rule is taken from the path, since the same outline can fill differently under the
    // other rule.
    svg += QStringLiteral("  <path fill=\"#ffffff\" fill-rule=\"%1\" d=\"%2\"/>\n")
               .arg(v.fillRule() == Qt::OddEvenFill ? QStringLiteral("evenodd") : QStringLiteral("nonzero"),
                    pathData(v));
    svg += QStringLiteral("  <path fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"%1\" stroke-width=\"%2\" "
                          "stroke-linecap=\"butt\" stroke-linejoin=\"miter\" stroke-miterlimit=\"10\" d=\"%3\"/>\n")
               .arg(number(KestrumLogoPainter::kBracketOpacity),
                    number(KestrumLogoPainter::bracketLineWidth(grid)), pathData(KestrumLogoPainter::cornersPath(grid)));
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QImage KestrumLogoSvg::image(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    KestrumLogoPainter::paint(painter, QRectF(0, 0, size, size), true);
    // Painting must end before the image is converted out of the premultiplied format used for
    // drawing.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace kestrum
