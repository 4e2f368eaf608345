#pragma once

#include <QString>

class QTextBlock;
class QTextDocument;

namespace kestrum {

// Writes an editor document back as prompt Markdown.
//
// What renderEditable drew is written from its source marks, so an unedited
// rendering gives back its text byte for byte (line ends, blanks around
// heading text, "-" or "*" bullets, the spelling of every marker). What the
// user changed is written from what is shown: bold as "**", italic as "*",
// strikethrough as "~~" (bold innermost, strikethrough outermost), a heading
// line as its "#" run. Colours, sizes and every other attribute are dropped.
namespace MarkdownConversion {

QString attributedToMarkdown(const QTextDocument& document);

} // namespace MarkdownConversion

} // namespace kestrum
