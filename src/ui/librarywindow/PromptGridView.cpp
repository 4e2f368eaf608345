#include "PromptGridView.h"

#include "core/async/TurnBudget.h"
#include "core/librarywindow/PromptGridLayout.h"
#include "ui/theme/LayOutNow.h"
#include "ui/theme/ShownTogether.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

namespace kestrum {

namespace {

// Cards are made this far below the visible part, so scrolling finds them ready.
constexpr int lookAhead = 600;

} // namespace

PromptGridView::PromptGridView(QScrollArea* scroller, QWidget* parent)
    : QWidget(parent)
    , m_scroller(scroller)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QMargins shadow = PromptCardView::shadowMargins();
    const int hGap = std::max(0, PromptGridLayout::spacing - shadow.left() - shadow.right());
    const int vGap = std::max(0, PromptGridLayout::spacing - shadow.top() - shadow.bottom());

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(hGap);
    m_grid->setVerticalSpacing(vGap);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    outer->addLayout(m_grid);

    m_columns = new QHBoxLayout;
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(hGap);
    m_left = new QVBoxLayout;
    m_right = new QVBoxLayout;
    for (QVBoxLayout* column : {m_left, m_right}) {
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(vGap);
        column->setAlignment(Qt::AlignTop);
        m_columns->addLayout(column, 1);
    }
    outer->addLayout(m_columns);
    outer->addStretch(1);

    if (m_scroller) {
        connect(m_scroller->verticalScrollBar(), &QScrollBar::valueChanged, this, &PromptGridView::scheduleFill);
        connect(m_scroller->verticalScrollBar(), &QScrollBar::rangeChanged, this, &PromptGridView::scheduleFill);
    }
}

void PromptGridView::clearLayout()
{
    for (QLayout* layout : {static_cast<QLayout*>(m_grid), static_cast<QLayout*>(m_left),
                            static_cast<QLayout*>(m_right)}) {
        while (QLayoutItem* item = layout->takeAt(0))
            delete item;
    }
}

void PromptGridView::setItems(const QList<QUuid>& items, PromptDisplayMode mode, AppLanguage language,
                              const std::optional<QString>& activeTag, const HeightFor& heightFor,
                              const DataFor& dataFor, const ActionsFor& actionsFor)
{
    const bool restyle = mode != m_mode || language != m_language;
    m_items = items;
    m_mode = mode;
    m_language = language;
    m_activeTag = activeTag;
    m_heightFor = heightFor;
    m_dataFor = dataFor;
    m_actionsFor = actionsFor;
    // Placed again card by card as they are made.
    m_columnOf.clear();
    m_balance = {};
    m_heightsAhead.clear();

    clearLayout();
    // Cards of prompts still listed are kept; the others go after this turn
    // (a card's own control may be what led here). Cards still waiting for
    // their turn from the list before count as made.
    QHash<QUuid, QPointer<PromptCardView>> old;
    old.swap(m_cards);
    const QHash<QUuid, QPointer<PromptCardView>> waiting = m_reserve.takeWaiting();
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it)
        old.insert(it.key(), it.value());
    QList<QPointer<PromptCardView>> leftover = m_reserve.takeSpares();
    if (restyle) {
        for (const auto& card : std::as_const(old))
            PromptCardReserve::discard(card);
        for (const auto& card : std::as_const(leftover))
            PromptCardReserve::discard(card);
        old.clear();
        leftover.clear();
    }
    // In the order they were shown: the first prompts take the cards that
    // stood where they come, and only what changed in those is drawn again.
    const QList<PromptCardView*> shownBefore = std::exchange(m_order, {});
    m_built = 0;
    // As many as were made before, so the scroll position stays filled. The
    // first cards a grid ever makes come a few per turn: a window that opens
    // with a page of new cards keeps answering meanwhile. After that, the
    // cards in view are made in this turn and the others in the next ones:
    // a keystroke's repaint waits for the cards it shows only.
    const qsizetype previouslyMade = old.size();
    const bool first = !m_hadCards;
    const qsizetype wanted = std::min(items.size(), first ? sliceSize : std::max<qsizetype>(batchSize, previouslyMade));
    const qsizetype madeNow = first ? wanted : std::min(wanted, countInView(items));
    // Cards whose prompt is not among those made now may show one that came
    // in (a card not made now goes anyway). Not one asking to delete its
    // prompt: its answer is for that prompt.
    QSet<QUuid> staying;
    for (qsizetype i = 0; i < wanted; ++i) {
        if (old.contains(items[i]))
            staying.insert(items[i]);
    }
    // Loose: made for a prompt not among those wanted now, and not asking to
    // delete it. Those shown before come first, in their order.
    QSet<PromptCardView*> loose;
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        if (it.value() && !staying.contains(it.key()) && !it.value()->deleteConfirmation())
            loose.insert(it.value());
    }
    for (PromptCardView* card : shownBefore) {
        if (loose.remove(card))
            m_reserve.addSpare(card);
    }
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        if (loose.contains(it.value()))
            m_reserve.addSpare(it.value());
    }
    for (const auto& card : std::as_const(leftover)) {
        if (card && !card->deleteConfirmation())
            m_reserve.addSpare(card);
        else
            PromptCardReserve::discard(card);
    }
    m_cards = std::move(old);
    m_hadCards = m_hadCards || !items.isEmpty();
    m_owed = first ? batchSize : wanted;
    {
        // The first cards of an empty grid show with it, in one.
        const ShownTogether together(this, first && madeNow > 1);
        buildNext(madeNow, false);
    }
    // A card whose prompt is made in a later turn waits for it, parked;
    // spare cards wait for those turns too. What else was not reused goes.
    QHash<QUuid, QPointer<PromptCardView>> kept;
    QSet<PromptCardView*> shown;
    for (PromptCardView* card : std::as_const(m_order)) {
        kept.insert(card->data().id, card);
        shown.insert(card);
    }
    const bool later = m_built < std::min(m_owed, m_items.size());
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        PromptCardView* card = it.value();
        if (!card || shown.contains(card) || m_reserve.isSpare(card))
            continue;
        if (later && staying.contains(it.key()))
            m_reserve.addWaiting(it.key(), card);
        else
            PromptCardReserve::discard(card);
    }
    if (later)
        m_reserve.park();
    else
        m_reserve.drop();
    keepHeight(later);
    m_cards = std::move(kept);
    for (auto it = m_readUnder.begin(); it != m_readUnder.end();)
        it = m_cards.contains(it.key()) || m_reserve.isWaiting(it.key()) ? std::next(it) : m_readUnder.erase(it);
    scheduleFill();
}

