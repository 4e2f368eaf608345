/*
 * Checks how shapes are hit, resized and drawn on the picture, first as plain geometry and then
 * through whole pointer gestures. The geometry tests pass unit coordinates, where 0 to 1 spans the
 * picture, straight to AnnotationGeometry. The gesture tests send canvas points to a ShapeGesture,
 * which changes the AnnotationEditor it was built with, and then read the editor's state:
 * annotations, selection, drag mode and undo stack. On the 1000-point canvas, dividing by 1000
 * gives the unit value, so {300, 300} becomes {0.3, 0.3}.
 */
#include "ViewerTestSupport.h"
#include "core/viewer/AnnotationEditor.h"
#include "core/viewer/AnnotationGeometry.h"
#include "core/viewer/ShapeGesture.h"

#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Members are initialised in declaration order, so the editor must stay above the gesture and the
// state reference made from it. GoogleTest builds a new fixture for each test, so no shapes or
// undo entries carry over.
struct ShapeFixture : ::testing::Test {
    AnnotationEditor editor;
    ShapeGesture gesture{editor};
    PhotoViewerState& st = editor.state();
    const QRectF r = squareCanvas();

    // Plays a press, evenly spaced moves and a release. Each move passes the original press point
    // again, not the previous position. With 4 steps from 100 to 300 the moves land at 150, 200,
    // 250 and 300; with 0 steps the loop is skipped and a plain click remains.
    void drag(QPointF from, QPointF to, int steps = 4)
    {
        gesture.change(from, from, r);
        for (int i = 1; i <= steps; ++i)
            gesture.change(from, from + (to - from) * (double(i) / steps), r);
        gesture.end(from, to);
    }
};

} // namespace

TEST(ShapeHitTest, BoxesAreGrownAndTheLaterShapeWins)
{
    QList<ImageAnnotation> list{rect({0.2, 0.2}, {0.5, 0.5}), rect({0.4, 0.4}, {0.7, 0.7})};
    // Both boxes contain this point; the result is an index into the list, and the higher one
    // wins.
    EXPECT_EQ(AnnotationGeometry::shapeHitTest(list, {0.45, 0.45}), 1);
    EXPECT_EQ(AnnotationGeometry::shapeHitTest(list, {0.3, 0.3}), 0);
    EXPECT_EQ(AnnotationGeometry::shapeHitTest(list, {0.189, 0.3}), 0);  // inside the 0.012 growth
    // The grown left edge lies at 0.2 - 0.012 = 0.188, so 0.189 hits and 0.187 misses.
    EXPECT_EQ(AnnotationGeometry::shapeHitTest(list, {0.187, 0.3}), std::nullopt);
    // Text boxes are never hit by the shape test.
    list.append(ImageAnnotation::textBox({0.3, 0.3}, Qt::red, 3, "System Font", 18));
    // The text box is last in the list and would win here if it counted, yet the rectangle at
    // index 0 is returned.
    EXPECT_EQ(AnnotationGeometry::shapeHitTest(list, {0.3, 0.3}), 0);
}

TEST(ShapeHitTest, LinesAreHitNearTheSegmentOrAnywhereInTheirGrownBox)
{
    const ImageAnnotation diagonal = line({0.1, 0.1}, {0.6, 0.6});
    EXPECT_TRUE(AnnotationGeometry::hits(diagonal, {0.35, 0.36}));
    // Far from the line but inside its box grown by 0.02.
    EXPECT_TRUE(AnnotationGeometry::hits(diagonal, {0.59, 0.11}));
    // The grown box spans 0.08 to 0.62 on both axes, so x = 0.615 is still inside and 0.63 is not.
    EXPECT_TRUE(AnnotationGeometry::hits(diagonal, {0.615, 0.09}));
    EXPECT_FALSE(AnnotationGeometry::hits(diagonal, {0.63, 0.09}));
    // A point-long segment is hit within 0.02 of its point.
    const ImageAnnotation dot = line({0.5, 0.5}, {0.5, 0.5});
    // The distance is about 0.014 here and 0.03 on the next line.
    EXPECT_TRUE(AnnotationGeometry::hits(dot, {0.51, 0.51}));
    EXPECT_FALSE(AnnotationGeometry::hits(dot, {0.53, 0.5}));
}

