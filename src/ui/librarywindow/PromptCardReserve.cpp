/*
 * Keeps cards between turns through guarded pointers, so one destroyed elsewhere reads as null
 * here. Taking a card out hands it to the caller, parking moves it but keeps it held, and dropping
 * schedules its deletion.
 */
#include "PromptCardReserve.h"

#include <QWidget>
#include <utility>

namespace kestrum {

namespace {

// Far below any made card.
constexpr int kParkedAt = QWIDGETSIZE_MAX / 2;

} // namespace

QList<QPointer<PromptCardView>> PromptCardReserve::takeSpares()
{
    return std::exchange(m_spare, {});
}

QHash<QUuid, QPointer<PromptCardView>> PromptCardReserve::takeWaiting()
{
    return std::exchange(m_waiting, {});
}

void PromptCardReserve::addSpare(PromptCardView* card)
{
    m_spare.append(card);
}

void PromptCardReserve::addWaiting(const QUuid& id, PromptCardView* card)
{
    m_waiting.insert(id, card);
}

bool PromptCardReserve::isSpare(PromptCardView* card) const
{
    for (const auto& spare : m_spare) {
        if (spare == card)
            return true;
    }
    return false;
}

PromptCardView* PromptCardReserve::takeSpare(PromptCardLayout layout)
{
    for (qsizetype i = 0; i < m_spare.size(); ++i) {
        PromptCardView* card = m_spare[i];
        // Entries whose card is already deleted are passed over and stay in the list.
        if (!card || card->cardLayout() != layout)
            continue;
        m_spare.removeAt(i);
        return card;
    }
    return nullptr;
}

PromptCardView* PromptCardReserve::takeWaiting(const QUuid& id)
{
    const auto it = m_waiting.constFind(id);
    if (it == m_waiting.cend())
        return nullptr;
    PromptCardView* card = *it;
    m_waiting.erase(it);
    return card;
}

void PromptCardReserve::park()
{
    for (const auto& card : std::as_const(m_spare))
        park(card);
    for (const auto& card : std::as_const(m_waiting))
        park(card);
}

void PromptCardReserve::drop()
{
    // The deletion is only posted, so these pointers are not null yet: without the clearing, a
    // later take could hand out a card about to go.
    for (const auto& card : std::as_const(m_spare))
        discard(card);
    m_spare.clear();
    for (const auto& card : std::as_const(m_waiting))
        discard(card);
    m_waiting.clear();
}

void PromptCardReserve::park(PromptCardView* card)
{
    // Only y changes, so the card keeps its x and size; a hidden card is out of sight already.
    if (card && !card->isHidden())
        card->move(card->x(), kParkedAt);
}

void PromptCardReserve::discard(PromptCardView* card)
{
    if (!card)
        return;
    card->hide();
    card->deleteLater();
}

} // namespace kestrum
