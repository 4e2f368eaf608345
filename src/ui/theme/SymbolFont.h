#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>

namespace kestrum {

// The Material Icons font that draws every symbol (see SymbolGlyphs). It is
// loaded once, from the file the Debian package installs; when it is missing
// a warning is logged once and symbols draw nothing.
class SymbolFont {
public:
    SymbolFont() = delete;

    static QString installedPath();
    // Loads the font on first use; needs a QGuiApplication.
    static bool isAvailable();
    // Empty when the font is not available.
    static QString family();
    // The font at a pixel size (the glyphs fill a square of that side).
    static QFont font(int pixelSize);
    // The installed file itself at a pixel size, for this thread. A QFont of
    // the family may resolve to another installed copy of the same font (a
    // WOFF2 one, decompressed whole on its first use in each thread).
    static QRawFont rawFont(int pixelSize);
};

} // namespace kestrum
