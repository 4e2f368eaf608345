#pragma once

#include "ScreenTextPattern.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

// Text routines shared by the screenshot scene detectors. Lengths are counted
// in user-perceived characters (extended grapheme clusters). "Whitespace" is
// the Unicode space separators plus tab; "newlines" are U+000A..U+000D,
// U+0085, U+2028 and U+2029.
class SceneText {
public:
    SceneText() = delete;

    // Patterns every detector shares, compiled once.
    static const ScreenTextPattern& timePattern();
    static const ScreenTextPattern& addressPattern();
    // Latin and Russian letters, case-sensitive class listing both cases.
    static const ScreenTextPattern& letterPattern();

    static bool isWhitespace(char32_t c);
    static bool isNewline(char32_t c);

    static int graphemeCount(const QString& text);
    // The first n user-perceived characters.
    static QString graphemePrefix(const QString& text, int n);

    static QString trimWhitespace(const QString& text);
    static QString trimWhitespaceAndNewlines(const QString& text);
    // Splits at every single newline character; a CR LF pair leaves an empty piece.
    static QStringList splitLines(const QString& text);
    // Split lines trimmed of whitespace, empty ones dropped.
    static QStringList nonEmptyLines(const QString& text);
    static bool containsDecimalDigit(const QString& text);

    // Lines worth showing: at least two characters, no time stamp, no address,
    // and a letter or a digit.
    static QStringList meaningfulLines(const QString& text);
    static std::optional<QString> firstMeaningfulLine(const QString& text);

    // The text when it has at most maxLength characters; otherwise its first
    // maxLength characters cut back to the last space and followed by "…".
    // Absent or empty text gives nothing.
    static std::optional<QString> trimmed(const std::optional<QString>& text, int maxLength);
};

} // namespace kestrum
