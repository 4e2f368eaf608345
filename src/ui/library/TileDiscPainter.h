#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace kestrum {

// The round controls over a screenshot tile (pick box, delete button): a disc
// in `fill`, a black symbol in its middle (none when empty), and a thin
// outline.
class TileDiscPainter {
public:
    TileDiscPainter() = delete;

    static void paint(QPainter& painter, const QRect& rect, const QString& symbol, const QColor& fill);
};

} // namespace kestrum
