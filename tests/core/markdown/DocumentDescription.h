#pragma once

#include "core/markdown/MarkdownStyle.h"

#include <QString>

class QTextDocument;

namespace kestrum::test {

// A style whose four label colours are told apart easily in descriptions.
MarkdownStyle distinctMarkdownStyle();

// A document as a compact text, one line per block:
//   {hang16}[•  |13 secondary][item|13 label]
// A block's hanging indent comes first; each run shows its text, its pixel
// size and B (bold), I (italic), S (struck), M (fixed pitch), its colour by
// label name ("-" when the run sets none) and "bg" when it has a background.
// A run without a font of its own shows "-" for the size.
QString describe(const QTextDocument& document, const MarkdownStyle& style);

} // namespace kestrum::test
