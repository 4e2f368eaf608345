#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace kestrum {

// Fonts and colours the Markdown renderer draws with. The renderer sets sizes
// and weights itself; the fonts here give only the families. The colours are
// the four label levels of the theme, from the most to the least prominent.
struct MarkdownStyle {
    QFont uiFont;
    QFont monospacedFont;
    QColor label;
    QColor secondaryLabel;
    QColor tertiaryLabel;
    QColor quaternaryLabel;

    // The system fonts, and label colours derived from the palette's text colour.
    static MarkdownStyle fromPalette(const QPalette& palette);
    // fromPalette with the application's palette.
    static MarkdownStyle standard();

    // The tint behind code spans of the full renderer: the quaternary label
    // colour at 0.35 of its own opacity, a light wash in either theme.
    QColor codeBackground() const;
};

} // namespace kestrum