qsizetype PromptGridView::countInView(const QList<QUuid>& items)
{
    // The compact grid's cards are all made in the turn.
    if (!m_scroller || !isVisible() || m_mode == PromptDisplayMode::compact)
        return items.size();
    // By the estimated heights, from where the grid now starts: the cards
    // made are laid out and looked at again (fillViewNow).
    const int room = m_scroller->viewport()->height() - mapTo(m_scroller->viewport(), QPoint(0, 0)).y();
    PromptGridLayout::Balance balance;
    std::array<qint64, 2> bottom{0, 0};
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (std::min(bottom[0], bottom[1]) >= room)
            return i;
        // Kept for the card's placement: each height is asked for once.
        const int height = m_heightFor ? m_heightFor(items[i]) : 0;
        m_heightsAhead.append(height);
        bottom[balance.place(height)] += height + PromptGridLayout::spacing;
    }
    return items.size();
}

void PromptGridView::fillViewNow()
{
    if (!m_scroller || !isVisible())
        return;
    QWidget* viewport = m_scroller->viewport();
    const auto covered = [&] {
        // Both columns' made cards reach the visible part's end.
        std::array<int, 2> bottom{-1, -1};
        for (qsizetype i = 0; i < m_order.size(); ++i) {
            const int column = m_mode == PromptDisplayMode::compact ? int(i % 2) : columnOf(i);
            bottom[column] = std::max(bottom[column], m_order[i]->geometry().bottom());
        }
        const int end = std::min(bottom[0], bottom[1]);
        return end >= 0 && mapTo(viewport, QPoint(0, end)).y() >= viewport->height();
    };
    while (m_built < m_items.size() && !covered()) {
        buildNext(sliceSize, false);
        layOutNow(m_scroller);
    }
}

void PromptGridView::keepHeight(bool keep)
{
    // While the cards out of view are made, the grid keeps the height it had:
    // cards added in a grid laid out at a smaller height would be squeezed,
    // those in view too, until its parent gives it the new one, and drawn
    // again; and the scroll bar would change at every turn.
    if (keep && !m_heightKept && isVisible()) {
        m_heightKept = true;
        setMinimumHeight(height());
    } else if (!keep && m_heightKept) {
        m_heightKept = false;
        setMinimumHeight(0);
    }
}

void PromptGridView::growKeptHeight()
{
    // Cards taller than those they replace: the grid takes the height they
    // need now, before its own layout would squeeze them into the old one.
    if (!m_heightKept)
        return;
    const int needed = heightForWidth(width());
    if (needed <= height())
        return;
    setMinimumHeight(needed);
    resize(width(), needed);
}

