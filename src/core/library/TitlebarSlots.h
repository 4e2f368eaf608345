#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

namespace kestrum {

// The window operations the title-bar geometry needs: the window's sizes, and
// three slots in its title zone (a leading spacer, the sidebar toggle right
// after it, and the toolbar strip below). Coordinates are the window's, in
// device-independent pixels. Setting a slot's size sets both its frame and
// the size its host lays it out at; the new size shows after layoutNow().
class TitlebarSlots {
public:
    virtual ~TitlebarSlots() = default;

    virtual qreal windowFrameHeight() const = 0;
    // The window's content area below the title zone.
    virtual QRectF contentLayoutRect() const = 0;
    // Vertical centre of a close button inside the title zone, measured from
    // the window's bottom edge; nothing when the window has none.
    virtual std::optional<qreal> closeButtonCenterFromBottom() const = 0;

    virtual bool hasSpacer() const = 0;
    virtual QSizeF spacerSize() const = 0;
    virtual void setSpacerSize(const QSizeF& size) = 0;

    virtual bool hasToggle() const = 0;
    // Left edge of the toggle as laid out.
    virtual qreal toggleX() const = 0;
    virtual QSizeF toggleSize() const = 0;
    virtual void setToggleSize(const QSizeF& size) = 0;

    virtual bool hasBottom() const = 0;
    virtual QSizeF bottomSize() const = 0;
    virtual void setBottomSize(const QSizeF& size) = 0;

    virtual void layoutNow() = 0;
    // Size changes between these two calls animate over the duration, easing out.
    virtual void beginAnimation(int durationMs) = 0;
    virtual void endAnimation() = 0;
};

} // namespace kestrum
