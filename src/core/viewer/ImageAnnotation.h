#pragma once

#include "ImageAnnotationTool.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

// One shape or text box drawn over a picture. Positions are in unit space of
// the picture (0..1 from the left and from the top edge, the axes scaled
// independently); lineWidth, fontSize and boxWidth are in points. A plain
// value: undo snapshots hold whole copies. Never stored: saving flattens the
// annotations into the picture's pixels.
struct ImageAnnotation {
    static constexpr qreal shapeFontSize = 18;
    static constexpr qreal defaultBoxWidth = 260;
    // Stands for the system interface font in fontName.
    static QString systemFontName() { return QStringLiteral("System Font"); }

    // A new shape (text, fontName absent; fontSize 18; no traits; box 260).
    static ImageAnnotation shape(ImageAnnotationTool tool, const QPointF& start, const QPointF& end,
                                 const QColor& color, qreal lineWidth);
    // A new empty text box whose top-left corner is `at`.
    static ImageAnnotation textBox(const QPointF& at, const QColor& color, qreal lineWidth,
                                   const QString& fontName, qreal fontSize);

    // The rectangle spanned by the two points, whichever corners they hold.
    QRectF unitBox() const;
    bool isText() const { return tool == ImageAnnotationTool::text; }

    QUuid id;
    ImageAnnotationTool tool = ImageAnnotationTool::rect;
    QPointF startUnit;
    QPointF endUnit;
    QColor color;
    qreal lineWidth = 3;
    std::optional<QString> text;
    std::optional<QString> fontName;
    qreal fontSize = shapeFontSize;
    bool isBold = false;
    bool isItalic = false;
    bool isUnderline = false;
    qreal boxWidth = defaultBoxWidth;

    bool operator==(const ImageAnnotation&) const = default;
};

} // namespace kestrum
