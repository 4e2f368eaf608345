/*
 * Draws a pick box that shows what setPicked() last gave it; a click does not change m_picked, so
 * the owner has to set the new state.
 */
#include "TileCheckbox.h"

#include "TileDiscPainter.h"
#include "core/l10n/KestrumTheme.h"

#include <QPainter>

namespace kestrum {

TileCheckbox::TileCheckbox(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Select for delete"));
}

void TileCheckbox::setPicked(bool picked)
{
    // m_picked is separate from QAbstractButton's own checked state, which is not used here.
    if (picked == m_picked)
        return;
    m_picked = picked;
    update();
}

void TileCheckbox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TileDiscPainter::paint(painter, rect(), m_picked ? QStringLiteral("checkmark") : QString(),
                           KestrumTheme::floatingControlSurface());
}

} // namespace kestrum
