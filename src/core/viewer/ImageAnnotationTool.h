#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// What the next annotation drawn over a picture is.
enum class ImageAnnotationTool { rect, ellipse, line, arrow, text };

// Every tool, in declaration order.
const QList<ImageAnnotationTool>& allImageAnnotationTools();
QString rawValue(ImageAnnotationTool tool);
// Exactly the five raw values, case-sensitive; anything else is nothing.
std::optional<ImageAnnotationTool> imageAnnotationToolFromRaw(const QString& raw);

} // namespace kestrum
