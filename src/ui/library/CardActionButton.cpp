/*
 * Paints and sizes one button in three looks chosen by the kind given at construction. The setters
 * store a value and ask for a repaint, and for a new layout where the width depends on it. The
 * base class's pressed and released signals drive the pressed look, and its clicked signal runs
 * the stored action. The size hints and the painting of the outlined kind use the same font,
 * spacing and side margins, so a change to one must be made in the other.
 */
#include "CardActionButton.h"

#include "CardPressStyle.h"
#include "PlainText.h"
#include "SymbolView.h"
#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kestrum {

namespace {

constexpr int squareWidth = 30;
constexpr int rowHeight = 36;
constexpr qreal symbolFontSize = 13;
constexpr qreal titleSpacing = 5;

QFont outlinedFont()
{
    QFont font = textStyleFont(TextStyle::caption);
    font.setWeight(QFont::DemiBold);
    return font;
}

qreal radiusOf(CardActionButton::Kind kind)
{
    return kind == CardActionButton::Kind::primary ? 9 : 8;
}

} // namespace

CardActionButton::CardActionButton(Kind kind, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_symbol(symbol)
{
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by clicking, so a mouse click does not bring up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    // The square kind cannot be resized by a layout. The others widen with their row; the primary
    // kind may also grow taller than its hint, while the outlined one keeps the row height.
    if (kind == Kind::square)
        setFixedSize(squareWidth, rowHeight);
    else
        setSizePolicy(QSizePolicy::Expanding, kind == Kind::primary ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The action is looked up at click time, so setAction may replace it at any point without
        // reconnecting.
        if (m_action)
            m_action();
    });
    connect(this, &QAbstractButton::pressed, this, [this] {
        m_pressAmount = 1;
        update();
    });
    // QAbstractButton also emits released when the pointer is dragged off a held button, so the
    // pressed look goes away then as well, without a click.
    connect(this, &QAbstractButton::released, this, [this] {
        m_pressAmount = 0;
        update();
    });
}

void CardActionButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void CardActionButton::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

void CardActionButton::setTitle(const QString& title)
{
    m_title = title;
    // The outlined kind's size hint includes the title's width, so the layout has to ask for it
    // again.
    updateGeometry();
    update();
}

void CardActionButton::setHelpText(const QString& text)
{
    // Given again at every rebinding of its card; only this sets both.
    if (text == accessibleName())
        return;
    // The accessible name holds the text exactly as given, which is why the check above compares
    // with it and not with the tooltip.
    setToolTip(PlainText::toolTip(text));
    setAccessibleName(text);
}

QSize CardActionButton::sizeHint() const
{
    if (m_kind == Kind::square)
        return QSize(squareWidth, rowHeight);
    if (m_kind == Kind::primary)
        return QSize(rowHeight, rowHeight);
    const int icon = SymbolView::symbolSide(outlinedFont().pixelSize());
    // The 24 is 12 pixels of room on either side. With a 14 pixel icon and an 80 pixel title the
    // width is 14 + 5 + 80 + 24 = 123; rounding up keeps a fraction from eliding the title.
    const qreal w = icon + titleSpacing + QFontMetricsF(outlinedFont()).horizontalAdvance(m_title) + 24;
    return QSize(int(std::ceil(w)), rowHeight);
}

QSize CardActionButton::minimumSizeHint() const
{
    // The outlined kind may be squeezed down to 36 pixels, since its title is elided when painted;
    // the other two have no text to shorten.
    return m_kind == Kind::outlined ? QSize(rowHeight, rowHeight) : sizeHint();
}

void CardActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF area(rect());
    const qreal radius = radiusOf(m_kind);
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);

    const QColor accent = KestrumTheme::accent();
    switch (m_kind) {
    case Kind::square: {
        painter.fillPath(shape, KestrumTheme::controlFill(palette()));
        // Pressing lays the same fill on a second time, which deepens it as far as the colour is
        // translucent.
        if (m_pressAmount > 0)
            painter.fillPath(shape, KestrumTheme::controlFill(palette()));
        const QColor color = m_tint.isValid() ? m_tint : KestrumTheme::primary(palette());
        const int side = SymbolView::symbolSide(symbolFontSize);
        SymbolIcon::paint(painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), m_symbol, color);
        break;
    }
    case Kind::primary: {
        QColor fill = accent;
        if (m_pressAmount > 0)
            fill = fill.darker(110);
        painter.fillPath(shape, fill);
        const int side = SymbolView::symbolSide(symbolFontSize);
        SymbolIcon::paint(painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), m_symbol,
                          Qt::white);
        break;
    }
    case Kind::outlined: {
        CardPressStyle{accent}.begin(painter, area, shape, m_pressAmount);
        QColor stroke = accent;
        stroke.setAlphaF(0.5f);
        painter.setPen(QPen(stroke, 1.0));
        painter.setBrush(Qt::NoBrush);
        // Moving the rectangle in by half the pen width puts the one pixel line wholly inside the
        // widget, and the radius shrinks by the same half to stay concentric with the shape.
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        const QFont font = outlinedFont();
        const QFontMetricsF metrics(font);
        const int icon = SymbolView::symbolSide(font.pixelSize());
        // What is left for the title: a 100 pixel button with a 14 pixel icon has 100 - 24 - 14 -
        // 5 = 57. The result can be negative in a very narrow button, hence the floor of 0 below.
        const qreal available = width() - 24 - icon - titleSpacing;
        const QString title = metrics.elidedText(m_title, Qt::ElideRight, qMax<qreal>(0, available));
        const qreal content = icon + titleSpacing + metrics.horizontalAdvance(title);
        qreal x = (width() - content) / 2.0;
        SymbolIcon::paint(painter, QRectF(x, (height() - icon) / 2.0, icon, icon), m_symbol, accent);
        x += icon + titleSpacing;
        painter.setFont(font);
        painter.setPen(accent);
        // drawText takes the baseline, not the top. At height 36 with ascent 12 and descent 4 it
        // lies at 18 + 4 = 22, so the text covers 10 to 26, centred.
        painter.drawText(QPointF(x, height() / 2.0 + (metrics.ascent() - metrics.descent()) / 2.0), title);
        break;
    }
    }
    // Drawn last, over whichever kind was painted; the inset of 0.75 is half the pen, so the ring
    // is not clipped.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    }
}

} // namespace kestrum
