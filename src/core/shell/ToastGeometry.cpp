#include "core/shell/ToastGeometry.h"

#include <algorithm>

namespace kestrum::ToastGeometry {

int panelHeight(int measuredTextHeight)
{
    if (measuredTextHeight > 52)
        return 82;
    return std::max(measuredTextHeight + 30, 56);
}

QPoint restingPosition(const QRect& availableGeometry, int panelHeight)
{
    const int x = availableGeometry.x() + availableGeometry.width() / 2 - panelWidth / 2;
    const int y = availableGeometry.y() + 96 - panelHeight;
    return {x, y};
}

} // namespace kestrum::ToastGeometry
