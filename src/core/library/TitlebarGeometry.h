#pragma once

#include "TitlebarSlots.h"

namespace kestrum {

// Keeps the library window's title-zone slots in shape. While the sidebar is
// expanded the toggle's left edge stays at x = 204, over the sidebar column;
// while it is collapsed the toggle sits 16 right of the end of the window
// controls zone. Where that zone ends is learned once, by measuring the
// toggle (calibrate), and then only read. The toggle and spacer are 28 high;
// the toolbar strip is as wide as the content and 52 high.
//
// Every step compares first and sets a size only when it differs from the
// target by more than 0.5, so repeated refreshes on resizes set nothing.
class TitlebarGeometry {
public:
    static constexpr qreal toggleTargetX = 204;
    static constexpr qreal collapsedSpacerWidth = 16;
    static constexpr qreal tolerance = 0.5;
    static constexpr qreal accessoryHeight = 28;
    static constexpr qreal toolbarHeight = 52;
    static constexpr qreal minimumZoneHeight = 28;
    static constexpr qreal initialSpacerWidth = 120;
    static constexpr qreal toggleWidth = 24;
    static constexpr int collapseAnimationMs = 250;

    explicit TitlebarGeometry(TitlebarSlots& zone);

    bool isCollapsed() const { return m_collapsed; }
    // Window x at which the spacer starts (the end of the window controls
    // zone); 0 until measured; never negative.
    qreal trafficLightsRight() const { return m_trafficLightsRight; }

    // Stores the state without touching any slot (attaching).
    void resetCollapsed(bool collapsed) { m_collapsed = collapsed; }

    // Height of the zone above the content, at least 28.
    static qreal titlebarZoneHeight(const TitlebarSlots& window);

    // Measures the toggle, learns the controls zone once, puts the spacer
    // where it belongs, then syncs heights and the strip and lays out.
    void calibrate();
    // After a resize or a return from minimised: the spacer for the current
    // state (when the zone is known), heights, strip, layout.
    void refresh();
    // Animates the spacer to the collapsed or expanded width. Does nothing
    // when the state is already `collapsed`.
    void setCollapsed(bool collapsed);

    void setSpacerAWidth(qreal width);
    void syncAccessoryHeights();
    void syncBottomAccessorySize();

private:
    TitlebarSlots& m_slots;
    bool m_collapsed = false;
    qreal m_trafficLightsRight = 0;
};

} // namespace kestrum
