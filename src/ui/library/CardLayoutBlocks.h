#pragma once

#include "PromptCardParts.h"

class QBoxLayout;
class QHBoxLayout;
class QWidget;

namespace kestrum {

// Pieces both the compact and the comfortable card layouts are built from.
namespace CardLayoutBlocks {

// A horizontal row without margins.
QHBoxLayout* row(int spacing);
// Space that takes what the row does not need, never narrower than `minimum`.
void addFlexibleSpace(QBoxLayout* layout, int minimum);
// Category header, flexible space, stars: stores both in `parts`.
QHBoxLayout* headerRow(CardCategoryHeader* header, StarRatingView* rating, int spacing, PromptCardParts& parts);
// A picture that opens the prompt when clicked.
CardImageView* clickableImage(QWidget* card, const PromptCardHandlers& handlers);
// The capture date in secondary caption text.
ElidedLabel* dateLabel(QWidget* card);

} // namespace CardLayoutBlocks

} // namespace kestrum
