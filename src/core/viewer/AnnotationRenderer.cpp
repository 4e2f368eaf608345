/*
 * Draws the annotations in list order, later ones on top, onto a converted copy of the picture.
 * Shapes go to AnnotationPainter and text through AnnotationFonts and TextBoxLayout, all in pixels
 * and with the same scale.
 */
#include "AnnotationRenderer.h"

#include "AnnotationFonts.h"
#include "AnnotationPainter.h"
#include "TextBoxLayout.h"

#include <QPainter>

namespace kestrum {
namespace {

// 96 dots per inch, the resolution text boxes are laid out for.
constexpr int dotsPerMeter96 = 3780;

} // namespace

// A picture 3000 pixels wide with ratio 2 is 1500 points wide and gives 2.
qreal AnnotationRenderer::sizeScale(const QImage& picture)
{
    const qreal ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1;
    qreal pointWidth = picture.width() / ratio;
    if (pointWidth <= 1)
        pointWidth = 1;
    return picture.width() / pointWidth;
}

QImage AnnotationRenderer::render(const QImage& picture, const QList<ImageAnnotation>& annotations)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return {};
    const qreal k = sizeScale(picture);
    // QPainter cannot paint on every image format, indexed ones for instance, so the copy gets one
    // it can, keeping alpha only where the picture has it.
    QImage out = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_RGB32);
    if (out.isNull())
        return {};
    // Makes painter units equal pixels; k already contains the ratio, which would otherwise count
    // twice.
    out.setDevicePixelRatio(1);
    // Set before text is laid out, because AnnotationFonts turns pixels into points for this
    // resolution: 40 pixels become 30 points.
    out.setDotsPerMeterX(dotsPerMeter96);
    out.setDotsPerMeterY(dotsPerMeter96);
    const QRectF pixels(0, 0, out.width(), out.height());

    QPainter painter(&out);
    if (!painter.isActive())
        return {};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const ImageAnnotation& a : annotations) {
        if (!a.isText()) {
            AnnotationPainter::paintShape(painter, a, pixels, k, AnnotationPainter::Surface::file);
            continue;
        }
        if (!a.text || a.text->isEmpty())
            continue;
        const QFont font = AnnotationFonts::font(a.fontName.value_or(QString()), k * a.fontSize, a.isBold,
                                                 a.isItalic, a.isUnderline);
        const TextBoxLayout layout(*a.text, font, qMax(k * a.boxWidth, qreal(1)), &out);
        layout.draw(painter, QPointF(a.startUnit.x() * out.width(), a.startUnit.y() * out.height()), a.color);
    }
    // The painter must let go of the image before it is returned.
    painter.end();
    return out;
}

} // namespace kestrum
