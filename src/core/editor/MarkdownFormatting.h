#pragma once

#include <QString>

class QFont;
class QTextCursor;

namespace kestrum {

// The format toolbar's commands on an editor document rendered with
// MarkdownText::renderEditable. Each is one undo step and works on the
// cursor's selection; MarkdownConversion writes the result back as Markdown.
namespace MarkdownFormatting {

// Flips bold on every run of the selection on its own: a selection that is
// partly bold ends up bold exactly where it was plain. No selection: nothing.
void toggleBold(const QTextCursor& selection);
void toggleItalic(const QTextCursor& selection);
// The first selected character decides: struck through, the strikethrough is
// removed from the whole selection, otherwise added. No selection: nothing.
void toggleStrikethrough(const QTextCursor& selection);
// Makes every line the selection touches a heading of `level` (clamped to
// 1..3): written back as that many "#" and a blank, drawn in the bold UI
// font at the renderer's heading size for `baseSize`.
void applyHeading(const QTextCursor& selection, int level, qreal baseSize, const QFont& uiFont);

int clampedHeadingLevel(int level);

} // namespace MarkdownFormatting

} // namespace kestrum
