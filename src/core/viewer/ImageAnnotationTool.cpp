/*
 * Converts annotation tools to and from strings. Parsing compares the input with rawValue of each
 * listed tool, so the names are written down once.
 */
#include "ImageAnnotationTool.h"

namespace kestrum {

const QList<ImageAnnotationTool>& allImageAnnotationTools()
{
    // A tool left out here would still get a string from rawValue, but that string could not be
    // parsed back.
    static const QList<ImageAnnotationTool> tools{ImageAnnotationTool::rect, ImageAnnotationTool::ellipse,
                                                  ImageAnnotationTool::line, ImageAnnotationTool::arrow,
                                                  ImageAnnotationTool::text};
    return tools;
}

QString rawValue(ImageAnnotationTool tool)
{
    switch (tool) {
    case ImageAnnotationTool::rect: return QStringLiteral("rect");
    case ImageAnnotationTool::ellipse: return QStringLiteral("ellipse");
    case ImageAnnotationTool::line: return QStringLiteral("line");
    case ImageAnnotationTool::arrow: return QStringLiteral("arrow");
    case ImageAnnotationTool::text: return QStringLiteral("text");
    }
    // Reached only by a value that matches no enumerator; gives a null string.
    return {};
}

std::optional<ImageAnnotationTool> imageAnnotationToolFromRaw(const QString& raw)
{
    for (ImageAnnotationTool tool : allImageAnnotationTools())
        if (rawValue(tool) == raw)
            return tool;
    return std::nullopt;
}

} // namespace kestrum