TEST(ShapeHitTest, HandlesAreCaughtWithinFourteenPoints)
{
    const ImageAnnotation box = rect({0.2, 0.2}, {0.5, 0.5});
    const QRectF r = squareCanvas();
    EXPECT_EQ(AnnotationGeometry::handleHitTest({0.2, 0.2}, box, r), ShapeHandle::topLeft);
    // Ten points off on both axes gives a straight distance of √200, about 14.1, so the reach is a
    // circle and not a square.
    EXPECT_EQ(AnnotationGeometry::handleHitTest({0.21, 0.21}, box, r), std::nullopt); // 14.1 points
    EXPECT_EQ(AnnotationGeometry::handleHitTest({0.2135, 0.2}, box, r), ShapeHandle::topLeft);
    EXPECT_EQ(AnnotationGeometry::handleHitTest({0.2141, 0.2}, box, r), std::nullopt);
    EXPECT_EQ(AnnotationGeometry::handleHitTest({0.49, 0.5}, box, r), ShapeHandle::bottomRight);
    const ImageAnnotation arrow = line({0.1, 0.1}, {0.9, 0.9}, ImageAnnotationTool::arrow);
    EXPECT_EQ(AnnotationGeometry::handleHitTest({0.9, 0.89}, arrow, r), ShapeHandle::end);
    EXPECT_EQ(AnnotationGeometry::handleHitTest({0.1, 0.1}, arrow, r), ShapeHandle::start);
    // Text boxes offer no shape handles at all.
    EXPECT_TRUE(AnnotationGeometry::handleUnitPositions(
                    ImageAnnotation::textBox({0.1, 0.1}, Qt::red, 3, "System Font", 18))
                    .isEmpty());
}

