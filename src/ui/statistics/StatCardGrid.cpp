/*
 * Lays out equally wide cards by hand in a grid whose column count follows from the width.
 * columnCount makes that choice for both heightForWidth and place, so the height promised to the
 * parent layout matches the rows actually placed.
 */
#include "StatCardGrid.h"

#include <algorithm>

namespace kestrum {

namespace {
constexpr int minimumColumn = 130;
constexpr int gap = 10;
constexpr int cardHeight = 78;
} // namespace

StatCardGrid::StatCardGrid(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatCardGrid::addCard(QWidget* card)
{
    // Reparenting hides a widget, hence the show below. The grid's own size may not change here,
    // so the cards are placed directly instead of waiting for a resize.
    card->setParent(this);
    m_cards.append(card);
    card->show();
    place();
    updateGeometry();
}

int StatCardGrid::columnWidth() const
{
    // No card narrower than its title needs: fewer columns rather than cut titles.
    int widest = minimumColumn;
    for (const QWidget* card : m_cards)
        widest = std::max(widest, card->minimumSizeHint().width());
    return widest;
}

int StatCardGrid::columnCount(int width) const
{
    const int cards = int(std::max<qsizetype>(1, m_cards.size()));
    // The added gap accounts for n columns having only n - 1 gaps. With four cards and columns of
    // 130, a width of 550 gives 560 / 140 = 4, while 500 gives 3, which the loop lowers to 2.
    int columns = std::min(std::max(1, (width + gap) / (columnWidth() + gap)), cards);
    // Full rows: four cards that do not fit in one row go in two of two.
    while (columns > 1 && cards % columns != 0)
        --columns;
    return columns;
}

int StatCardGrid::heightForWidth(int width) const
{
    if (m_cards.isEmpty())
        return 0;
    const int columns = columnCount(width);
    const int rows = int((m_cards.size() + columns - 1) / columns);
    return rows * cardHeight + (rows - 1) * gap;
}

QSize StatCardGrid::sizeHint() const
{
    const int w = 4 * columnWidth() + 3 * gap;
    return {w, heightForWidth(w)};
}

QSize StatCardGrid::minimumSizeHint() const
{
    return {columnWidth(), heightForWidth(columnWidth())};
}

void StatCardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void StatCardGrid::place()
{
    if (m_cards.isEmpty())
        return;
    const int columns = columnCount(width());
    const double cardWidth = (width() - (columns - 1) * gap) / double(columns);
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const int row = int(i / columns);
        const int column = int(i % columns);
        // Both edges are rounded from exact positions, so rounding errors do not add up. At 555
        // with four columns a card is 131.25 wide; the first ends at 131, the second starts at 141
        // and the last ends at 555.
        const int x = int(column * (cardWidth + gap));
        const int right = int((column + 1) * (cardWidth + gap) - gap);
        m_cards[i]->setGeometry(x, row * (cardHeight + gap), right - x, cardHeight);
    }
}

} // namespace kestrum
