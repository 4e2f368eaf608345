#pragma once

#include "MarkdownStyle.h"

#include <QString>

class QTextDocument;

namespace kestrum {

// The renderer of the prompt Markdown subset. Each line is judged on its own:
// headings ("#" to "###"), bullet items ("- ", "* "), quotes (">"), rules (three
// or more "-") and paragraphs, with bold, italic, strikethrough and code inside
// a line. Everything else (HTML, links, images, escapes, underscores) is shown
// as typed. The text goes into the document through a cursor only, never as
// HTML or Markdown, so nothing in it can load a resource or become a link.
//
// Both entry points replace the document's content and never fail. Sizes are
// device-independent pixels.
namespace MarkdownText {

// The full rendering the prompt editor and the detail views show.
void render(QTextDocument& document, const QString& text, qreal baseSize, const MarkdownStyle& style);

// The same rendering for the prompt editor: every block and token also
// carries the source marks it was drawn from (MarkdownSourceMarks), so
// MarkdownConversion writes the text back byte for byte.
void renderEditable(QTextDocument& document, const QString& text, qreal baseSize, const MarkdownStyle& style);

// The card preview: headings in the bold base font, every other line as typed
// with its inline marks. Runs carry fonts only, so the card's text colour shows.
void renderInline(QTextDocument& document, const QString& text, qreal baseSize, const MarkdownStyle& style);

// Heading levels 1 to 3 are this much larger than the base size.
int headingSizeIncrease(int level);

} // namespace MarkdownText

} // namespace kestrum
