#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

// The one table from the symbol names the application stores and passes around
// ("folder.fill", "doc.on.doc", ...) to glyphs of the Material Icons font.
// A symbol "exists" exactly when it is in this table: stored names are only
// ever looked up here, never turned into paths.
class SymbolGlyphs {
public:
    SymbolGlyphs() = delete;

    static bool contains(const QString& symbol);
    // Code point of the symbol's glyph in the Material Icons font.
    static std::optional<char32_t> codepoint(const QString& symbol);
    // The Material icon name drawn for the symbol (empty when unknown); kept
    // with the table so the choice can be reviewed and checked.
    static QString materialName(const QString& symbol);
    // Clockwise turn in degrees the glyph is drawn with (0 for nearly all).
    static int rotation(const QString& symbol);
    // Every symbol of the table, sorted.
    static QStringList symbols();
};

} // namespace kestrum
