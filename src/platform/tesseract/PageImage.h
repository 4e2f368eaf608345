#pragma once

#include <QImage>
#include <QList>

namespace kestrum {

// What the recognizer asks of a greyscale page before reading it.
class PageImage {
public:
    // Whether the ground is darker than the letters: most pixels of a page
    // are its ground, so a median below mid-grey means a dark theme.
    static bool lightOnDark(const QImage& grey);
    // A row near the middle (within its middle third) across which no ink
    // runs, so that the page cut there leaves every text line whole in one
    // half; the middle row of the widest such band nearest the middle. -1
    // when there is none, or when either half would be lower than
    // `minHalf` pixels. Expects dark ink on a light ground.
    static int cutRow(const QImage& grey, int minHalf);
    // The rows cutRow() picks to cut the page in two, then each half in two
    // again: up to three cuts, top to bottom, every part at least `minPart`
    // pixels high. Empty when the page cannot be cut.
    static QList<int> cutRows(const QImage& grey, int minPart);
};

} // namespace kestrum
