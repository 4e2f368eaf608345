/*
 * Drives TitlebarGeometry against a fake title bar whose toggle position follows from its spacer
 * width, so a width the geometry sets shows at once in the next toggleX. The geometry keeps the
 * fake by reference: a test changes the fake's fields to play the window, calls calibrate, refresh
 * or setCollapsed, then reads sizes and counters back. Expanded, the aim is a toggle at x 204;
 * collapsed, it is a spacer 16 wide. The end of the window controls, read through
 * trafficLightsRight, is learned while calibrating and decides how wide a later expansion makes
 * the spacer.
 */
#include "core/library/TitlebarGeometry.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// A title zone whose leading zone sit side by side from `zoneStart` (the end
// of the window controls), as a title bar lays them out. Counts every size set.
class FakeSlots : public TitlebarSlots {
public:
    qreal frameHeight = 720;
    QRectF content{0, 0, 1050, 692};
    std::optional<qreal> closeCentre;
    qreal zoneStart = 0;
    bool spacer = true, toggle = true, bottom = true;
    QSizeF spacerFrame{120, 40};
    QSizeF toggleFrame{24, 40};
    QSizeF bottomFrame{1000, 52};
    int sets = 0;
    int layouts = 0;
    int animations = 0;
    bool animating = false;
    // One entry per setSpacerSize call, true when the call came between beginAnimation and
    // endAnimation. This tells an animated width from one set directly.
    std::vector<bool> spacerSetsAnimated;

    qreal windowFrameHeight() const override { return frameHeight; }
    QRectF contentLayoutRect() const override { return content; }
    std::optional<qreal> closeButtonCenterFromBottom() const override { return closeCentre; }
    bool hasSpacer() const override { return spacer; }
    QSizeF spacerSize() const override { return spacerFrame; }
    void setSpacerSize(const QSizeF& s) override
    {
        spacerFrame = s;
        ++sets;
        spacerSetsAnimated.push_back(animating);
    }
    bool hasToggle() const override { return toggle; }
    // Worked out on each call, not stored: a zoneStart of 60 with a spacer of 120 gives 180, and
    // widening the spacer to 144 gives 204 without a layout pass.
    qreal toggleX() const override { return zoneStart + (spacer ? spacerFrame.width() : 0); }
    QSizeF toggleSize() const override { return toggleFrame; }
    void setToggleSize(const QSizeF& s) override
    {
        toggleFrame = s;
        ++sets;
    }
    bool hasBottom() const override { return bottom; }
    QSizeF bottomSize() const override { return bottomFrame; }
    void setBottomSize(const QSizeF& s) override
    {
        bottomFrame = s;
        ++sets;
    }
    void layoutNow() override { ++layouts; }
    void beginAnimation(int ms) override
    {
        EXPECT_EQ(ms, 250);
        animating = true;
        ++animations;
    }
    void endAnimation() override { animating = false; }
};

TEST(TitlebarGeometryTest, ExpandedCalibrationMovesTheToggleTo204ThenLearnsTheZone)
{
    FakeSlots zone;
    zone.zoneStart = 60; // toggle at 180 with the 120 spacer
    TitlebarGeometry geometry(zone);
    // The toggle is 24 short of 204, so the spacer grows from 120 to 144. A pass that has to move
    // the toggle learns nothing, hence the 0 below.
    geometry.calibrate();
    EXPECT_DOUBLE_EQ(zone.spacerFrame.width(), 144);
    EXPECT_DOUBLE_EQ(zone.toggleX(), 204);
    EXPECT_DOUBLE_EQ(geometry.trafficLightsRight(), 0);
    // The next calibration finds it in place and learns where the zone ends.
    geometry.calibrate();
    EXPECT_DOUBLE_EQ(geometry.trafficLightsRight(), 60);
    EXPECT_DOUBLE_EQ(zone.spacerFrame.width(), 144);
}

