/*
 * Creates the small layouts and widgets from which card layouts are assembled. Widgets made here
 * are children of the card passed in, while layouts come back without a parent and belong to the
 * caller until it adds them to another layout. Text and pictures start out empty and are filled in
 * later.
 */
#include "CardLayoutBlocks.h"

#include "CardCategoryHeader.h"
#include "CardImageView.h"
#include "CardPalette.h"
#include "ElidedLabel.h"
#include "StarRatingView.h"
#include "core/markdown/TextStyle.h"

#include <QBoxLayout>
#include <QSpacerItem>

namespace kestrum::CardLayoutBlocks {

QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void addFlexibleSpace(QBoxLayout* layout, int minimum)
{
    layout->addItem(new QSpacerItem(minimum, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

QHBoxLayout* headerRow(CardCategoryHeader* header, StarRatingView* rating, int spacing, PromptCardParts& parts)
{
    auto* layout = row(spacing);
    // The pointers are recorded so that the card can reach both widgets again after the layout is
    // built.
    parts.header = header;
    parts.rating = rating;
    layout->addWidget(header, 0, Qt::AlignVCenter);
    addFlexibleSpace(layout, 8);
    layout->addWidget(rating, 0, Qt::AlignVCenter);
    return layout;
}

CardImageView* clickableImage(QWidget* card, const PromptCardHandlers& handlers)
{
    auto* image = new CardImageView(card);
    image->setClickable(true);
    // The handler is copied into the connection, so `handlers` need not outlive this call, but its
    // open function must already be set, as it is called unchecked. With the card as context the
    // connection ends when the card is destroyed.
    QObject::connect(image, &CardImageView::clicked, card, [open = handlers.open] { open(); });
    return image;
}

ElidedLabel* dateLabel(QWidget* card)
{
    auto* date = new ElidedLabel(QString(), card);
    date->setFont(textStyleFont(TextStyle::caption2));
    date->setTextOpacity(CardPalette::secondaryOpacity);
    return date;
}

} // namespace kestrum::CardLayoutBlocks
