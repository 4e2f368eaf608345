#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace kestrum {

// The screenshot grid's geometry: three or four equal columns, each item
// going to the column that is shortest so far, its height following its
// image's aspect ratio at the column width (16:9 while the size is unknown).
// Pure arithmetic over sizes, so the grid can place tiles it has not made.
class MasonryLayout {
public:
    struct Tile {
        qsizetype item = 0;
        int column = 0;
        QRectF rect; // in content coordinates, paddings included
    };

    static constexpr qreal columnUnit = 230;

    // 4 columns once the available width holds four units of 230, else 3.
    static int columnCount(qreal availableWidth);
    static qreal columnWidth(qreal availableWidth, qreal spacing, int columnCount);
    // The size an item is estimated with: its own when both sides are
    // positive, else 16 x 9.
    static QSizeF effectiveSize(const QSizeF& size);

    // Column assignment: for each column, the items in it, in item order.
    // `sizes` holds one entry per item (an invalid or empty size: unknown).
    // Each item goes to the column with the smallest running height (the
    // leftmost of equal ones), which then grows by spacing + its height.
    static QList<QList<qsizetype>> distribute(const QList<QSizeF>& sizes, int columnCount, qreal columnWidth,
                                              qreal spacing);

    MasonryLayout() = default;
    // Lays out `sizes` in a grid offered `width`, with the gap `spacing`
    // between columns and between tiles, inside the paddings.
    MasonryLayout(const QList<QSizeF>& sizes, qreal width, qreal spacing, qreal horizontalPadding,
                  qreal verticalPadding);

    int columns() const { return m_columnCount; }
    qreal tileWidth() const { return m_columnWidth; }
    // Height of everything, paddings included.
    qreal contentHeight() const { return m_contentHeight; }
    const std::vector<Tile>& tiles() const { return m_tiles; } // indexed by item
    // Items whose tile intersects `area`, in item order.
    QList<qsizetype> itemsIn(const QRectF& area) const;

private:
    int m_columnCount = 3;
    qreal m_columnWidth = 0;
    qreal m_contentHeight = 0;
    std::vector<Tile> m_tiles;
    std::vector<std::vector<qsizetype>> m_columnItems; // per column, top to bottom
};

} // namespace kestrum
