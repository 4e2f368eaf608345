#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// The handles by which a shape is resized: four corners of a rectangle or
// ellipse, the two ends of a line or arrow. Text boxes have none.
enum class ShapeHandle { topLeft, topRight, bottomLeft, bottomRight, start, end };

const QList<ShapeHandle>& allShapeHandles();
QString rawValue(ShapeHandle handle);
// Exactly the six raw values, case-sensitive.
std::optional<ShapeHandle> shapeHandleFromRaw(const QString& raw);

} // namespace kestrum
