#include "AnnotationFonts.h"

#include "ImageAnnotation.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace kestrum {

const QStringList& AnnotationFonts::families()
{
    static const QStringList list{
        ImageAnnotation::systemFontName(), "Arial", "Helvetica", "Helvetica Neue", "Times New Roman",
        "Georgia", "Courier New", "Courier", "Verdana", "Trebuchet MS", "Monaco", "Menlo", "SF Mono",
        "Avenir", "Avenir Next", "American Typewriter", "Bradley Hand", "Chalkboard", "Comic Sans MS",
        "Papyrus"};
    return list;
}

const QList<int>& AnnotationFonts::sizes()
{
    static const QList<int> list{8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 40, 48, 64, 96, 128, 160, 200};
    return list;
}

QFont AnnotationFonts::font(const QString& fontName, qreal pixelSize, bool bold, bool italic, bool underline)
{
    QFont f = QGuiApplication::font();
    // fontconfig answers any family with a substitute; only a family that is
    // really installed counts as that font.
    if (!fontName.isEmpty() && fontName != ImageAnnotation::systemFontName() && QFontDatabase::hasFamily(fontName))
        f.setFamilies({fontName});
    // Surfaces are laid out at 96 dots per inch (saved pictures are made so),
    // where 0.75 point is one pixel; a point size keeps the fraction.
    f.setPointSizeF(qMax(pixelSize, qreal(0.5)) * 72.0 / 96.0);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QString AnnotationFonts::displayName(const QString& fontName)
{
    return fontName == ImageAnnotation::systemFontName() ? QStringLiteral("System") : fontName;
}

} // namespace kestrum
