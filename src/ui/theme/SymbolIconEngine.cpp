/*
 * Answers an icon's paint and pixmap requests by drawing one stored symbol anew each time, with
 * the colour chosen for the mode. The on or off state changes nothing, and no drawn picture is
 * kept here.
 */
#include "SymbolIconEngine.h"

#include "SymbolIcon.h"
#include "core/l10n/SymbolGlyphs.h"

#include <QPainter>

namespace kestrum {

SymbolIconEngine::SymbolIconEngine(const QString& symbol, const QColor& color)
    : m_symbol(symbol)
    , m_color(color)
{
}

QColor SymbolIconEngine::colorFor(QIcon::Mode mode) const
{
    QColor c = m_color;
    // The alpha is scaled rather than replaced, so a colour at 0.5 fades to 0.2.
    if (mode == QIcon::Disabled)
        c.setAlphaF(c.alphaF() * 0.4f);
    return c;
}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    SymbolIcon::paint(*painter, rect, m_symbol, colorFor(mode));
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap SymbolIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale)
{
    // QIcon hands over the size in device pixels.
    const qreal dpr = scale > 0 ? scale : 1.0;
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(dpr);
    QPainter painter(&pm);
    // The painter works in logical units: 48 device pixels at scale 2 are painted as a 24-unit
    // square.
    SymbolIcon::paint(painter, QRectF(QPointF(0, 0), QSizeF(size) / dpr), m_symbol, colorFor(mode));
    painter.end();
    return pm;
}

QIconEngine* SymbolIconEngine::clone() const
{
    // Symbol and colour are the engine's whole state.
    return new SymbolIconEngine(m_symbol, m_color);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("kestrum-symbol");
}

bool SymbolIconEngine::isNull()
{
    return !SymbolGlyphs::contains(m_symbol);
}

} // namespace kestrum
