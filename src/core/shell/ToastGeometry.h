#pragma once

#include <QPoint>
#include <QRect>

// Size and place of the toast panel, in logical pixels.
namespace kestrum::ToastGeometry {

constexpr int panelWidth = 390;
constexpr int textWidth = 312;
constexpr int slideDistance = 14;
constexpr int fadeOutRise = 8;

// The larger of the measured height + 30 and 56, and at least 82 when the
// text measures more than 52 high: the whole text always fits.
int panelHeight(int measuredTextHeight);

// The panel's resting top-left corner: centred horizontally, its bottom edge
// 96 below the top of the available area of the screen.
QPoint restingPosition(const QRect& availableGeometry, int panelHeight);

} // namespace kestrum::ToastGeometry
