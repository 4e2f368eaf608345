#pragma once

#include "PromptCardParts.h"
#include "core/settings/AppLanguage.h"

class QWidget;

namespace kestrum {

// The card's fixed controls, shared by its layouts: the four round icon
// buttons of the text cards, the three star ratings, and the buttons of the
// screenshot cards. Each is wired to its handler; the card sets the parts
// that follow the prompt (favourite and archive looks, the rating).
namespace PromptCardControls {

CardToolbarIconButton* copyButton(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers);
CardToolbarIconButton* favoriteButton(QWidget* parent, const PromptCardHandlers& handlers);
CardToolbarIconButton* archiveButton(QWidget* parent, const PromptCardHandlers& handlers);
CardToolbarIconButton* deleteButton(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers);
CardGhostCopyButton* ghostCopyButton(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers);

StarRatingView* compactRating(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers);
StarRatingView* premiumRating(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers);
StarRatingView* screenshotPremiumRating(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers);

CardActionButton* primaryActionButton(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers);
// actionButton(symbol:key:action:tint:) of the compact screenshot card.
CardActionButton* actionButton(QWidget* parent, const QString& symbol, const QString& key, AppLanguage language,
                               std::function<void()> action);
CardActionButton* screenshotAddPromptButton(QWidget* parent, AppLanguage language,
                                            const PromptCardHandlers& handlers);

// The favourite and archive looks for the prompt's flags.
void showFavorite(CardToolbarIconButton* button, bool isFavorite, AppLanguage language);
void showArchived(CardToolbarIconButton* button, bool isArchived, AppLanguage language);
void showFavorite(CardActionButton* button, bool isFavorite, AppLanguage language);

} // namespace PromptCardControls

} // namespace kestrum
