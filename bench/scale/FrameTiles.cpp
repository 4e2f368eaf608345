/*
 * Reduces a window's pixels to one hash per tile, so that frames can be compared by region without
 * keeping their pixels. The constructor folds each pixel into the hash of its tile, and
 * sameInside() compares the hashes that a rectangle wholly covers.
 */
#include "FrameTiles.h"

namespace kestrum::bench {

// Columns and rows round up, so a partial tile at the edge has a hash too: a width of 20 gives (20
// + 7) / 8 = 3 columns.
FrameTiles::FrameTiles(const AppWindows::Pixels& pixels)
    : m_width(pixels.width)
    , m_height(pixels.height)
    , m_columns(pixels.isValid() ? (pixels.width + kTile - 1) / kTile : 0)
    , m_rows(pixels.isValid() ? (pixels.height + kTile - 1) / kTile : 0)
{
    m_hashes.fill(1469598103934665603ull, qsizetype(m_columns) * m_rows);
    const auto* p = reinterpret_cast<const uint32_t*>(pixels.data.constData());
    for (int y = 0; y < m_height; ++y) {
        uint64_t* row = m_hashes.data() + qsizetype(y / kTile) * m_columns;
        for (int x = 0; x < m_width; ++x) {
            // FNV-1a over the colour (the unused top byte left out).
            uint64_t& h = row[x / kTile];
            h = (h ^ (p[qsizetype(y) * m_width + x] & 0xffffff)) * 1099511628211ull;
        }
    }
}

bool FrameTiles::sameInside(const FrameTiles& other, const QRect& rect) const
{
    if (!isValid() || m_width != other.m_width || m_height != other.m_height)
        return false;
    // The start rounds up and the end down: x from 5 to 24 gives left 12 / 8 = 1 and right 25 / 8
    // = 3, so tiles 1 and 2 are compared.
    const int left = (qMax(rect.left(), 0) + kTile - 1) / kTile;
    const int top = (qMax(rect.top(), 0) + kTile - 1) / kTile;
    const int right = qMin(rect.right() + 1, m_width) / kTile; // exclusive
    const int bottom = qMin(rect.bottom() + 1, m_height) / kTile;
    if (left >= right || top >= bottom)
        return false;
    for (int ty = top; ty < bottom; ++ty) {
        for (int tx = left; tx < right; ++tx) {
            const qsizetype i = qsizetype(ty) * m_columns + tx;
            if (m_hashes[i] != other.m_hashes[i])
                return false;
        }
    }
    return true;
}

} // namespace kestrum::bench
