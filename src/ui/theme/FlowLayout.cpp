/*
 * Wraps layout items into rows, with one routine, walk, deciding where rows break both for
 * measuring and for placing. The size queries and setGeometry take their sizes from itemSizes and
 * work inside the contents margins. heightForWidth and setGeometry must keep feeding walk the same
 * sizes and spacing, or the reserved height no longer fits the rows placed.
 */
#include "FlowLayout.h"

#include <QWidget>
#include <algorithm>

namespace kestrum {

namespace {

// The one walk behind measuring and placing: calls `place(index, topLeft)`
// for each item and returns the extent (right end of the widest row walk,
// bottom of the last row) relative to `origin`.
template <typename Place>
QSize walk(const QList<QSize>& sizes, int left, int top, int right, bool bounded, int spacing, Place place)
{
    int x = left;
    int y = top;
    int rowHeight = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QSize s = sizes[i];
        // With left 0, right 100, spacing 8 and widths 40, 40, 30, the items start at 0 and 48.
        // The third would run from 96 to 126, so it opens a new row at x 0.
        if (bounded && x > left && x + s.width() > right) {
            x = left;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        place(i, QPoint(x, y));
        rowHeight = std::max(rowHeight, s.height());
        x += s.width() + spacing;
    }
    return QSize(x - left, y + rowHeight - top);
}

} // namespace

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, so it deletes them here. takeAt returns null once the list is empty,
// which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QSize FlowLayout::measure(const QList<QSize>& sizes, int width, int spacing)
{
    const bool bounded = width >= 0;
    const QSize extent = walk(sizes, 0, 0, width, bounded, spacing, [](qsizetype, QPoint) {});
    return QSize(bounded ? width : extent.width(), extent.height());
}

void FlowLayout::setFlowSpacing(int spacing)
{
    m_spacing = spacing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

// Keeps one entry per item, a zero size for an empty one, because setGeometry uses the same index
// for sizes and m_items.
QList<QSize> FlowLayout::itemSizes() const
{
    QList<QSize> sizes;
    sizes.reserve(m_items.size());
    for (QLayoutItem* item : m_items)
        sizes.append(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Stops at 0 because measure reads a negative width as unbounded: margins wider than the
    // widget would otherwise give the height of a single row.
    const int inner = std::max(0, width - m.left() - m.right());
    return measure(itemSizes(), inner, m_spacing).height() + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QSize one = measure(itemSizes(), -1, m_spacing);
    return QSize(one.width() + m.left() + m.right(), one.height() + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item; the height follows heightForWidth.
    QSize widest;
    for (const QSize& s : itemSizes())
        widest = widest.expandedTo(s);
    const QMargins m = contentsMargins();
    return QSize(widest.width() + m.left() + m.right(), widest.height() + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    // The base class records the rectangle that geometry() reports.
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QSize> sizes = itemSizes();
    // QRect::right() is one short of the edge; the wrap test is against the edge itself.
    walk(sizes, inner.left(), inner.top(), inner.left() + inner.width(), true, m_spacing,
        [&](qsizetype i, QPoint topLeft) { m_items[i]->setGeometry(QRect(topLeft, sizes[i])); });
}

} // namespace kestrum
