#include "core/shell/ToastGeometry.h"

#include <algorithm>

namespace kestrum::ToastGeometry {

int panelHeight(int measuredTextHeight)
{
    // Up to three lines the panel keeps its fixed steps; a longer text (a
    // language with long words, several refused hot keys) makes it taller
    // instead of being cut.
    if (measuredTextHeight > 52)
        return std::max(82, measuredTextHeight + 30);
    return std::max(measuredTextHeight + 30, 56);
}

QPoint restingPosition(const QRect& availableGeometry, int panelHeight)
{
    const int x = availableGeometry.x() + availableGeometry.width() / 2 - panelWidth / 2;
    const int y = availableGeometry.y() + 96 - panelHeight;
    return {x, y};
}

} // namespace kestrum::ToastGeometry
