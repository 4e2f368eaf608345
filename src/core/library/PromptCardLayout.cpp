/*
 * Picks a card arrangement from density and capture type, then answers questions about the one
 * picked. The predicates need only the layout, so a caller can keep that value and drop the mode
 * and type it came from.
 */
#include "PromptCardLayout.h"

namespace kestrum {

PromptCardLayout promptCardLayout(PromptDisplayMode mode, PromptCaptureType type)
{
    const bool compact = mode == PromptDisplayMode::compact;
    switch (type) {
    case PromptCaptureType::textWithScreenshot:
        return compact ? PromptCardLayout::textPhotoCompact : PromptCardLayout::textPhotoComfortable;
    case PromptCaptureType::screenshot:
        return compact ? PromptCardLayout::mediaCompact : PromptCardLayout::screenshotComfortable;
    // Breaks out instead of returning, so text and a value outside the enum both reach the text
    // layouts below.
    case PromptCaptureType::text: break;
    }
    return compact ? PromptCardLayout::compactText : PromptCardLayout::comfortableText;
}

bool isCompactLayout(PromptCardLayout layout)
{
    switch (layout) {
    case PromptCardLayout::compactText:
    case PromptCardLayout::textPhotoCompact:
    case PromptCardLayout::mediaCompact: return true;
    case PromptCardLayout::comfortableText:
    case PromptCardLayout::textPhotoComfortable:
    case PromptCardLayout::screenshotComfortable: return false;
    }
    return false;
}

bool layoutShowsText(PromptCardLayout layout)
{
    // Tests by exclusion: a layout added to the enum counts as showing text, and below as showing
    // a picture, until it is named here.
    return layout != PromptCardLayout::mediaCompact && layout != PromptCardLayout::screenshotComfortable;
}

bool layoutShowsPicture(PromptCardLayout layout)
{
    return layout != PromptCardLayout::compactText && layout != PromptCardLayout::comfortableText;
}

} // namespace kestrum
