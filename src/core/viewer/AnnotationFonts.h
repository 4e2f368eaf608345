#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace kestrum {

// Fonts of text boxes. "System Font" and any family that is not installed
// give the application's interface font; sizes are in pixels of the surface
// drawn on (one pixel per point on screen, k pixels per point in a saved
// picture), so a box wraps at the same words on screen and in the file.
class AnnotationFonts {
public:
    AnnotationFonts() = delete;

    // The families offered by the text style menu, "System Font" first.
    static const QStringList& families();
    // The sizes offered, in points.
    static const QList<int>& sizes();

    static QFont font(const QString& fontName, qreal pixelSize, bool bold, bool italic, bool underline = false);
    // "System" for the system font, else the name.
    static QString displayName(const QString& fontName);
};

} // namespace kestrum
