#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

namespace kestrum {

// The state behind the viewer's colour popover: sixteen presets and a
// hue / saturation / brightness choice. While the field or the strip is
// dragged (`isInteracting`) the values are never re-derived from the
// colour, so a round trip through RGB cannot move the thumbs under the
// pointer.
class ColorPickerModel {
public:
    // Two rows of eight, as the popover shows them.
    static const QList<QColor>& presets();

    double hue() const { return m_hue; }
    double saturation() const { return m_sat; }
    double brightness() const { return m_bri; }
    bool isInteracting() const { return m_interacting; }

    // Derives the three values from a colour (any spec; an invalid colour
    // gives those of the system blue). Hue of a grey is what QColor reports
    // (none: 0).
    void syncFromColor(const QColor& color);
    // The colour changed from outside: re-derived unless a drag is going on.
    void colorChanged(const QColor& color);
    // The colour of the three values.
    QColor color() const;

    // A drag in the field of `size` at `p`: saturation from x, brightness
    // from y (top is full), both kept in [0, 1]. Returns the new colour.
    QColor dragField(const QPointF& p, const QSizeF& size);
    // A drag on the hue strip of `width` at x.
    QColor dragHue(qreal x, qreal width);
    void endDrag() { m_interacting = false; }

private:
    double m_hue = 0;
    double m_sat = 1;
    double m_bri = 1;
    bool m_interacting = false;
};

} // namespace kestrum
