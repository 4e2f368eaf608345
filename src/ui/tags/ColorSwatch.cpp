/*
 * Draws one preset colour as a round button that can carry a check mark; clicks come from the
 * button base class.
 */
#include "ColorSwatch.h"

#include "core/l10n/HexColor.h"
#include "core/l10n/KestrumTheme.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>

namespace kestrum {

ColorSwatch::ColorSwatch(const QString& hex, QWidget* parent)
    : QAbstractButton(parent)
    , m_hex(hex)
{
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(hex);
}

void ColorSwatch::setMarked(bool marked)
{
    m_marked = marked;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel in on each side makes the disc 21 across, so its one-pixel outline stays inside
    // the 22-pixel widget.
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A hex that gives no colour is drawn in the accent colour.
    painter.setBrush(colorFromHex(m_hex).value_or(KestrumTheme::accent()));
    QColor outline = palette().color(QPalette::PlaceholderText);
    outline.setAlphaF(0.25f);
    painter.setPen(QPen(outline, 1));
    painter.drawEllipse(disc);
    if (m_marked)
        SymbolIcon::paint(painter, disc.adjusted(5, 5, -5, -5), QStringLiteral("checkmark"), Qt::white);
}

} // namespace kestrum
