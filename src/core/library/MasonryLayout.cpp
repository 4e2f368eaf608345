/*
 * Computes the grid once in the constructor, then answers area queries from the result. The width
 * gives the column count and tile width, distribute() assigns items to columns, and a second pass
 * turns each column into rectangles. Both passes must use the same effectiveSize() and width, or
 * the tiles would not match the heights that chose their columns.
 */
#include "MasonryLayout.h"

#include <algorithm>
#include <cmath>

namespace kestrum {

int MasonryLayout::columnCount(qreal availableWidth)
{
    // Truncated toward zero; NaN and negative widths count as narrow.
    const qreal units = availableWidth / columnUnit;
    // A width of 920 gives exactly 4 units and four columns; 919 gives three. A comparison with
    // NaN is false, hence three.
    return units >= 4 ? 4 : 3;
}

qreal MasonryLayout::columnWidth(qreal availableWidth, qreal spacing, int columnCount)
{
    // For 920 wide, spacing 16 and 4 columns: (920 - 48) / 4 = 218. The result is negative when
    // the gaps exceed the width.
    return (availableWidth - spacing * (columnCount - 1)) / columnCount;
}

QSizeF MasonryLayout::effectiveSize(const QSizeF& size)
{
    if (size.width() > 0 && size.height() > 0)
        return size;
    return QSizeF(16, 9);
}

QList<QList<qsizetype>> MasonryLayout::distribute(const QList<QSizeF>& sizes, int columnCount, qreal columnWidth,
                                                  qreal spacing)
{
    // At least one column, so that heights[0] exists.
    QList<QList<qsizetype>> columns(qMax(columnCount, 1));
    std::vector<qreal> heights(size_t(columns.size()), 0.0);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        size_t target = 0;
        for (size_t c = 1; c < heights.size(); ++c) {
            if (heights[c] < heights[target])
                target = c;
        }
        const QSizeF size = effectiveSize(sizes[i]);
        columns[qsizetype(target)].append(i);
        // With width 200, spacing 10 and three columns, sizes 100x100, 100x200 and 100x50 give
        // heights 210, 410 and 110, so the fourth item goes to the third column.
        heights[target] += spacing + columnWidth * size.height() / size.width();
    }
    return columns;
}

MasonryLayout::MasonryLayout(const QList<QSizeF>& sizes, qreal width, qreal spacing, qreal horizontalPadding,
                             qreal verticalPadding)
{
    const qreal available = width - 2 * horizontalPadding;
    m_columnCount = columnCount(available);
    m_columnWidth = qMax<qreal>(0, columnWidth(available, spacing, m_columnCount));

    const QList<QList<qsizetype>> columns = distribute(sizes, m_columnCount, m_columnWidth, spacing);
    m_tiles.resize(size_t(sizes.size()));
    m_columnItems.resize(size_t(m_columnCount));
    qreal bottom = 0;
    for (int c = 0; c < m_columnCount; ++c) {
        const qreal x = horizontalPadding + c * (m_columnWidth + spacing);
        qreal y = verticalPadding;
        auto& items = m_columnItems[size_t(c)];
        items.reserve(size_t(columns[c].size()));
        for (qsizetype item : columns[c]) {
            const QSizeF size = effectiveSize(sizes[item]);
            const qreal h = m_columnWidth * size.height() / size.width();
            m_tiles[size_t(item)] = Tile{item, c, QRectF(x, y, m_columnWidth, h)};
            items.push_back(item);
            y += h + spacing;
        }
        // y is already one gap past the last tile, so that gap is taken back; an empty column ends
        // at the top padding.
        const qreal columnBottom = columns[c].isEmpty() ? verticalPadding : y - spacing;
        bottom = qMax(bottom, columnBottom);
    }
    m_contentHeight = bottom + verticalPadding;
}

QList<qsizetype> MasonryLayout::itemsIn(const QRectF& area) const
{
    QList<qsizetype> found;
    for (const auto& items : m_columnItems) {
        if (items.empty())
            continue;
        // All tiles of a column share x and width, so the first one can rule out the whole column.
        const QRectF& column = m_tiles[size_t(items.front())].rect;
        if (column.right() < area.left() || column.left() > area.right())
            continue;
        // Tops grow down a column: skip the tiles that end above the area.
        auto first = std::partition_point(items.begin(), items.end(),
                                          [&](qsizetype i) { return m_tiles[size_t(i)].rect.bottom() < area.top(); });
        for (auto it = first; it != items.end() && m_tiles[size_t(*it)].rect.top() <= area.bottom(); ++it)
            found.append(*it);
    }
    // Items were gathered column by column, so item order has to be restored.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace kestrum
