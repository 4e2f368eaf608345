#pragma once

#include <QTextFormat>

namespace kestrum {

// Properties the editable rendering leaves on blocks and characters so the
// Markdown they were drawn from can be written back exactly (MarkdownConversion).
// Ids are above QTextFormat::UserProperty and used by nothing else.
namespace MarkdownSourceMarks {

enum Property : int {
    // Characters of an inline token (bold, italic, strikethrough, code).
    tokenId = QTextFormat::UserProperty + 0x4B10, // int, unique within one rendering
    tokenKind,                                     // int, InlineMarkKind
    tokenOpen,                                     // QString, the opening marker as typed
    tokenClose,                                    // QString, the closing marker as typed
    // A run drawn in place of source text (a bullet, a quote mark, a rule).
    standsFor, // QString, the source text
    shownAs,   // QString, what was drawn for it
    // Blocks: one source line each.
    lineId,        // int, the source line; blocks split off by Return share it
    linePrefix,    // QString, a heading's "#" run with the blanks around it
    lineSuffix,    // QString, the blanks a heading's text was trimmed of at the end
    lineEnd,       // QString, the line's own terminator ("\n", "\r\n", "\r")
    syntheticLine, // bool, the blank line drawn above a heading
    headingLevel,  // int, 1 to 3
    // A U+2028 drawn for a character of the text that a document cannot hold
    // (U+2029, U+FDD0, U+FDD1: QTextDocument turns them into block breaks).
    keptCharacter, // QString, that character
};

} // namespace MarkdownSourceMarks

} // namespace kestrum
