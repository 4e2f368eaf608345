#include "PageImage.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace kestrum {

namespace {

// A row whose lightest and darkest pixels are this close holds no ink: a
// sidebar of another shade beside the page's ground still counts as empty.
constexpr int kInkContrast = 48;
// Narrower gaps between lines leave letters at the very edge of a half,
// where the layout analysis misjudges them.
constexpr int kMinBand = 4;

bool emptyRow(const uchar* row, int width)
{
    const auto [darkest, lightest] = std::minmax_element(row, row + width);
    return int(*lightest) - int(*darkest) <= kInkContrast;
}

} // namespace

bool PageImage::lightOnDark(const QImage& grey)
{
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return false;
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const qint64 half = (qint64(grey.width()) * grey.height() + 1) / 2;
    qint64 seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[size_t(v)];
        if (seen >= half)
            return v < 128;
    }
    return false;
}

int PageImage::cutRow(const QImage& grey, int minHalf)
{
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return -1;
    const int height = grey.height();
    const int from = std::max(height / 3, minHalf);
    const int to = std::min(height - height / 3, height - minHalf);
    if (from >= to)
        return -1;
    const auto empty = [&](int y) { return emptyRow(grey.constScanLine(y), grey.width()); };
    const int middle = height / 2;
    int best = -1;
    for (int y = from; y < to;) {
        if (!empty(y)) {
            ++y;
            continue;
        }
        // The band of empty rows around y, also beyond the middle third.
        int top = y;
        while (top > 0 && empty(top - 1))
            --top;
        int bottom = y;
        while (bottom + 1 < height && empty(bottom + 1))
            ++bottom;
        if (bottom - top + 1 >= kMinBand) {
            const int cut = std::clamp((top + bottom + 1) / 2, from, to - 1);
            if (best < 0 || std::abs(cut - middle) < std::abs(best - middle))
                best = cut;
        }
        y = bottom + 1;
    }
    return best;
}

QList<int> PageImage::cutRows(const QImage& grey, int minPart)
{
    QList<int> cuts;
    const int middle = cutRow(grey, minPart);
    if (middle < 0)
        return cuts;
    // Views on the page's rows, without a copy.
    const auto rows = [&](int from, int to) {
        return QImage(grey.constScanLine(from), grey.width(), to - from, grey.bytesPerLine(),
                      QImage::Format_Grayscale8);
    };
    const int upper = cutRow(rows(0, middle), minPart);
    const int lower = cutRow(rows(middle, grey.height()), minPart);
    if (upper >= 0)
        cuts << upper;
    cuts << middle;
    if (lower >= 0)
        cuts << middle + lower;
    return cuts;
}

} // namespace kestrum
