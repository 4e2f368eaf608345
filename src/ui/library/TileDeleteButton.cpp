/*
 * Draws a disc with a trash symbol through TileDiscPainter, sized once in the constructor and
 * filled a little darker while the button is held down.
 */
#include "TileDeleteButton.h"

#include "TileDiscPainter.h"
#include "core/l10n/KestrumTheme.h"

#include <QPainter>

namespace kestrum {

TileDeleteButton::TileDeleteButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Delete screenshot"));
}

void TileDeleteButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor surface = KestrumTheme::floatingControlSurface();
    // darker(108) divides the fill's brightness by 1.08, so a value of 255 drops to about 236.
    TileDiscPainter::paint(painter, rect(), QStringLiteral("trash"), isDown() ? surface.darker(108) : surface);
}

} // namespace kestrum