TEST(ShapeResize, CornersStopShortOfTheFixedCornerAndStayInThePicture)
{
    struct Case {
        ShapeHandle handle;
        QPointF to;
        QPointF start, end;
    };
    // The dragged corner stops 0.01 short of the fixed one: bottomRight pulled to 0.1 ends at 0.2
    // + 0.01 = 0.21, and topLeft pulled to 0.9 ends at 0.5 - 0.01 = 0.49. Targets outside the
    // picture are cut to 0 or 1. Each axis is limited on its own, so topRight takes x = 0.3 as
    // asked while y = 0.6 stops at 0.49. The last row shows that the start handle, which belongs
    // to lines, leaves a rectangle unchanged.
    const QList<Case> cases{
        {ShapeHandle::bottomRight, {0.1, 0.1}, {0.2, 0.2}, {0.21, 0.21}},
        {ShapeHandle::bottomRight, {1.4, 1.2}, {0.2, 0.2}, {1, 1}},
        {ShapeHandle::topLeft, {0.9, 0.9}, {0.49, 0.49}, {0.5, 0.5}},
        {ShapeHandle::topLeft, {-0.3, 0.1}, {0, 0.1}, {0.5, 0.5}},
        {ShapeHandle::topRight, {0.3, 0.6}, {0.2, 0.49}, {0.3, 0.5}},
        {ShapeHandle::bottomLeft, {0.6, 0.4}, {0.49, 0.2}, {0.5, 0.4}},
        {ShapeHandle::start, {0.3, 0.3}, {0.2, 0.2}, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        ImageAnnotation box = rect({0.2, 0.2}, {0.5, 0.5});
        AnnotationGeometry::resize(box, c.handle, c.to);
        expectNear(box.startUnit, c.start);
        expectNear(box.endUnit, c.end);
    }
    ImageAnnotation segment = line({0.2, 0.2}, {0.5, 0.5});
    // Line ends are only kept within the picture: 1.3 becomes 1 and -0.2 becomes 0.
    AnnotationGeometry::resize(segment, ShapeHandle::end, {1.3, -0.2});
    expectNear(segment.endUnit, {1, 0});
    AnnotationGeometry::resize(segment, ShapeHandle::start, {0.7, 0.8});
    expectNear(segment.startUnit, {0.7, 0.8});
}

TEST_F(ShapeFixture, AClickAddsNothingAndKeepsTheSelection)
{
    drag({100, 100}, {300, 300});
    ASSERT_EQ(st.annotations.size(), 1);
    const QUuid selected = *st.activeAnnotationID;
    drag({700, 700}, {700, 700}, 0);
    EXPECT_EQ(st.annotations.size(), 1);
    EXPECT_EQ(st.activeAnnotationID, selected);
    // The one entry comes from drawing the shape; the click pushed none.
    EXPECT_EQ(st.undoStack.size(), 1);
}

TEST_F(ShapeFixture, TwoPointsDrawNothingAndThreeDrawAShape)
{
    // A travel of 2 points is 0.002 of the picture and is dropped at the release; 3 points are
    // enough for a shape to be kept.
    drag({600, 600}, {602, 600});
    EXPECT_TRUE(st.annotations.isEmpty());
    EXPECT_FALSE(st.drawingAnnotation);
    drag({600, 600}, {603, 600});
    EXPECT_EQ(st.annotations.size(), 1);
    EXPECT_EQ(st.shapeDragMode, ShapeDragMode::none());
}

TEST_F(ShapeFixture, ARectangleDrawnBackwardsIsStoredNormalised)
{
    drag({400, 500}, {100, 200});
    ASSERT_EQ(st.annotations.size(), 1);
    // The start holds the smaller x and y whichever way the pointer went.
    expectNear(st.annotations[0].startUnit, {0.1, 0.2});
    expectNear(st.annotations[0].endUnit, {0.4, 0.5});
    // Lines keep their direction.
    st.selectedTool = ImageAnnotationTool::arrow;
    drag({900, 900}, {700, 650});
    expectNear(st.annotations[1].startUnit, {0.9, 0.9});
    expectNear(st.annotations[1].endUnit, {0.7, 0.65});
}

TEST_F(ShapeFixture, ADragFromOutsideStartsWhenThePointerEntersThePicture)
{
    const QRectF picture(100, 100, 800, 800);
    gesture.change({50, 500}, {50, 500}, picture);
    // x = 80 is still left of the picture, whose edge is at 100, so no drawing begins yet.
    gesture.change({50, 500}, {80, 500}, picture);
    EXPECT_FALSE(st.drawingAnnotation);
    gesture.change({50, 500}, {300, 500}, picture);
    ASSERT_TRUE(st.drawingAnnotation);
    // The shape starts at the press and not where the pointer came in: (50 - 100) / 800 = -0.0625
    // and (500 - 100) / 800 = 0.5. The value is not cut to 0, even when the shape is stored.
    expectNear(st.drawingAnnotation->startUnit, {-0.0625, 0.5});
    gesture.end({50, 500}, {300, 600});
    ASSERT_EQ(st.annotations.size(), 1);
    EXPECT_LT(st.annotations[0].startUnit.x(), 0);
}

TEST_F(ShapeFixture, APressThirteenPointsLeftOfACornerDrawsANewShape)
{
    drag({200, 200}, {500, 500});
    // 13 points is within the 14-point reach of the corner handle, but 0.187 lies outside the box
    // grown to 0.188, so the press does not reach the handle.
    gesture.change({187, 200}, {187, 200}, r);
    EXPECT_EQ(st.shapeDragMode, ShapeDragMode::draw());
    gesture.end({187, 200}, {187, 200});
    // Within the grown box, the nearest handle takes the press.
    gesture.change({190, 200}, {190, 200}, r);
    EXPECT_EQ(st.shapeDragMode, ShapeDragMode::resize(st.annotations[0].id, ShapeHandle::topLeft));
    gesture.end({190, 200}, {190, 200});
}

TEST_F(ShapeFixture, SelectingWithoutMovingPushesNothing)
{
    drag({200, 200}, {500, 500});
    // Drawing leaves the new shape selected, so the selection is cleared to show that the press
    // sets it again.
    st.activeAnnotationID.reset();
    const auto before = st.annotations;
    gesture.change({350, 350}, {350, 350}, r);
    gesture.end({350, 350}, {350, 350});
    EXPECT_EQ(st.annotations, before);
    EXPECT_EQ(st.undoStack.size(), 1);
    EXPECT_EQ(st.activeAnnotationID, before[0].id);
}

TEST_F(ShapeFixture, MovesWaitForTheDeadZoneAndPushOneSnapshot)
{
    drag({200, 200}, {500, 500});
    const QPointF press(350, 350);
    gesture.change(press, press, r);
    // Travel on the two axes is added up: 0.0014 leaves the shape in place, while 0.0016 below
    // moves it.
    gesture.change(press, press + QPointF(1, 0.4), r); // 0.001 + 0.0004
    expectNear(st.annotations[0].startUnit, {0.2, 0.2});
    EXPECT_EQ(st.undoStack.size(), 1);
    gesture.change(press, press + QPointF(1, 0.6), r); // 0.001 + 0.0006
    // Once past the dead zone the whole travel counts, not just the part beyond it.
    expectNear(st.annotations[0].startUnit, {0.201, 0.2006});
    gesture.change(press, press + QPointF(50, 0), r);
    gesture.change(press, press + QPointF(800, 0), r); // past the right edge
    gesture.end(press, press + QPointF(800, 0));
    // 800 points would bring the right edge to 1.3. It stops at 1 and the width of 0.3 is kept, so
    // the start ends at 0.7. Each change measures from the press, so y is back at 0.2.
    expectNear(st.annotations[0].endUnit, {1, 0.5});
    expectNear(st.annotations[0].startUnit, {0.7, 0.2});
    // One entry for drawing and one for the whole move, however many changes it took.
    EXPECT_EQ(st.undoStack.size(), 2);
}

TEST_F(ShapeFixture, ResizingTheBottomRightPastTheLeftSideLeavesTheMinimumWidth)
{
    drag({200, 200}, {500, 500});
    gesture.change({500, 500}, {500, 500}, r);
    gesture.change({500, 500}, {100, 450}, r);
    gesture.end({500, 500}, {100, 450});
    expectNear(st.annotations[0].startUnit, {0.2, 0.2});
    // The target x of 0.1 is held at 0.21, while y follows the pointer freely to 0.45.
    expectNear(st.annotations[0].endUnit, {0.21, 0.45});
}

TEST_F(ShapeFixture, AKeptShapeTakesTheStyleCurrentAtTheRelease)
{
    gesture.change({100, 100}, {100, 100}, r);
    gesture.change({100, 100}, {300, 300}, r);
    // The style changes in mid-drag, after the shape has begun with the old one.
    st.selectedColor = Qt::blue;
    st.lineWidth = 7;
    gesture.end({100, 100}, {300, 300});
    ASSERT_EQ(st.annotations.size(), 1);
    EXPECT_EQ(st.annotations[0].color, QColor(Qt::blue));
    EXPECT_EQ(st.annotations[0].lineWidth, 7);
}
