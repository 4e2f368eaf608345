// The three compact card layouts: text, text with a photo, and screenshot.
#include "CardActionButton.h"
#include "CardCategoryHeader.h"
#include "CardImageView.h"
#include "CardLayoutBlocks.h"
#include "CardMetadataChip.h"
#include "CardPalette.h"
#include "CardPreviewArea.h"
#include "CardTagRow.h"
#include "CardToolbarIconButton.h"
#include "ElidedLabel.h"
#include "PromptCardControls.h"
#include "PromptCardLayouts.h"
#include "StarRatingView.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"

#include <QBoxLayout>

namespace kestrum::PromptCardLayouts {

using namespace CardLayoutBlocks;

namespace {

constexpr int padding = 14;
constexpr int detailsPadding = 12;
constexpr int leadingColumnWidth = 142;
constexpr int previewLines = 4;

// Category, spacer, small stars.
QHBoxLayout* headerRow(QWidget* card, AppLanguage language, const PromptCardHandlers& handlers, PromptCardParts& parts)
{
    auto* category = new CardCategoryHeader(11, 6, card);
    auto* rating = PromptCardControls::compactRating(card, language, handlers);
    // The qualifier is required: an unqualified name would find this function first and stop
    // there, and its parameters do not match these arguments.
    return CardLayoutBlocks::headerRow(category, rating, 8, parts);
}

// Two tags, spacer, the four icon buttons.
QHBoxLayout* footerRow(QWidget* card, AppLanguage language, const PromptCardHandlers& handlers, PromptCardParts& parts)
{
    auto* footer = row(8);
    parts.tags = new CardTagRow(CardTagRow::Mode::firstTwo, card);
    parts.tags->setOnTagSelected(handlers.selectTag);
    footer->addWidget(parts.tags, 0, Qt::AlignVCenter);
    addFlexibleSpace(footer, 0);
    // The buttons get a row of their own so that they can use 6 where the footer uses 8.
    auto* buttons = row(6);
    parts.copy = PromptCardControls::copyButton(card, language, handlers);
    parts.favorite = PromptCardControls::favoriteButton(card, handlers);
    parts.archive = PromptCardControls::archiveButton(card, handlers);
    parts.remove = PromptCardControls::deleteButton(card, language, handlers);
    // The casts give the braced list a single element type, without which the loop could not
    // deduce one from pointers to different classes. The list order is the order on screen.
    for (QWidget* button : {static_cast<QWidget*>(parts.copy), static_cast<QWidget*>(parts.favorite),
                            static_cast<QWidget*>(parts.archive), static_cast<QWidget*>(parts.remove)})
        buttons->addWidget(button);
    footer->addLayout(buttons);
    return footer;
}

} // namespace

// Stacks header, middle and footer with a spacing of 10. `withPicture` changes only the middle
// part, and parts.image is assigned only in that case.
PromptCardParts buildCompactText(QWidget* card, QBoxLayout* root, AppLanguage language,
                                 const PromptCardHandlers& handlers, bool withPicture)
{
    PromptCardParts parts;
    auto* column = new QVBoxLayout;
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(10);
    column->addLayout(headerRow(card, language, handlers, parts));

    if (withPicture) {
        auto* middle = row(10);
        parts.image = clickableImage(card, handlers);
        // The photo is a square, and the same constant goes to the preview beside it, so changing
        // it alters both together.
        parts.image->setFixedSize(compactTextPhotoPreviewHeight, compactTextPhotoPreviewHeight);
        parts.image->setCornerRadii(8, 8, 8, 8);
        parts.preview = new CardPreviewArea(previewLines, compactTextPhotoPreviewHeight, 0, card);
        // Top alignment keeps photo and text level at their upper edges when their heights differ.
        // The photo has stretch 0 and the preview 1, so the text takes the width that remains.
        middle->addWidget(parts.image, 0, Qt::AlignTop);
        middle->addWidget(parts.preview, 1, Qt::AlignTop);
        column->addLayout(middle);
    } else {
        parts.preview = new CardPreviewArea(previewLines, 0, 16, card);
        column->addWidget(parts.preview);
    }
    // Connected after the branches because each of them creates its own preview. The handler is
    // copied into the lambda, as the `handlers` reference need not outlive this call.
    QObject::connect(parts.preview, &CardPreviewArea::clicked, card, [open = handlers.open] { open(); });

    column->addLayout(footerRow(card, language, handlers, parts));
    root->addLayout(column);
    return parts;
}

// Puts the picture in a fixed column on the left and the details in the rest of the width. The
// details run from title through chips to buttons, and the pointers go back in `parts` so that the
// card can update them.
PromptCardParts buildMediaCompact(QWidget* card, QBoxLayout* root, AppLanguage language,
                                  const PromptCardHandlers& handlers)
{
    PromptCardParts parts;
    auto* whole = row(0);

    parts.image = clickableImage(card, handlers);
    parts.image->setFixedWidth(leadingColumnWidth);
    // The width is fixed, but the height may grow, so the picture follows the height of the
    // details beside it.
    parts.image->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Only the two corners on the left edge are rounded, as the right edge meets the details
    // column.
    parts.image->setCornerRadii(16, 0, 0, 16);
    parts.image->setTextBackground(0.65);
    whole->addWidget(parts.image);

    auto* details = new QVBoxLayout;
    details->setContentsMargins(detailsPadding, detailsPadding, detailsPadding, detailsPadding);
    details->setSpacing(8);

    // One text serves both the title and the type chip below.
    const QString screenshots = L10n::text(QStringLiteral("screenshotOnly"), language);
    parts.typeTitle = new ElidedLabel(screenshots, card);
    QFont titleFont = textStyleFont(TextStyle::caption);
    // The weight is set before setFont(), since the label gets its own copy of the font; later
    // changes to titleFont would not reach it.
    titleFont.setWeight(QFont::DemiBold);
    parts.typeTitle->setFont(titleFont);
    // This takes effect because the label is given no colour here; ElidedLabel ignores the opacity
    // once a valid colour is set.
    parts.typeTitle->setTextOpacity(CardPalette::secondaryOpacity);
    details->addWidget(parts.typeTitle);

    auto* chips = row(6);
    parts.typeChip = new CardMetadataChip(screenshots, QStringLiteral("photo"), card);
    parts.sourceChip = new CardMetadataChip(QString(), QStringLiteral("app.fill"), card);
    parts.date = dateLabel(card);
    chips->addWidget(parts.typeChip);
    chips->addWidget(parts.sourceChip);
    addFlexibleSpace(chips, 0);
    chips->addWidget(parts.date);
    details->addLayout(chips);
    // The stretch takes the spare height, which holds title and chips at the top and pushes the
    // buttons to the bottom.
    details->addStretch(1);

    auto* actions = row(6);
    parts.primary = PromptCardControls::primaryActionButton(card, language, handlers);
    parts.open = PromptCardControls::actionButton(card, QStringLiteral("arrow.up.left.and.arrow.down.right"),
                                                  QStringLiteral("open"), language, handlers.open);
    parts.favoriteSquare = PromptCardControls::actionButton(card, QStringLiteral("heart"),
                                                            QStringLiteral("favoriteAction"), language, handlers.favorite);
    // Only the primary button stretches; the two beside it keep their own width.
    actions->addWidget(parts.primary, 1);
    actions->addWidget(parts.open);
    actions->addWidget(parts.favoriteSquare);
    details->addLayout(actions);

    // Stretch 1 gives the details all the width the picture column leaves.
    whole->addLayout(details, 1);
    root->addLayout(whole);
    return parts;
}

} // namespace kestrum::PromptCardLayouts
