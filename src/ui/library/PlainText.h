#pragma once

#include <QString>

namespace kestrum {

// Texts from outside (prompt text, tag, category and source names) reach
// widgets only through these, so nothing in them is read as markup or as a
// keyboard mnemonic.
namespace PlainText {

// A tooltip that shows `text` exactly, markup characters included.
QString toolTip(const QString& text);
// A menu entry or button text: "&" shows as itself instead of underlining
// the next letter.
QString menuEntry(const QString& text);

} // namespace PlainText

} // namespace kestrum
