#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>

namespace kestrum {

// Shared looks of the library toolbar's controls.
namespace ToolbarStyle {

inline constexpr qreal horizontalPadding = 14;
inline constexpr qreal spacing = 10;
inline constexpr qreal cornerRadius = 16;

// The grey of the menu titles, chevrons, magnifier and clear-all label.
QColor controlTextGrey();
// Symbols at the left of the menus take the text colour.
QColor symbolColor(const QPalette& palette);
// Menu titles and the clear-all label: system font 13.
QFont titleFont();
// The floating control's outline, for the pressed wash.
QPainterPath controlShape(const QRectF& control);
QColor pressedWash(const QPalette& palette);

} // namespace ToolbarStyle

} // namespace kestrum
