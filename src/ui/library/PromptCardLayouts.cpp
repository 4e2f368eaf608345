/*
 * Picks the builder for a layout and passes everything else through unchanged. The six layouts
 * share four builders: the text ones, compact and comfortable, also serve their photo versions
 * through the final withPicture flag.
 */
#include "PromptCardLayouts.h"

namespace kestrum::PromptCardLayouts {

PromptCardParts build(PromptCardLayout layout, QWidget* card, QBoxLayout* root, AppLanguage language,
                      const PromptCardHandlers& handlers)
{
    switch (layout) {
    case PromptCardLayout::compactText: return buildCompactText(card, root, language, handlers, false);
    case PromptCardLayout::textPhotoCompact: return buildCompactText(card, root, language, handlers, true);
    case PromptCardLayout::mediaCompact: return buildMediaCompact(card, root, language, handlers);
    case PromptCardLayout::comfortableText: return buildComfortableText(card, root, language, handlers, false);
    case PromptCardLayout::textPhotoComfortable: return buildComfortableText(card, root, language, handlers, true);
    case PromptCardLayout::screenshotComfortable: return buildScreenshotComfortable(card, root, language, handlers);
    }
    // Reached only by a value outside the listed cases, which then gets the comfortable text card.
    return buildComfortableText(card, root, language, handlers, false);
}

} // namespace kestrum::PromptCardLayouts
