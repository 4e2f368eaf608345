/*
 * Holds a colour as hue, saturation and brightness, changed by drags over a field and a hue strip.
 * A drag marks the model as interacting, and colorChanged then ignores incoming colours, so a
 * drag's own result coming back cannot disturb the values.
 */
#include "ColorPickerModel.h"

#include <QtMath>

namespace kestrum {
namespace {

double unit(double v)
{
    return qMin(qMax(v, 0.0), 1.0);
}

} // namespace

const QList<QColor>& ColorPickerModel::presets()
{
    // The system colours as a dark window shows them.
    static const QList<QColor> colors{
        QColor(0, 0, 0),       QColor(142, 142, 147), QColor(255, 255, 255), QColor(255, 69, 58),
        QColor(255, 159, 10),  QColor(255, 214, 10),  QColor(48, 209, 88),   QColor(99, 230, 226),
        QColor(64, 200, 224),  QColor(100, 210, 255), QColor(10, 132, 255),  QColor(94, 92, 230),
        QColor(191, 90, 242),  QColor(255, 55, 95),   QColor(172, 142, 104), QColor(85, 85, 85)};
    return colors;
}

void ColorPickerModel::syncFromColor(const QColor& color)
{
    const QColor c = color.isValid() ? color.toRgb() : QColor(10, 132, 255);
    float h = 0, s = 0, v = 0;
    c.getHsvF(&h, &s, &v);
    // Qt reports a negative hue for greys, which have none; 0 stands in for it.
    m_hue = h < 0 ? 0 : h;
    m_sat = s;
    m_bri = v;
}

void ColorPickerModel::colorChanged(const QColor& color)
{
    if (!m_interacting)
        syncFromColor(color);
}

QColor ColorPickerModel::color() const
{
    // QColor keeps hue below 1; hue 1 is red again.
    const double hue = m_hue >= 1 ? 0 : m_hue;
    return QColor::fromHsvF(float(hue), float(m_sat), float(m_bri)).toRgb();
}

QColor ColorPickerModel::dragField(const QPointF& p, const QSizeF& size)
{
    m_interacting = true;
    // Positions outside the field are clamped. At (50, 25) in a 200 by 100 field, saturation is
    // 0.25 and brightness 0.75, as the top edge is brightest.
    if (size.width() > 0)
        m_sat = unit(p.x() / size.width());
    if (size.height() > 0)
        m_bri = 1 - unit(p.y() / size.height());
    return color();
}

QColor ColorPickerModel::dragHue(qreal x, qreal width)
{
    m_interacting = true;
    if (width > 0)
        m_hue = unit(x / width);
    return color();
}

} // namespace kestrum
