#pragma once

#include <QColor>
#include <QFont>
#include <QStringView>
#include <optional>

namespace kestrum {

class MarkdownWriter;
struct MarkdownStyle;

// Bold, italic, strikethrough and code inside one line, in two variants:
// the full renderer's (every run has a font and a colour, code is one pixel
// smaller on a tint) and the card preview's (runs carry fonts only, so the
// card's own text colour shows; code keeps the size and has no tint).
// Marks do not nest: a token's content is shown literally, without its markers.
class MarkdownInlineRenderer {
public:
    // With `tokenCounter`, every token's characters also carry its source
    // marks (MarkdownSourceMarks) under an id drawn from the counter.
    static void appendInline(MarkdownWriter& out, QStringView text, const QFont& font, const QColor& color,
                             const MarkdownStyle& style, int* tokenCounter = nullptr);
    // `fontOverride`, when given, replaces the font of every run (a card heading
    // is all in the bold base font); strikethrough stays.
    static void appendInlineCard(MarkdownWriter& out, QStringView text, const QFont& baseFont,
                                 const MarkdownStyle& style, const std::optional<QFont>& fontOverride = {});

    static QFont bold(const QFont& font);
    static QFont italic(const QFont& font);
    // The style's fixed-pitch family at a pixel size, regular weight.
    static QFont monospaced(const MarkdownStyle& style, int pixelSize);
};

} // namespace kestrum
