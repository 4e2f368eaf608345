#pragma once

#include "CardTagOrder.h"
#include "TextWidthMeasurer.h"

namespace kestrum {

// Which chips of a card's single tag line fit a width. Each chip costs its
// name's measured width, rounded up, plus 32 for its "#", inner spacing and
// padding; every chip after the first adds the line's spacing of 7. The
// line stops at the first chip that does not fit, even if a later, shorter
// one would; the active tag (first in the order) is always kept.
// A width that is not a number fits nothing but the active tag.
QStringList comfortableTagsFitting(qreal width, const CardTagOrder& order, const TextWidthMeasurer& measurer);

namespace CardTagFitting {
inline constexpr qreal chipExtra = 32;
inline constexpr qreal chipSpacing = 7;
} // namespace CardTagFitting

} // namespace kestrum
