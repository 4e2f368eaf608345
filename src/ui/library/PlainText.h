#pragma once

#include <QString>

class QMessageBox;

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
// A message box's informative text, shown as plain text (QMessageBox's own
// setTextFormat leaves it guessing rich text from the content).
void setInformativeText(QMessageBox& box, const QString& text);

} // namespace PlainText

} // namespace kestrum
