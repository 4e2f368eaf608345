/*
 * Sizes the title bar's spacer, toggle and bottom row through the slots interface, aiming the
 * toggle at toggleTargetX while expanded and using a fixed spacer width while collapsed.
 * calibrate() measures where the zone before the spacer ends and remembers it; refresh() and
 * setCollapsed() work from that value. The helpers write a size only when it is off by more than
 * the tolerance.
 */
#include "TitlebarGeometry.h"

#include <cmath>

namespace kestrum {

namespace {

bool differs(qreal a, qreal b)
{
    return std::abs(a - b) > TitlebarGeometry::tolerance;
}

} // namespace

TitlebarGeometry::TitlebarGeometry(TitlebarSlots& zone) : m_slots(zone) {}

qreal TitlebarGeometry::titlebarZoneHeight(const TitlebarSlots& window)
{
    const QRectF content = window.contentLayoutRect();
    if (content.height() > 0)
        return qMax(window.windowFrameHeight() - content.height(), minimumZoneHeight);
    if (const std::optional<qreal> centre = window.closeButtonCenterFromBottom()) {
        // Takes the button as centred in the zone, so the zone is twice its distance from the top:
        // a frame 600 high and a centre at 574 give 52.
        const qreal zone = (window.windowFrameHeight() - *centre) * 2;
        if (zone >= minimumZoneHeight)
            return zone;
    }
    return minimumZoneHeight;
}

void TitlebarGeometry::calibrate()
{
    if (m_collapsed) {
        // The zone ends where the spacer starts. Measured against the spacer
        // as it is now: right after mounting it is still 120 wide, not 16.
        if (m_trafficLightsRight <= 0 && m_slots.hasToggle() && m_slots.hasSpacer())
            m_trafficLightsRight = qMax<qreal>(m_slots.toggleX() - m_slots.spacerSize().width(), 0);
        // Must follow the measurement above, which needs the toggle's position and the spacer's
        // width from the same layout.
        setSpacerAWidth(collapsedSpacerWidth);
    } else if (m_slots.hasToggle() && m_slots.hasSpacer()) {
        const qreal x = m_slots.toggleX();
        const QSizeF spacer = m_slots.spacerSize();
        // The toggle moves by as much as the spacer before it grows: target 150, x 130 and spacer
        // 40 give 60. The zone's end is not recorded in that case, only by a call that finds the
        // toggle in place.
        if (differs(toggleTargetX, x))
            m_slots.setSpacerSize(QSizeF(qMax<qreal>(toggleTargetX - x + spacer.width(), 0), spacer.height()));
        else if (m_trafficLightsRight <= 0)
            m_trafficLightsRight = qMax<qreal>(x - spacer.width(), 0);
    }
    syncAccessoryHeights();
    syncBottomAccessorySize();
    m_slots.layoutNow();
}

void TitlebarGeometry::refresh()
{
    // Does not measure the toggle, unlike calibrate(): while expanded with no zone end recorded,
    // the spacer keeps its width.
    if (m_collapsed)
        setSpacerAWidth(collapsedSpacerWidth);
    else if (m_trafficLightsRight > 0)
        setSpacerAWidth(qMax<qreal>(toggleTargetX - m_trafficLightsRight, 0));
    syncAccessoryHeights();
    syncBottomAccessorySize();
    m_slots.layoutNow();
}

void TitlebarGeometry::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    qreal target = collapsedSpacerWidth;
    if (!collapsed) {
        // A target of 150 and a zone end of 90 give 60. With no end recorded, the toggle's present
        // position less the spacer's width stands in for it, without being stored.
        qreal h = toggleTargetX - m_trafficLightsRight;
        if (m_trafficLightsRight <= 0 && m_slots.hasToggle() && m_slots.hasSpacer())
            h = toggleTargetX - m_slots.toggleX() + m_slots.spacerSize().width();
        target = qMax<qreal>(h, 0);
    }
    m_slots.beginAnimation(collapseAnimationMs);
    // The new width and its layout both belong between beginAnimation() and endAnimation().
    setSpacerAWidth(target);
    m_slots.layoutNow();
    m_slots.endAnimation();
}

void TitlebarGeometry::setSpacerAWidth(qreal width)
{
    if (!m_slots.hasSpacer())
        return;
    // Passes the height through unchanged, as the height sync does the width, so neither undoes
    // the other.
    const QSizeF size = m_slots.spacerSize();
    if (differs(size.width(), width))
        m_slots.setSpacerSize(QSizeF(width, size.height()));
}

void TitlebarGeometry::syncAccessoryHeights()
{
    if (m_slots.hasToggle()) {
        const QSizeF size = m_slots.toggleSize();
        if (differs(size.height(), accessoryHeight))
            m_slots.setToggleSize(QSizeF(size.width(), accessoryHeight));
    }
    if (m_slots.hasSpacer()) {
        const QSizeF size = m_slots.spacerSize();
        if (differs(size.height(), accessoryHeight))
            m_slots.setSpacerSize(QSizeF(size.width(), accessoryHeight));
    }
}

void TitlebarGeometry::syncBottomAccessorySize()
{
    if (!m_slots.hasBottom())
        return;
    const qreal contentWidth = m_slots.contentLayoutRect().width();
    const QSizeF size = m_slots.bottomSize();
    if (differs(size.width(), contentWidth) || differs(size.height(), toolbarHeight))
        m_slots.setBottomSize(QSizeF(contentWidth, toolbarHeight));
}

} // namespace kestrum
