#pragma once

#include <QString>
#include <functional>


namespace kestrum {

class CardActionButton;
class CardCategoryHeader;
class CardGhostCopyButton;
class CardImageView;
class CardMetadataChip;
class CardPreviewArea;
class CardTagRow;
class CardToolbarIconButton;
class ElidedLabel;
class StarRatingView;

// What a card's controls call; the card turns these into its callbacks.
struct PromptCardHandlers {
    std::function<void()> open;
    std::function<bool()> copy;
    std::function<void()> favorite;
    std::function<void()> archive;
    std::function<void()> askDelete;
    std::function<void(int)> rate;
    std::function<void(const QString&)> selectTag;
};

// The parts of one card layout that change with the prompt. A part the
// layout does not have is null.
struct PromptCardParts {
    CardCategoryHeader* header = nullptr;
    StarRatingView* rating = nullptr;
    CardPreviewArea* preview = nullptr;
    CardTagRow* tags = nullptr;
    CardImageView* image = nullptr;
    CardToolbarIconButton* copy = nullptr;
    CardToolbarIconButton* favorite = nullptr;
    CardToolbarIconButton* archive = nullptr;
    CardToolbarIconButton* remove = nullptr;
    CardGhostCopyButton* ghostCopy = nullptr;
    CardActionButton* primary = nullptr;
    CardActionButton* open = nullptr;
    CardActionButton* favoriteSquare = nullptr;
    CardActionButton* addPrompt = nullptr;
    CardMetadataChip* typeChip = nullptr;
    CardMetadataChip* sourceChip = nullptr;
    ElidedLabel* typeTitle = nullptr;
    ElidedLabel* date = nullptr;
};

} // namespace kestrum
