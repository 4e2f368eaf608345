#include "PromptGridView.h"

#include "core/async/TurnBudget.h"
#include "core/librarywindow/PromptGridLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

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

    clearLayout();
    // Cards of prompts still listed are kept; the others go after this turn
    // (a card's own control may be what led here).
    QHash<QUuid, QPointer<PromptCardView>> old;
    old.swap(m_cards);
    if (restyle) {
        for (const auto& card : std::as_const(old)) {
            if (card) {
                card->hide();
                card->deleteLater();
            }
        }
        old.clear();
    }
    m_order.clear();
    m_built = 0;
    // As many as were made before, so the scroll position stays filled. The
    // first cards a grid ever makes come a few per turn: a window that opens
    // with a page of new cards keeps answering meanwhile.
    const qsizetype previouslyMade = old.size();
    const bool first = !m_hadCards;
    const qsizetype madeNow = std::min(items.size(), first ? sliceSize : std::max<qsizetype>(batchSize, previouslyMade));
    // Cards whose prompt is not among those made now may show one that came
    // in (a card not made now goes anyway). Not one asking to delete its
    // prompt: its answer is for that prompt.
    m_spare.clear();
    if (!old.isEmpty()) {
        QSet<QUuid> staying;
        for (qsizetype i = 0; i < madeNow; ++i) {
            if (old.contains(items[i]))
                staying.insert(items[i]);
        }
        for (auto it = old.cbegin(); it != old.cend(); ++it) {
            if (it.value() && !staying.contains(it.key()) && !it.value()->deleteConfirmation())
                m_spare.append(it.value());
        }
    }
    m_cards = std::move(old);
    m_hadCards = m_hadCards || !items.isEmpty();
    m_owed = first ? batchSize : 0;
    // Every card shown in a shown grid asks the X server where the pointer
    // is; the first cards of an empty grid show with it instead, in one.
    const bool batch = first && madeNow > 1 && isVisible();
    if (batch)
        hide();
    buildNext(madeNow, false);
    if (batch)
        show();
    m_spare.clear();
    // What was not reused goes.
    QHash<QUuid, QPointer<PromptCardView>> kept;
    QSet<PromptCardView*> shown;
    for (PromptCardView* card : std::as_const(m_order)) {
        kept.insert(card->data().id, card);
        shown.insert(card);
    }
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        if (it.value() && !shown.contains(it.value())) {
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    m_cards = std::move(kept);
    for (auto it = m_readUnder.begin(); it != m_readUnder.end();)
        it = m_cards.contains(it.key()) ? std::next(it) : m_readUnder.erase(it);
    scheduleFill();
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
        m_columnOf.append(m_balance.place(m_heightFor ? m_heightFor(id) : 0));
        PromptCardView* card = nullptr;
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
        if (m_mode == PromptDisplayMode::compact)
            m_grid->addWidget(card, int(m_built / 2), int(m_built % 2), Qt::AlignTop);
        else
            (m_columnOf[m_built] == 0 ? m_left : m_right)->addWidget(card);
        if (card->isHidden())
            giveColumnWidth(card, m_mode == PromptDisplayMode::compact ? int(m_built % 2) : m_columnOf[m_built]);
        card->show();
        m_order.append(card);
    }
}

void PromptGridView::giveColumnWidth(QWidget* card, int column) const
{
    // A card shown at its default size lays its texts out at that width, then
    // again at its column's: give it the column's width first. Two columns
    // share the grid's width, the left one the odd pixel.
    if (!testAttribute(Qt::WA_Resized))
        return;
    const int shared = width() - m_columns->spacing();
    const int columnWidth = column == 0 ? (shared + 1) / 2 : shared / 2;
    if (columnWidth > 0 && card->width() != columnWidth)
        card->resize(columnWidth, card->height());
}

PromptCardView* PromptGridView::takeSpare(const PromptCardData& data)
{
    // Only a card of the same layout: another one would be rebuilt anyway.
    const PromptCardLayout layout = promptCardLayout(m_mode, data.captureType);
    for (qsizetype i = 0; i < m_spare.size(); ++i) {
        PromptCardView* card = m_spare[i];
        if (!card || card->cardLayout() != layout)
            continue;
        m_spare.removeAt(i);
        // Its old prompt is no longer its key.
        m_cards.remove(card->data().id);
        m_readUnder.remove(card->data().id);
        card->setData(data, m_known ? m_known(data) : std::nullopt);
        card->setActiveTag(m_activeTag);
        return card;
    }
    return nullptr;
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
    if (!owed && !needsMore())
        return;
    buildNext(sliceSize, true);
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
