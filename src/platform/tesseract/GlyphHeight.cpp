/*
 * Estimates text size as the median height, in pixels, of the letter-like shapes in an image. A
 * threshold splits the grey levels into ink and background, runs of ink are joined row by row into
 * connected components with a union-find, and the components' boxes are filtered by size and
 * shape. The result is 0 for a null image or when too few shapes remain.
 */
#include "GlyphHeight.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kestrum {

namespace {

// Fewer shapes than this are no text to judge by.
constexpr size_t kMinGlyphs = 8;

// Ink is the less common side of Otsu's threshold, so dark themes work
// like light ones; panels of another shade end up as huge components that
// no glyph filter keeps.
std::pair<int, bool> inkThreshold(const QImage& grey)
{
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const qint64 total = qint64(grey.width()) * grey.height();
    double sum = 0;
    for (int v = 0; v < 256; ++v)
        sum += double(v) * double(histogram[size_t(v)]);
    double sumBelow = 0;
    qint64 below = 0;
    double best = -1;
    int threshold = 128;
    // Each level t splits the pixels into "at most t" and "above t"; the split with the largest
    // variance between the two sides wins. The constant factor total² is left out, as it does not
    // change the order.
    for (int t = 0; t < 256; ++t) {
        below += histogram[size_t(t)];
        sumBelow += double(t) * double(histogram[size_t(t)]);
        const qint64 above = total - below;
        // An empty side has no mean. An image of a single shade never gets past this, keeps
        // threshold 128 and ends up with no ink at all.
        if (below == 0 || above == 0)
            continue;
        const double meanBelow = sumBelow / double(below);
        const double meanAbove = (sum - sumBelow) / double(above);
        const double between = double(below) * double(above) * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        // Ties keep the lowest level: with only shades 0 and 255, the levels 0 to 254 score the
        // same and the threshold is 0.
        if (between > best) {
            best = between;
            threshold = t;
        }
    }
    qint64 darker = 0;
    for (int v = 0; v <= threshold; ++v)
        darker += histogram[size_t(v)];
    // Ink at or below the threshold when dark pixels are the minority.
    return {threshold, darker * 2 <= total};
}

// Edges are inclusive, and right < left marks an empty box, which the first add() replaces
// outright.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    void add(int x0, int x1, int y)
    {
        if (right < left) {
            *this = {x0, y, x1, y};
            return;
        }
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void add(const Box& other)
    {
        if (other.right < other.left)
            return;
        add(other.left, other.right, other.top);
        // The call above covers only the other box's top row; this line takes in the rest of its
        // height.
        bottom = std::max(bottom, other.bottom);
    }
};

// Finds the representative of a label, shortening the chain on the way. Merges link the larger
// root to the smaller, so a parent is never greater than its child and the walk ends.
int root(std::vector<int>& parent, int i)
{
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

} // namespace

int GlyphHeight::median(const QImage& image)
{
    if (image.isNull())
        return 0;
    const QImage grey = image.format() == QImage::Format_Grayscale8
        ? image
        : image.convertToFormat(QImage::Format_Grayscale8);
    const auto [threshold, inkIsDark] = inkThreshold(grey);
    const auto isInk = [threshold, inkIsDark](uchar v) { return inkIsDark ? v <= threshold : v > threshold; };

    // Runs of ink per row, joined with the touching runs of the row above
    // (eight-connected).
    struct Run {
        int x0, x1, label;
    };
    // A label is an index into both parent and runsBox, so the two must grow together.
    std::vector<int> parent;
    std::vector<Run> previous, current;
    std::vector<Box> runsBox;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        current.clear();
        for (int x = 0; x < grey.width();) {
            if (!isInk(row[x])) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < grey.width() && isInk(row[x]))
                ++x;
            const int label = int(parent.size());
            parent.push_back(label);
            runsBox.emplace_back();
            runsBox.back().add(start, x - 1, y);
            for (const Run& above : previous) {
                // x is now one past the run. A run over 5 to 8 thus touches one above that ends at
                // 4 or starts at 9, which are the diagonal neighbours.
                if (above.x1 >= start - 1 && above.x0 <= x) {
                    const int a = root(parent, above.label);
                    const int b = root(parent, label);
                    if (a != b)
                        parent[size_t(std::max(a, b))] = std::min(a, b);
                }
            }
            current.push_back({start, x - 1, label});
        }
        std::swap(previous, current);
    }

    // Boxes are merged only after the last row, when the roots are final: the arms of a "U" have
    // separate labels until its bottom row joins them.
    std::vector<Box> components(parent.size());
    for (size_t i = 0; i < parent.size(); ++i)
        components[size_t(root(parent, int(i)))].add(runsBox[i]);
    std::vector<int> heights;
    // In an image 200 rows high, heights from 3 to 50 pass; below 20 rows the upper bound is 4.
    const int tallest = std::max(4, grey.height() / 4);
    for (size_t i = 0; i < components.size(); ++i) {
        if (parent[i] != int(i))
            continue;
        const Box& box = components[i];
        const int width = box.right - box.left + 1;
        const int height = box.bottom - box.top + 1;
        // Dots, commas and rules are no letters; neither are panels.
        if (height < 3 || height > tallest || width > 3 * height + 2)
            continue;
        // At height 10 a width of up to 32 passes, so a few letters that touch still count, as one
        // shape.
        heights.push_back(height);
    }
    if (heights.size() < kMinGlyphs)
        return 0;
    // With an even count this is the upper of the two middle values: of 8 heights, the fifth
    // smallest.
    const auto middle = heights.begin() + std::ptrdiff_t(heights.size() / 2);
    std::nth_element(heights.begin(), middle, heights.end());
    return *middle;
}

} // namespace kestrum
