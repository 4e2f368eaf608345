/*
 * Shows a tag as a capsule that measures, elides and paints its own text, and acts as a button
 * while it has an action. Changes to the name, font or padding request a new layout, while colour
 * and active state need only a repaint. The elided name is kept with the width it was made for,
 * and painting, size hints and elision share the same padding and prefix measure so that they
 * agree.
 */
#include "TagChip.h"

#include "RoundedPanel.h"
#include "TextWidths.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace kestrum {
namespace {

constexpr qreal kSpacing = 3.0;
const QString kHash = QStringLiteral("#");

} // namespace

TagChip::TagChip(const QString& name, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , m_name(name)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may give this chip another one.
        if (const auto action = m_action)
            action();
    });
    updateInteraction();
}

void TagChip::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    // The width may stay the same under a new name, so the kept text has to be invalidated by
    // hand.
    m_shownWidth = -1;
    // The accessible name falls back to the tag name, so it has to follow the change.
    updateInteraction();
    updateGeometry();
    update();
}

void TagChip::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TagChip::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void TagChip::setPadding(qreal horizontal, qreal vertical)
{
    m_hPadding = horizontal;
    m_vPadding = vertical;
    // The kept name needs no reset here: new horizontal padding changes the available width, which
    // shownName() compares.
    updateGeometry();
    update();
}

void TagChip::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    updateInteraction();
}

void TagChip::setAccessibilityName(const std::optional<QString>& name)
{
    m_accessibilityName = name;
    updateInteraction();
}

void TagChip::updateInteraction()
{
    const bool button = bool(m_action);
    setAttribute(Qt::WA_TransparentForMouseEvents, !button);
    setFocusPolicy(button ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(button ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(button ? m_accessibilityName.value_or(m_name) : QString());
}

QFont TagChip::hashFont() const
{
    QFont f = font();
    f.setWeight(QFont::Black);
    return f;
}

qreal TagChip::prefixWidth() const
{
    return TextWidths::advance(hashFont(), kHash) + kSpacing;
}

qreal TagChip::nameWidthAvailable() const
{
    return width() - 2 * m_hPadding - prefixWidth();
}

QString TagChip::shownName() const
{
    // The floor of 0 also keeps a very narrow chip from matching the -1 that marks the kept text
    // as stale. A 60-wide chip with padding 8 and a prefix of 12 leaves 32 for the name.
    const qreal available = qMax<qreal>(0, nameWidthAvailable());
    if (available != m_shownWidth) {
        m_shown = QFontMetricsF(font()).elidedText(m_name, Qt::ElideRight, available);
        m_shownWidth = available;
    }
    return m_shown;
}

QSize TagChip::sizeHint() const
{
    const qreal w = 2 * m_hPadding + prefixWidth() + TextWidths::advance(font(), m_name);
    const qreal h = 2 * m_vPadding + qMax(TextWidths::height(font()), TextWidths::height(hashFont()));
    // Rounded up so that the full name still fits at the hinted size: 50.2 becomes 51.
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

QSize TagChip::minimumSizeHint() const
{
    // Room for "#" and an ellipsis.
    const qreal w = 2 * m_hPadding + prefixWidth() + TextWidths::advance(font(), QStringLiteral("…"));
    return QSize(int(std::ceil(w)), sizeHint().height());
}

void TagChip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // Another font elides differently at the same width.
        m_shownWidth = -1;
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

void TagChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const QRectF area = rect();
    const qreal radius = area.height() / 2.0;
    QColor fill = m_color;
    // The text keeps the tag's own alpha; only the fill is thinned.
    if (!m_active)
        fill.setAlphaF(m_color.alphaF() * 0.1f);
    RoundedPanel::paint(painter, area, radius, fill, Qt::transparent);

    const QColor textColor = m_active ? QColor(Qt::white) : m_color;
    painter.setPen(textColor);

    const QFont hash = hashFont();
    const QFontMetricsF hashMetrics(hash);
    const QFontMetricsF nameMetrics(font());
    // Centres the taller ascent and deeper descent of the two fonts as one box: centre 12, ascent
    // 12 and descent 4 put the shared baseline at 16.
    const qreal baseline = area.center().y()
        + (qMax(nameMetrics.ascent(), hashMetrics.ascent()) - qMax(nameMetrics.descent(), hashMetrics.descent())) / 2.0;

    qreal x = m_hPadding;
    // Each text has its own shaped line; sharing one would lay both out again at every paint.
    m_hashLine.draw(painter, QPointF(x, baseline), kHash, hash);
    x += prefixWidth();
    m_nameLine.draw(painter, QPointF(x, baseline), shownName(), font());

    if (hasFocus()) {
        QPen focus(palette().color(QPalette::Highlight), 1.5);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        // Half the 1.5 pen width is taken off each side and the radius, which keeps the focus ring
        // inside the capsule's edge.
        painter.drawRoundedRect(area.adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75, radius - 0.75);
    }
}

} // namespace kestrum
