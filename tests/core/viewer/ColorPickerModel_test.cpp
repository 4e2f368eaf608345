#include "core/viewer/ColorPickerModel.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(ColorPickerModel, SixteenPresetsInTwoRows)
{
    ASSERT_EQ(ColorPickerModel::presets().size(), 16);
    EXPECT_EQ(ColorPickerModel::presets().first(), QColor(Qt::black));
    EXPECT_EQ(ColorPickerModel::presets().at(2), QColor(Qt::white));
}

TEST(ColorPickerModel, ValuesFollowTheColourWhenNotDragging)
{
    ColorPickerModel model;
    model.syncFromColor(QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(model.hue(), 0);
    EXPECT_NEAR(model.saturation(), 1, 1e-6);
    EXPECT_NEAR(model.brightness(), 1, 1e-6);

    model.syncFromColor(Qt::white);
    EXPECT_NEAR(model.saturation(), 0, 1e-6); // thumb on the leading edge
    EXPECT_NEAR(model.brightness(), 1, 1e-6);
    model.syncFromColor(Qt::black);
    EXPECT_NEAR(model.brightness(), 0, 1e-6);

    // A preset pressed while another hue shows moves both thumbs.
    model.colorChanged(QColor(10, 132, 255));
    EXPECT_NEAR(model.hue(), 0.588, 0.01);
    // No colour at all: the controls of the system blue.
    model.syncFromColor(QColor());
    EXPECT_NEAR(model.hue(), QColor(10, 132, 255).hsvHueF(), 1e-6);
}

TEST(ColorPickerModel, DragsStayInsideAndAreNotOverwrittenWhileInteracting)
{
    ColorPickerModel model;
    model.syncFromColor(QColor(255, 0, 0));
    QColor c = model.dragField(QPointF(-40, -30), QSizeF(200, 100));
    EXPECT_DOUBLE_EQ(model.saturation(), 0);
    EXPECT_DOUBLE_EQ(model.brightness(), 1); // above the top: full brightness
    EXPECT_EQ(c, QColor(255, 255, 255));
    c = model.dragField(QPointF(500, 50), QSizeF(200, 100));
    EXPECT_DOUBLE_EQ(model.saturation(), 1);
    EXPECT_DOUBLE_EQ(model.brightness(), 0.5);
    EXPECT_TRUE(model.isInteracting());

    // The host writes the colour back; the drag's values stay.
    model.colorChanged(QColor(12, 200, 40));
    EXPECT_DOUBLE_EQ(model.saturation(), 1);
    EXPECT_DOUBLE_EQ(model.brightness(), 0.5);
    model.endDrag();
    model.colorChanged(QColor(255, 255, 255));
    EXPECT_NEAR(model.saturation(), 0, 1e-6);

    model.syncFromColor(QColor(255, 0, 0));
    const QColor end = model.dragHue(300, 200);
    EXPECT_DOUBLE_EQ(model.hue(), 1);
    EXPECT_EQ(end, QColor(255, 0, 0)); // hue 1 is red again
    const QColor middle = model.dragHue(100, 200);
    EXPECT_EQ(middle, QColor(0, 255, 255));
    model.endDrag();
    EXPECT_FALSE(model.isInteracting());
}
