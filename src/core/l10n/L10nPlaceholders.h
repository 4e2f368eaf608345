#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace kestrum::L10nPlaceholders {

// Text from the screen, the clipboard or the user ends up in these values, so
// placeholders are filled in one left-to-right pass: an inserted value is
// never scanned again, and no table text is ever used as a format string.

// Replaces every occurrence of each token (for example "{name}", "{h}") by its
// value. Where several tokens match at one position the longest wins, so "{s}"
// can never eat the start of "{ss}". Empty tokens are ignored.
QString replace(const QString& text, const QList<std::pair<QString, QString>>& replacements);

// Fills the "%@" (a string) and "%d" (an integer) tokens of a table text with
// `arguments` in the order the tokens appear. The caller writes integers in
// decimal itself (QString::number). Tokens beyond the last argument stay as
// they are, so a missing argument shows instead of reading garbage.
QString formatArguments(const QString& text, const QStringList& arguments);

} // namespace kestrum::L10nPlaceholders
