#pragma once

#include <QProxyStyle>

namespace kestrum {

// The application's style with tall scroll bars painted in bands. Qt's
// raster painter hands a fill of 96 spans or more (a span per row of a
// scroll bar's groove and its lines) to its thread pool and waits for it;
// a scroll bar is drawn again whenever its list grows. Each band is clipped
// to fewer rows than that, so the same pixels are drawn on this thread.
class BandedScrollBarStyle : public QProxyStyle {
public:
    // Rows per band: under a clip of two rectangles a row gives two spans.
    static constexpr int kBandRows = 40;

    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

} // namespace kestrum