TEST(TitlebarGeometryTest, AToggleWithinHalfAPixelStaysAndALearnedZoneIsKept)
{
    FakeSlots zone;
    zone.zoneStart = 84.4; // toggle at 204.4
    TitlebarGeometry geometry(zone);
    // 204.4 is only 0.4 off the target, so the spacer keeps its width and the zone's end is taken
    // as 204.4 - 120 = 84.4.
    geometry.calibrate();
    EXPECT_DOUBLE_EQ(zone.spacerFrame.width(), 120);
    EXPECT_DOUBLE_EQ(geometry.trafficLightsRight(), 84.4);
    zone.zoneStart = 80; // toggle at 200: the spacer moves, the learned value stays
    geometry.calibrate();
    EXPECT_DOUBLE_EQ(zone.spacerFrame.width(), 124);
    // The toggle is in place again at 80 + 124 = 204, where a first learning would give 80; the
    // value already held wins.
    geometry.calibrate();
    EXPECT_DOUBLE_EQ(geometry.trafficLightsRight(), 84.4);
}

TEST(TitlebarGeometryTest, CollapsedCalibrationLearnsTheZoneAndSetsTheSpacerTo16)
{
    FakeSlots zone;
    zone.spacerFrame = QSizeF(16, 28);
    zone.zoneStart = 76; // toggle at 92
    TitlebarGeometry geometry(zone);
    geometry.resetCollapsed(true);
    geometry.calibrate();
    EXPECT_DOUBLE_EQ(geometry.trafficLightsRight(), 76);
    EXPECT_DOUBLE_EQ(zone.spacerFrame.width(), 16);
}

TEST(TitlebarGeometryTest, CollapsedCalibrationRightAfterMountingMeasuresAgainstTheRealSpacer)
{
    // Just mounted: the spacer is still 120 wide, so the toggle is at zone + 120.
    FakeSlots zone;
    zone.zoneStart = 76;
    TitlebarGeometry geometry(zone);
    geometry.resetCollapsed(true);
    // The toggle reads 196, and less the 120 the spacer really has, that is 76. Subtracting the
    // collapsed width of 16 instead would learn 180, and expanding would then make the spacer only
    // 204 - 180 = 24 wide.
    geometry.calibrate();
    EXPECT_DOUBLE_EQ(geometry.trafficLightsRight(), 76);
    EXPECT_DOUBLE_EQ(zone.toggleX(), 92);
    // Expanding then puts the toggle at 204, not 104 further left.
    geometry.setCollapsed(false);
    EXPECT_DOUBLE_EQ(zone.spacerFrame.width(), 128);
    EXPECT_DOUBLE_EQ(zone.toggleX(), 204);
}

TEST(TitlebarGeometryTest, TheLearnedZoneIsNeverNegative)
{
    FakeSlots collapsed;
    collapsed.zoneStart = -30;
    TitlebarGeometry a(collapsed);
    a.resetCollapsed(true);
    // The toggle is at 90 with a spacer of 120, so the plain difference is -30, which is held at
    // 0.
    a.calibrate();
    EXPECT_DOUBLE_EQ(a.trafficLightsRight(), 0);

    FakeSlots expanded;
    expanded.zoneStart = -40;
    expanded.spacerFrame = QSizeF(244, 28); // toggle at 204
    TitlebarGeometry b(expanded);
    b.calibrate();
    EXPECT_DOUBLE_EQ(b.trafficLightsRight(), 0);
}

TEST(TitlebarGeometryTest, ExpandingAnimatesTheSpacerToTheLearnedZone)
{
    FakeSlots zone;
    zone.spacerFrame = QSizeF(16, 28);
    zone.zoneStart = 76;
    TitlebarGeometry geometry(zone);
    geometry.resetCollapsed(true);
    geometry.calibrate();
    // Drops anything recorded while calibrating, so that the list checked below holds only the
    // sets made by expanding.
    zone.spacerSetsAnimated.clear();
    geometry.setCollapsed(false);
    EXPECT_FALSE(geometry.isCollapsed());
    EXPECT_DOUBLE_EQ(zone.spacerFrame.width(), 128);
    EXPECT_EQ(zone.animations, 1);
    EXPECT_EQ(zone.spacerSetsAnimated, std::vector<bool>{true});
    geometry.setCollapsed(true);
    EXPECT_DOUBLE_EQ(zone.spacerFrame.width(), 16);
    EXPECT_EQ(zone.animations, 2);
}

TEST(TitlebarGeometryTest, SettingTheCurrentStateDoesNothing)
{
    FakeSlots zone;
    TitlebarGeometry geometry(zone);
    // A new geometry starts out expanded, so this asks for the state it already has.
    geometry.setCollapsed(false);
    EXPECT_EQ(zone.animations, 0);
    EXPECT_EQ(zone.sets, 0);
    EXPECT_EQ(zone.layouts, 0);
}