void PromptGridView::buildNext(qsizetype count, bool sliced)
{
    const qsizetype end = std::min(m_items.size(), m_built + count);
    const qsizetype start = m_built;
    const TurnBudget budget;
    for (; m_built < end; ++m_built) {
        if (sliced && m_built > start && budget.spent())
            break;
        const QUuid& id = m_items[m_built];
        const int height = m_built < m_heightsAhead.size() ? m_heightsAhead[m_built]
                           : m_heightFor                   ? m_heightFor(id)
                                                           : 0;
        m_columnOf.append(m_balance.place(height));
        PromptCardView* card = nullptr;
        if (PromptCardView* waiting = m_reserve.takeWaiting(id))
            m_cards.insert(id, waiting);
        const auto found = m_cards.constFind(id);
        if (found != m_cards.cend() && *found && m_readUnder.value(id) == m_dataStamp) {
            // Nothing it shows changed since: typing a search keeps such cards as they are.
            card = *found;
            card->setActiveTag(m_activeTag);
        } else if (found != m_cards.cend() && *found) {
            const PromptCardData data = m_dataFor(id);
            card = *found;
            card->setData(data, m_known ? m_known(data) : std::nullopt);
            card->setActiveTag(m_activeTag);
            card->setActions(m_actionsFor ? m_actionsFor(data) : PromptCardActions{});
        } else {
            const PromptCardData data = m_dataFor(id);
            card = takeSpare(data);
            if (card) {
                ++m_rebound;
            } else {
                card = new PromptCardView(data, m_language, m_mode, PromptCardActions{}, m_activeTag, this);
                if (m_loader)
                    card->setContentLoader(m_loader);
                if (m_known)
                    card->setData(data, m_known(data));
            }
            card->setActions(m_actionsFor ? m_actionsFor(data) : PromptCardActions{});
            m_cards.insert(id, card);
        }
        m_readUnder.insert(id, m_dataStamp);
        if (card->isHidden())
            giveColumnWidth(card, m_mode == PromptDisplayMode::compact ? int(m_built % 2) : m_columnOf[m_built]);
        // Shown before it joins the layout: showing a widget lays its
        // parent out at once, and with the cards added before, the grid
        // would be laid out at its old height once per card.
        card->show();
        m_order.append(card);
    }
    for (qsizetype i = start; i < m_built; ++i) {
        PromptCardView* card = m_order[i];
        if (m_mode == PromptDisplayMode::compact)
            m_grid->addWidget(card, int(i / 2), int(i % 2), Qt::AlignTop);
        else
            (m_columnOf[i] == 0 ? m_left : m_right)->addWidget(card);
    }
}

void PromptGridView::giveColumnWidth(QWidget* card, int column) const
{
    // A card shown at its default size lays its texts out at that width, then
    // again at its column's: give it the column's width first. Two columns
    // share the grid's width, the left one the odd pixel. It waits below the
    // grid's end: shown where other cards stand, it would have them drawn
    // again before the layout moves it.
    if (!testAttribute(Qt::WA_Resized))
        return;
    const int shared = width() - m_columns->spacing();
    const int columnWidth = column == 0 ? (shared + 1) / 2 : shared / 2;
    if (columnWidth <= 0)
        return;
    const QRect below(column == 0 ? 0 : width() - columnWidth, height(), columnWidth, card->height());
    if (card->geometry() != below)
        card->setGeometry(below);
}

PromptCardView* PromptGridView::takeSpare(const PromptCardData& data)
{
    // Only a card of the same layout: another one would be rebuilt anyway.
    PromptCardView* card = m_reserve.takeSpare(promptCardLayout(m_mode, data.captureType));
    if (!card)
        return nullptr;
    // Its old prompt is no longer its key.
    if (const auto mine = m_cards.constFind(card->data().id); mine != m_cards.cend() && *mine == card) {
        m_cards.erase(mine);
        m_readUnder.remove(card->data().id);
    }
    card->setData(data, m_known ? m_known(data) : std::nullopt);
    card->setActiveTag(m_activeTag);
    return card;
}

bool PromptGridView::needsMore() const
{
    if (m_built >= m_items.size())
        return false;
    if (!m_scroller || !isVisible())
        return false;
    QWidget* viewport = m_scroller->viewport();
    const int bottom = mapTo(viewport, QPoint(0, height())).y();
    return bottom < viewport->height() + lookAhead;
}

void PromptGridView::scheduleFill()
{
    if (m_fillScheduled)
        return;
    m_fillScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_fillScheduled = false;
        fill();
    });
}

void PromptGridView::fill()
{
    const bool owed = m_built < std::min(m_owed, m_items.size());
    if (!owed && !needsMore()) {
        // Cards kept for the owed ones that were not needed.
        m_reserve.drop();
        keepHeight(false);
        return;
    }
    buildNext(sliceSize, true);
    growKeptHeight();
    if (m_built >= std::min(m_owed, m_items.size()))
        keepHeight(false);
    // The layout settles first; then the next look decides.
    scheduleFill();
}

QList<PromptCardView*> PromptGridView::cards() const
{
    return m_order;
}

PromptCardView* PromptGridView::cardFor(const QUuid& id) const
{
    const auto it = m_cards.constFind(id);
    return it == m_cards.cend() ? nullptr : it->data();
}

int PromptGridView::columnOf(qsizetype item) const
{
    return item >= 0 && item < m_columnOf.size() ? m_columnOf[item] : 0;
}

} // namespace kestrum
