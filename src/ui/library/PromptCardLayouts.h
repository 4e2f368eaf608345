#pragma once

#include "PromptCardParts.h"
#include "core/library/PromptCardLayout.h"
#include "core/settings/AppLanguage.h"

class QBoxLayout;
class QWidget;

namespace kestrum {

// Builders of the six card layouts. Each fills `root` (the card's own
// layout) with the layout's widgets, parented to `card`, and returns the
// parts the card updates. Texts that do not depend on the prompt are set
// here in `language`; the rest is the card's to fill in.
namespace PromptCardLayouts {

inline constexpr int compactTextPhotoPreviewHeight = 72;

PromptCardParts build(PromptCardLayout layout, QWidget* card, QBoxLayout* root, AppLanguage language,
                      const PromptCardHandlers& handlers);

// The compact ones (defined with them).
PromptCardParts buildCompactText(QWidget* card, QBoxLayout* root, AppLanguage language,
                                 const PromptCardHandlers& handlers, bool withPicture);
PromptCardParts buildMediaCompact(QWidget* card, QBoxLayout* root, AppLanguage language,
                                  const PromptCardHandlers& handlers);
// The comfortable ones.
PromptCardParts buildComfortableText(QWidget* card, QBoxLayout* root, AppLanguage language,
                                     const PromptCardHandlers& handlers, bool withPicture);
PromptCardParts buildScreenshotComfortable(QWidget* card, QBoxLayout* root, AppLanguage language,
                                           const PromptCardHandlers& handlers);

} // namespace PromptCardLayouts

} // namespace kestrum