TEST(TitlebarGeometryTest, ExpandingBeforeTheZoneIsKnownUsesTheToggle)
{
    FakeSlots zone;
    zone.zoneStart = 30;
    zone.spacerFrame = QSizeF(16, 28); // toggle at 46
    TitlebarGeometry geometry(zone);
    geometry.resetCollapsed(true);
    // Nothing was calibrated, so the zone's end comes from the toggle on the spot: 46 - 16 = 30,
    // and 204 - 30 = 174. Counting from the unlearned 0 would give a spacer of 204 and a toggle at
    // 234.
    geometry.setCollapsed(false);
    EXPECT_DOUBLE_EQ(zone.spacerFrame.width(), 174);
    EXPECT_DOUBLE_EQ(zone.toggleX(), 204);
}

struct ZoneCase {
    const char* name;
    qreal frameHeight;
    qreal contentHeight;
    std::optional<qreal> closeCentre;
    qreal expected;
};

class ZoneHeight : public testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneHeight, IsAtLeast28)
{
    const ZoneCase c = GetParam();
    FakeSlots window;
    window.frameHeight = c.frameHeight;
    window.content = QRectF(0, 0, 800, c.contentHeight);
    window.closeCentre = c.closeCentre;
    // With content, the zone is the frame height less the content height: 500 - 460 = 40, while
    // 500 - 480 = 20 is raised to 28. With a content height of 0 it is twice the distance from the
    // top to the close button's centre: (500 - 484) * 2 = 32.
    EXPECT_DOUBLE_EQ(TitlebarGeometry::titlebarZoneHeight(window), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ZoneHeight,
                         testing::Values(ZoneCase{"FortyTaller", 500, 460, std::nullopt, 40},
                                         ZoneCase{"TwentyTaller", 500, 480, std::nullopt, 28},
                                         ZoneCase{"NoContentNoButton", 500, 0, std::nullopt, 28},
                                         // Centre 16 below the top: a zone of 32.
                                         ZoneCase{"FromTheCloseButton", 500, 0, 484, 32},
                                         ZoneCase{"CloseButtonTooHigh", 500, 0, 490, 28}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TitlebarGeometryTest, RefreshFollowsTheStateAndSetsNothingWhenInShape)
{
    FakeSlots zone;
    zone.zoneStart = 76;
    TitlebarGeometry geometry(zone);
    geometry.calibrate(); // spacer to 128
    geometry.calibrate(); // learns 76
    ASSERT_DOUBLE_EQ(geometry.trafficLightsRight(), 76);
    zone.sets = 0;
    // Written straight to the field, not through setSpacerSize, so the change itself is not
    // counted in sets.
    zone.spacerFrame.setWidth(128.3); // within tolerance
    zone.bottomFrame = QSizeF(1050.4, 52.2);
    geometry.refresh();
    EXPECT_EQ(zone.sets, 0);
    EXPECT_GT(zone.layouts, 0);

    // A resize: the strip follows the content width.
    zone.content.setWidth(1300);
    geometry.refresh();
    EXPECT_EQ(zone.bottomFrame, QSizeF(1300, 52));
    EXPECT_EQ(zone.sets, 1);
}

TEST(TitlebarGeometryTest, AfterTheFirstCalibrationTheLeadingSlotsAre28High)
{
    FakeSlots zone;
    zone.spacerFrame = QSizeF(120, 52);
    zone.toggleFrame = QSizeF(24, 52);
    TitlebarGeometry geometry(zone);
    geometry.calibrate();
    EXPECT_DOUBLE_EQ(zone.spacerFrame.height(), 28);
    EXPECT_DOUBLE_EQ(zone.toggleFrame.height(), 28);
    EXPECT_DOUBLE_EQ(zone.toggleFrame.width(), 24);
}

TEST(TitlebarGeometryTest, MissingSlotsAreLeftAlone)
{
    FakeSlots zone;
    // The fake's setters would count a call even for an absent slot, so a count of 0 shows that
    // the geometry asks whether a slot is there before sizing it.
    zone.spacer = false;
    zone.toggle = false;
    zone.bottom = false;
    TitlebarGeometry geometry(zone);
    geometry.calibrate();
    geometry.refresh();
    geometry.setSpacerAWidth(50);
    EXPECT_EQ(zone.sets, 0);
}

} // namespace
