/*
 * Shows the mark in a widget by handing the centred square from logoRect to KestrumLogoPainter on
 * each paint.
 */
#include "KestrumLogo.h"

#include "KestrumLogoPainter.h"

#include <QPainter>

namespace kestrum {

KestrumLogo::KestrumLogo(bool showBackground, QWidget* parent)
    : QWidget(parent)
    , m_showBackground(showBackground)
{
    setAccessibleName(QStringLiteral("Kestrum"));
    // The height-for-width flag goes with heightForWidth, which answers with the width itself and
    // so asks for a square.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void KestrumLogo::setShowBackground(bool show)
{
    if (m_showBackground == show)
        return;
    m_showBackground = show;
    update();
}

// A 100 by 60 widget gives a side of 60 at (20, 0).
QRectF KestrumLogo::logoRect() const
{
    const qreal side = qMin(width(), height());
    return QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side);
}

QSize KestrumLogo::sizeHint() const
{
    return {64, 64};
}

void KestrumLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KestrumLogoPainter::paint(painter, logoRect(), m_showBackground);
}

} // namespace kestrum
