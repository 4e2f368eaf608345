#pragma once

#include "ui/library/PromptCardView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>

namespace kestrum {

// The cards a grid keeps while a list's cards are made over several turns:
// spare ones, made for prompts no longer listed and free to show others,
// and waiting ones, of listed prompts made in a later turn. Between turns
// they are parked far below the made cards, out of every layout: hiding a
// card and showing it again costs more than giving it another prompt.
class PromptCardReserve {
public:
    // Takes every spare card out, in the order they were added.
    QList<QPointer<PromptCardView>> takeSpares();
    // Takes every waiting card out, by prompt.
    QHash<QUuid, QPointer<PromptCardView>> takeWaiting();
    void addSpare(PromptCardView* card);
    void addWaiting(const QUuid& id, PromptCardView* card);
    bool isSpare(PromptCardView* card) const;
    bool isWaiting(const QUuid& id) const { return m_waiting.contains(id); }

    // The first spare card of this layout, taken out; null when none.
    PromptCardView* takeSpare(PromptCardLayout layout);
    // This prompt's waiting card, taken out; null when none.
    PromptCardView* takeWaiting(const QUuid& id);

    // Out of sight until a later turn.
    void park();
    // No later turn needs them: they go after this turn.
    void drop();

    static void park(PromptCardView* card);
    // Hidden, and deleted after this turn (a card's own control may be
    // what led here).
    static void discard(PromptCardView* card);

private:
    QList<QPointer<PromptCardView>> m_spare;
    QHash<QUuid, QPointer<PromptCardView>> m_waiting;
};

} // namespace kestrum
