// The three comfortable card layouts: text, text with a photo, and screenshot.
#include "CardActionButton.h"
#include "CardCategoryHeader.h"
#include "CardGhostCopyButton.h"
#include "CardImageView.h"
#include "CardLayoutBlocks.h"
#include "CardPreviewArea.h"
#include "CardTagRow.h"
#include "CardToolbarIconButton.h"
#include "ElidedLabel.h"
#include "PromptCardControls.h"
#include "PromptCardLayouts.h"
#include "StarRatingView.h"

#include <QBoxLayout>

namespace kestrum::PromptCardLayouts {

using namespace CardLayoutBlocks;

namespace {

constexpr int textPadding = 18;
constexpr int mediaPadding = 14;
constexpr int previewLines = 7;
constexpr int loadingMinHeight = 20;
// Written with floating-point literals, since integer division would give 2 instead of about 2.29.
constexpr qreal screenshotAspect = 16.0 / 7.0;

// Category group, spacer, stars; the category label in bold body text.
QHBoxLayout* header(QWidget* card, AppLanguage language, const PromptCardHandlers& handlers, PromptCardParts& parts)
{
    // The caller places the returned row: the plain text card adds it as it is, while the photo
    // card first gives it margins of its own.
    auto* category = new CardCategoryHeader(12, 7, card);
    auto* rating = PromptCardControls::premiumRating(card, language, handlers);
    return headerRow(category, rating, 10, parts);
}

CardImageView* picture(QWidget* card, qreal aspect, const PromptCardHandlers& handlers)
{
    // The ratio is the caller's choice: 1.0 for the photo of a text card, screenshotAspect for a
    // screenshot.
    auto* image = clickableImage(card, handlers);
    image->setAspectRatio(aspect);
    image->setTextBackground(1.0);
    return image;
}

// Preview, tag line (the card hides it when there are no tags), footer.
void textBody(QWidget* card, QVBoxLayout* column, AppLanguage language, const PromptCardHandlers& handlers,
              PromptCardParts& parts)
{
    parts.preview = new CardPreviewArea(previewLines, 0, loadingMinHeight, card);
    // The handler is captured by copy, because `handlers` is only a reference and the click comes
    // long after this function has returned. With `card` as the context object the connection ends
    // when the card is destroyed. The handler is called unchecked, so it must be callable.
    QObject::connect(parts.preview, &CardPreviewArea::clicked, card, [open = handlers.open] { open(); });
    column->addWidget(parts.preview);

    parts.tags = new CardTagRow(CardTagRow::Mode::fitting, card);
    parts.tags->setOnTagSelected(handlers.selectTag);
    column->addWidget(parts.tags);

    // The order of the calls is the order on screen: the copy button leads, then the flexible
    // space, then favourite, archive and delete.
    auto* footer = row(7);
    parts.ghostCopy = PromptCardControls::ghostCopyButton(card, language, handlers);
    parts.favorite = PromptCardControls::favoriteButton(card, handlers);
    parts.archive = PromptCardControls::archiveButton(card, handlers);
    parts.remove = PromptCardControls::deleteButton(card, language, handlers);
    footer->addWidget(parts.ghostCopy);
    addFlexibleSpace(footer, 0);
    footer->addWidget(parts.favorite);
    footer->addWidget(parts.archive);
    footer->addWidget(parts.remove);
    column->addLayout(footer);
}

} // namespace

// Builds the widgets as children of `card`, hangs their layouts under `root` and returns the
// pointers the card needs later. Both variants share header() and textBody(); parts.image is
// assigned only when `withPicture` is true.
PromptCardParts buildComfortableText(QWidget* card, QBoxLayout* root, AppLanguage language,
                                     const PromptCardHandlers& handlers, bool withPicture)
{
    PromptCardParts parts;
    if (!withPicture) {
        auto* column = new QVBoxLayout;
        column->setContentsMargins(textPadding, textPadding, textPadding, textPadding);
        column->setSpacing(12);
        column->addLayout(header(card, language, handlers, parts));
        textBody(card, column, language, handlers, parts);
        // The column has no parent until this call, which hands it and its nested layouts to
        // `root`.
        root->addLayout(column);
        return parts;
    }

    // No margins and no spacing here, so the picture can fill the full width of the column. The
    // gaps come from the neighbours' own margins instead: 12 under the header and 14 above the
    // preview.
    auto* media = new QVBoxLayout;
    media->setContentsMargins(0, 0, 0, 0);
    media->setSpacing(0);
    auto* top = header(card, language, handlers, parts);
    top->setContentsMargins(mediaPadding, mediaPadding, mediaPadding, 12);
    media->addLayout(top);
    parts.image = picture(card, 1.0, handlers);
    media->addWidget(parts.image);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(mediaPadding, mediaPadding, mediaPadding, mediaPadding);
    body->setSpacing(12);
    textBody(card, body, language, handlers, parts);
    media->addLayout(body);
    root->addLayout(media);
    return parts;
}

// Stacks the picture, a row with stars and date, and a row with the buttons. There is no category
// header, so the rating is stored in `parts` directly here.
PromptCardParts buildScreenshotComfortable(QWidget* card, QBoxLayout* root, AppLanguage language,
                                           const PromptCardHandlers& handlers)
{
    PromptCardParts parts;
    auto* media = new QVBoxLayout;
    media->setContentsMargins(0, 0, 0, 0);
    media->setSpacing(0);

    parts.image = picture(card, screenshotAspect, handlers);
    // The picture tops the card, so its upper corners are rounded and the lower ones stay square
    // against the row below.
    parts.image->setCornerRadii(16, 16, 0, 0);
    media->addWidget(parts.image);

    auto* info = row(8);
    info->setContentsMargins(mediaPadding, 10, mediaPadding, 10);
    parts.rating = PromptCardControls::screenshotPremiumRating(card, language, handlers);
    parts.date = dateLabel(card);
    // With the Minimum policy the layout treats the size hint as the least width, so a narrow card
    // does not squeeze the date.
    parts.date->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    info->addWidget(parts.rating, 0, Qt::AlignVCenter);
    addFlexibleSpace(info, 0);
    info->addWidget(parts.date, 0, Qt::AlignVCenter);
    media->addLayout(info);

    auto* actions = row(8);
    // The top margin is 0 because the row above already ends with a margin of 10, which is the
    // whole gap between the two rows.
    actions->setContentsMargins(mediaPadding, 0, mediaPadding, mediaPadding);
    parts.addPrompt = PromptCardControls::screenshotAddPromptButton(card, language, handlers);
    parts.remove = PromptCardControls::deleteButton(card, language, handlers);
    // Stretch 1 gives this button all the spare width; the delete button keeps its own size.
    actions->addWidget(parts.addPrompt, 1, Qt::AlignVCenter);
    actions->addWidget(parts.remove, 0, Qt::AlignVCenter);
    media->addLayout(actions);

    root->addLayout(media);
    return parts;
}

} // namespace kestrum::PromptCardLayouts
