/*
 * Pins down the value types behind the viewer's annotations: the exact strings for tools and
 * handles, equality of drag modes, defaults of new annotations, and copying. The last test ties
 * the model to its geometry by requiring that a rectangle drawn from bottom right to top left is
 * hit, handled and resized like one drawn the other way.
 */
#include "ViewerTestSupport.h"
#include "core/viewer/AnnotationGeometry.h"
#include "core/viewer/ImageAnnotation.h"
#include "core/viewer/ShapeDrag.h"
#include "core/viewer/ShapeHandle.h"

#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

TEST(AnnotationModel, ToolRawValuesMatchExactly)
{
    // Near misses stand beside the valid names: another case, a trailing space or an empty string
    // must give no tool instead of the closest one.
    const QList<std::pair<QString, std::optional<ImageAnnotationTool>>> cases{
        {"rect", ImageAnnotationTool::rect},   {"ellipse", ImageAnnotationTool::ellipse},
        {"line", ImageAnnotationTool::line},   {"arrow", ImageAnnotationTool::arrow},
        {"text", ImageAnnotationTool::text},   {"Rect", std::nullopt},
        {"RECT", std::nullopt},                {"", std::nullopt},
        {"rect ", std::nullopt},               {"circle", std::nullopt}};
    for (const auto& [raw, tool] : cases) {
        EXPECT_EQ(imageAnnotationToolFromRaw(raw), tool) << qPrintable(raw);
        // Only names that were recognised can be converted back; for these the round trip must
        // return the same string.
        if (tool) {
            EXPECT_EQ(rawValue(*tool), raw);
        }
    }
    // Matches the five valid names above, so a new tool needs both a case there and a new count
    // here.
    EXPECT_EQ(allImageAnnotationTools().size(), 5);
}

TEST(AnnotationModel, HandleRawValuesMatchExactly)
{
    const QList<std::pair<QString, std::optional<ShapeHandle>>> cases{
        {"topLeft", ShapeHandle::topLeft},         {"topRight", ShapeHandle::topRight},
        {"bottomLeft", ShapeHandle::bottomLeft},   {"bottomRight", ShapeHandle::bottomRight},
        {"start", ShapeHandle::start},             {"end", ShapeHandle::end},
        {"top_left", std::nullopt},                {"TopLeft", std::nullopt},
        {"topleft", std::nullopt},                 {"End", std::nullopt}};
    for (const auto& [raw, handle] : cases) {
        EXPECT_EQ(shapeHandleFromRaw(raw), handle) << qPrintable(raw);
        if (handle) {
            EXPECT_EQ(rawValue(*handle), raw);
        }
    }
}

TEST(AnnotationModel, DragModesCompareByCaseAndPayload)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    EXPECT_EQ(ShapeDragMode::none(), ShapeDragMode::none());
    EXPECT_EQ(ShapeDragMode::draw(), ShapeDragMode::draw());
    // The unequal pairs differ in one respect at a time: the handle, then the kind of drag, then
    // the annotation's id.
    EXPECT_FALSE(ShapeDragMode::resize(a, ShapeHandle::topLeft) == ShapeDragMode::resize(a, ShapeHandle::topRight));
    EXPECT_FALSE(ShapeDragMode::resize(a, ShapeHandle::topLeft) == ShapeDragMode::move(a));
    EXPECT_FALSE(ShapeDragMode::move(a) == ShapeDragMode::move(b));
    EXPECT_EQ(ShapeDragMode::resize(a, ShapeHandle::end), ShapeDragMode::resize(a, ShapeHandle::end));
    EXPECT_FALSE(ShapeDragMode::none() == ShapeDragMode::draw());
}

TEST(AnnotationModel, NewValuesCarryTheDefaultsOfTheirKind)
{
    const ImageAnnotation shape = rect({0.1, 0.2}, {0.3, 0.4});
    EXPECT_FALSE(shape.id.isNull());
    EXPECT_FALSE(shape.text.has_value());
    EXPECT_FALSE(shape.fontName.has_value());
    EXPECT_EQ(shape.fontSize, 18);
    EXPECT_EQ(shape.boxWidth, 260);
    EXPECT_FALSE(shape.isBold || shape.isItalic || shape.isUnderline);

    const ImageAnnotation box = ImageAnnotation::textBox({0.5, 0.5}, Qt::blue, 4, "Georgia", 24);
    EXPECT_EQ(box.tool, ImageAnnotationTool::text);
    // A text box starts with text that is present but empty, whereas a shape has none at all.
    EXPECT_EQ(box.text, QString());
    // A new box is placed by one point, so both ends coincide; its width comes from boxWidth.
    EXPECT_EQ(box.startUnit, box.endUnit);
    EXPECT_EQ(box.fontName, QString("Georgia"));
    EXPECT_EQ(box.fontSize, 24);
    EXPECT_EQ(box.lineWidth, 4);
    EXPECT_NE(box.id, shape.id);
}

TEST(AnnotationModel, SnapshotCopiesAreIndependentOfTheLiveList)
{
    QList<ImageAnnotation> live{rect({0.1, 0.1}, {0.2, 0.2})};
    // QList copies share their data until one is written to. The non-const live[0] detaches the
    // live list first, so the snapshot keeps the old element.
    const QList<ImageAnnotation> snapshot = live;
    live[0].startUnit = QPointF(0.5, 0.5);
    live[0].color = Qt::green;
    EXPECT_EQ(snapshot.at(0).startUnit, QPointF(0.1, 0.1));
    EXPECT_EQ(snapshot.at(0).color, QColor(Qt::red));
}

TEST(AnnotationModel, AReversedRectangleBehavesLikeTheNormalisedOne)
{
    const ImageAnnotation normal = rect({0.2, 0.3}, {0.6, 0.7});
    ImageAnnotation reversed = rect({0.6, 0.7}, {0.2, 0.3});
    // The points lie just outside the top left corner, in the middle, just past the bottom right
    // corner and well off to the right. Only agreement between the two rectangles is required, not
    // which points hit.
    for (const QPointF& u : {QPointF(0.19, 0.29), QPointF(0.4, 0.5), QPointF(0.62, 0.71), QPointF(0.7, 0.5)})
        EXPECT_EQ(AnnotationGeometry::hits(normal, u), AnnotationGeometry::hits(reversed, u));
    // Handles are named by where they sit in the picture, not by which end was drawn first.
    EXPECT_EQ(AnnotationGeometry::handleUnitPositions(normal), AnnotationGeometry::handleUnitPositions(reversed));
    ImageAnnotation resizedNormal = normal;
    AnnotationGeometry::resize(resizedNormal, ShapeHandle::bottomRight, {0.8, 0.9});
    AnnotationGeometry::resize(reversed, ShapeHandle::bottomRight, {0.8, 0.9});
    EXPECT_EQ(resizedNormal.startUnit, reversed.startUnit);
    EXPECT_EQ(resizedNormal.endUnit, reversed.endUnit);
    // Dragging the bottom right handle holds the top left corner still. The reversed rectangle
    // began with its start at (0.6, 0.7) and now has it at (0.2, 0.3), so resizing also puts the
    // ends in normal order.
    expectNear(reversed.startUnit, {0.2, 0.3});
}
