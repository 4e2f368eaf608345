/*
 * Puts a card's tags into display order by moving the active one to the front.
 */
#include "CardTagOrder.h"

#include "SameText.h"

namespace kestrum {

CardTagOrder CardTagOrder::withActiveFirst(const QStringList& tags, const std::optional<QString>& activeTag)
{
    CardTagOrder order{tags, false};
    if (!activeTag)
        return order;
    // With tags a, b, C and the active tag "c", the order becomes C, a, b. The loop stops at the
    // first match, so a later duplicate stays in place.
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (sameTextIgnoringCase(tags[i], *activeTag)) {
            order.names.move(i, 0);
            order.firstIsActive = true;
            break;
        }
    }
    return order;
}

CardTagOrder CardTagOrder::firstTwo() const
{
    return CardTagOrder{names.mid(0, 2), firstIsActive};
}

} // namespace kestrum
