/*
 * Shared helpers for the viewer tests: a tolerant point comparison, makers of red shapes, and a
 * canvas on which dividing by 1000 turns points into unit values.
 */
#pragma once

#include "core/viewer/ImageAnnotation.h"

#include <QPointF>
#include <QRectF>
#include <cmath>
#include <gtest/gtest.h>

namespace kestrum::test {

// Compares each axis on its own; the tolerance absorbs rounding in the unit values.
inline void expectNear(const QPointF& actual, const QPointF& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

inline ImageAnnotation rect(QPointF a, QPointF b)
{
    return ImageAnnotation::shape(ImageAnnotationTool::rect, a, b, Qt::red, 3);
}

inline ImageAnnotation line(QPointF a, QPointF b, ImageAnnotationTool tool = ImageAnnotationTool::line)
{
    return ImageAnnotation::shape(tool, a, b, Qt::red, 3);
}

// A picture shown 1000 × 1000 points at the canvas origin.
inline QRectF squareCanvas()
{
    return QRectF(0, 0, 1000, 1000);
}

} // namespace kestrum::test
