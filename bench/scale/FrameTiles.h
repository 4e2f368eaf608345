#pragma once

#include "AppWindows.h"

#include <QList>
#include <QRect>
#include <cstdint>

namespace kestrum::bench {

// A grabbed window remembered as one hash per tile of 8×8 pixels: small
// enough to keep every change of a step, precise enough to tell when a
// region of the window first showed what it shows at the end.
class FrameTiles {
public:
    static constexpr int kTile = 8;

    FrameTiles() = default;
    explicit FrameTiles(const AppWindows::Pixels& pixels);

    bool isValid() const { return m_columns > 0; }
    // Whether every tile that lies wholly inside `rect` (window coordinates)
    // is the same in both; false when no tile does or the sizes differ.
    bool sameInside(const FrameTiles& other, const QRect& rect) const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_columns = 0;
    int m_rows = 0;
    QList<uint64_t> m_hashes;
};

} // namespace kestrum::bench
