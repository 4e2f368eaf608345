#pragma once

#include "PromptDisplayMode.h"
#include "core/store/PromptCaptureType.h"

namespace kestrum {

// The six arrangements of a prompt card: one per density and capture type.
enum class PromptCardLayout {
    compactText,          // header, four-line preview, two tags, icon buttons
    textPhotoCompact,     // the same with a 72 x 72 picture beside the preview
    mediaCompact,         // picture column beside the details of a screenshot
    comfortableText,      // header, seven-line preview, a line of tags, footer
    textPhotoComfortable, // header, a square picture, then the text part
    screenshotComfortable // a 16:7 picture, rating and date, add and delete
};

// The layout for a density and a capture type (a type the store does not
// know is read as text before it gets here).
PromptCardLayout promptCardLayout(PromptDisplayMode mode, PromptCaptureType type);

bool isCompactLayout(PromptCardLayout layout);
// Whether the layout shows the prompt's text (all but the two screenshot ones).
bool layoutShowsText(PromptCardLayout layout);
// Whether the layout shows the prompt's picture.
bool layoutShowsPicture(PromptCardLayout layout);

} // namespace kestrum
