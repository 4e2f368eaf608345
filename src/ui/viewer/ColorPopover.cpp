/*
 * Paints a popup's colour controls by hand and turns mouse positions into colours. The rect
 * functions hold the geometry for both painting and hit testing, so the two cannot drift apart. A
 * press picks a preset or starts a drag; dragTo() asks the model for a colour, and pick() stores
 * it, repaints and emits colorPicked. The thumbs are placed from the model's hue, saturation and
 * brightness, not from m_color.
 */
#include "ColorPopover.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestrum {
namespace {

// These must agree with popoverWidth in the header: eight cells and seven gaps take 8 * 20 + 7 * 6
// = 202, and two margins make it 226.
constexpr int margin = 12;
constexpr int spacing = 10;
constexpr int cell = 20;
constexpr int cellGap = 6;
constexpr int fieldHeight = 100;
constexpr int hueHeight = 15;

} // namespace

ColorPopover::ColorPopover(QWidget* parent)
    : QWidget(parent, Qt::Popup)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // From top to bottom: two rows of presets, the field and the hue strip, 205 px with the
    // margins. The rect functions below repeat this stacking, so change them together.
    setFixedSize(popoverWidth, margin * 2 + 2 * cell + cellGap + spacing + fieldHeight + spacing + hueHeight);
}

// Opening loads the model with syncFromColor(), while later changes go through colorChanged(). The
// update() matters when the popover is already visible, as show() alone then repaints nothing.
void ColorPopover::popup(const QColor& color, const QPoint& globalTopLeft)
{
    m_color = color;
    m_model.syncFromColor(color);
    move(globalTopLeft);
    show();
    update();
}

// Does not emit colorPicked, so an owner may hand a picked colour straight back without starting a
// loop.
void ColorPopover::setColor(const QColor& color)
{
    m_color = color;
    m_model.colorChanged(color);
    update();
}

// Presets fill rows of eight: index 10 is row 1, column 2, at x = 12 + 2 * 26 = 64 and y = 12 + 26
// = 38.
QRect ColorPopover::presetRect(int index) const
{
    const int row = index / 8;
    const int column = index % 8;
    return QRect(margin + column * (cell + cellGap), margin + row * (cell + cellGap), cell, cell);
}

QRect ColorPopover::fieldRect() const
{
    return QRect(margin, margin + 2 * cell + cellGap + spacing, width() - 2 * margin, fieldHeight);
}

QRect ColorPopover::hueRect() const
{
    return QRect(margin, fieldRect().bottom() + 1 + spacing, width() - 2 * margin, hueHeight);
}

// Colour and model are updated before the signal, so a slot that reads color() or model() already
// finds the new values.
void ColorPopover::pick(const QColor& color)
{
    m_color = color;
    m_model.colorChanged(color);
    update();
    emit colorPicked(color);
}

void ColorPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(255, 255, 255, 40));
    painter.setBrush(QColor(44, 44, 48, 245));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QList<QColor>& presets = ColorPickerModel::presets();
    for (int i = 0; i < presets.size(); ++i) {
        painter.setBrush(presets.at(i));
        painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
        painter.drawRoundedRect(QRectF(presetRect(i)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

    const QRectF field = fieldRect();
    QPainterPath fieldClip;
    fieldClip.addRoundedRect(field, 6, 6);
    // The clip gives the square fills rounded corners. It is undone before the thumb is drawn,
    // which may reach over the field's edge.
    painter.save();
    painter.setClipPath(fieldClip);
    QLinearGradient horizontal(field.topLeft(), field.topRight());
    horizontal.setColorAt(0, Qt::white);
    // Hue 1 is the same red as hue 0 and is drawn as 0.
    horizontal.setColorAt(1, QColor::fromHsvF(float(m_model.hue() >= 1 ? 0 : m_model.hue()), 1, 1));
    painter.fillRect(field, horizontal);
    // Laid over the white-to-hue gradient, this darkens downwards: saturation grows to the right
    // and brightness towards the top, which is how the thumb is placed below.
    QLinearGradient vertical(field.topLeft(), field.bottomLeft());
    vertical.setColorAt(0, QColor(0, 0, 0, 0));
    vertical.setColorAt(1, Qt::black);
    painter.fillRect(field, vertical);
    painter.restore();
    const QPointF fieldThumb(field.left() + m_model.saturation() * field.width(),
                             field.top() + (1 - m_model.brightness()) * field.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 77));
    painter.drawEllipse(fieldThumb, 8.5, 8.5);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(m_model.color());
    painter.drawEllipse(fieldThumb, 7.5, 7.5);

    const QRectF hue = hueRect();
    QLinearGradient strip(hue.topLeft(), hue.topRight());
    const QList<QColor> stops{QColor(255, 59, 48), QColor(255, 149, 0), QColor(255, 204, 0),
                              QColor(52, 199, 89), QColor(48, 176, 199), QColor(0, 122, 255),
                              QColor(175, 82, 222), QColor(255, 45, 85),  QColor(255, 59, 48)};
    // Nine stops lie an eighth apart; the first and last are the same red because the hue circle
    // closes.
    for (int i = 0; i < stops.size(); ++i)
        strip.setColorAt(qreal(i) / (stops.size() - 1), stops.at(i));
    painter.setPen(Qt::NoPen);
    painter.setBrush(strip);
    painter.drawRoundedRect(hue, hue.height() / 2, hue.height() / 2);
    const QPointF hueThumb(hue.left() + m_model.hue() * hue.width(), hue.center().y());
    painter.setPen(QPen(QColor(0, 0, 0, 77), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(hueThumb, 6.5, 6.5);
}

void ColorPopover::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!rect().contains(p)) {
        // For a popup, QWidget's own handler closes it when the press falls outside.
        QWidget::mousePressEvent(event);
        return;
    }
    for (int i = 0; i < ColorPickerModel::presets().size(); ++i) {
        if (presetRect(i).contains(p)) {
            // A preset starts no drag: m_drag stays none, so moving on with the button held
            // changes nothing.
            pick(ColorPickerModel::presets().at(i));
            return;
        }
    }
    if (fieldRect().contains(p))
        m_drag = Drag::field;
    else if (hueRect().contains(p))
        m_drag = Drag::hue;
    // Picks at once, so a click without movement counts. A press in the gaps between controls
    // leaves m_drag at none and ends there.
    dragTo(event->position());
}

void ColorPopover::mouseMoveEvent(QMouseEvent* event)
{
    dragTo(event->position());
}

void ColorPopover::mouseReleaseEvent(QMouseEvent*)
{
    m_drag = Drag::none;
    m_model.endDrag();
}

// Only m_drag decides which control is meant, so a drag goes on after the pointer leaves it. The
// model then receives offsets below zero or beyond the size.
void ColorPopover::dragTo(const QPointF& p)
{
    if (m_drag == Drag::none)
        return;
    QColor picked;
    if (m_drag == Drag::field) {
        const QRectF f = fieldRect();
        picked = m_model.dragField(p - f.topLeft(), f.size());
    } else {
        const QRectF h = hueRect();
        picked = m_model.dragHue(p.x() - h.left(), h.width());
    }
    pick(picked);
}

} // namespace kestrum
