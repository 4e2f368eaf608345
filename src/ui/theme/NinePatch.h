#pragma once

#include <QRectF>
#include <QRgb>
#include <functional>

class QPainter;
class QPixmap;

namespace kestrum::NinePatch {

// Where a piece made for a rounded shape is cut along one axis, and where
// the cuts land on the target.
struct Cuts {
    int core = 0;     // the shape's length inside the piece
    qreal from[4]{};  // in the piece
    qreal to[4]{};    // on the target
};

// A side long enough gets a piece whose straight middle (2 pixels, to be
// stretched) lies at least `pad` away from the corners of radius `radius`; a
// shorter side gets a piece of its own length, unstretched. The piece is the
// core plus `pad` on both ends.
Cuts cuts(qreal length, qreal start, int radius, int pad);

// Draws the nine parts of `piece` cut by `x` and `y`: corners as they are,
// sides and middle stretched. At one device pixel per pixel the stretched
// parts are uniform along the stretch, so this draws what painting the shape
// itself draws, as plain blits: Qt's raster painter hands a fill of many
// spans (a tall anti-aliased outline) to its thread pool and waits for it.
void draw(QPainter& painter, const QPixmap& piece, const Cuts& x, const Cuts& y, bool skipMiddle = false);

// What a piece is made of: its maker and everything the piece depends on.
// Compared as numbers: pieces are looked up at every paint of every card.
struct PieceKey {
    enum class Maker { shadow, panel, floatingControl };
    Maker maker = Maker::panel;
    int width = 0;
    int height = 0;
    qreal radius = 0;
    qreal blur = 0;
    QRgb first = 0;
    QRgb second = 0;
    bool operator==(const PieceKey&) const = default;
};
size_t qHash(const PieceKey& key, size_t seed = 0);

// The piece kept under `key`, made by make() when none is kept; the last 128
// are kept.
QPixmap cachedPiece(const PieceKey& key, const std::function<QPixmap()>& make);

// Draws a rounded shape that fills `box` (whole pixels) from its kept piece,
// cut with corners of `corner` pixels: `key` names the shape, its sizes are
// the piece's and filled in here; drawShape() paints the shape over the
// whole of a transparent piece of the size it is given.
void drawShapePiece(QPainter& painter, const QRectF& box, int corner, PieceKey key,
                    const std::function<void(QPainter&, const QSize&)>& drawShape);

// Whether the rectangle's edges lie on whole pixels.
bool onPixelGrid(const QRectF& rect);

// Whether drawing from pieces gives the shape's own pixels with this painter
// (no scaling: a scaled painter would need smoothing and give softer edges).
bool exact(const QPainter& painter);

} // namespace kestrum::NinePatch
