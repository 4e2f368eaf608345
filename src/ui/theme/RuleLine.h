#pragma once

#include <QColor>
#include <QFrame>
#include <QPixmap>

namespace kestrum {

// A plain line frame (QFrame::HLine or VLine), sized and placed as QFrame
// places it, drawn as a stretched picture of its colour: Qt draws a frame's
// line a span per pixel (a span per row for a tall one), which its raster
// painter hands to its thread pool and waits for.
class RuleLine : public QFrame {
public:
    explicit RuleLine(Qt::Orientation orientation, QWidget* parent = nullptr);
    // The library window's faint divider between its parts.
    static RuleLine* divider(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_pixelColor;
    QPixmap m_pixel;
};

} // namespace kestrum
