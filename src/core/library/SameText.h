#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace kestrum {

// Names are equal when they are the same text to a reader: canonically
// equivalent Unicode (a precomposed "é" and "e" with a combining accent) is
// equal; letter case counts.
bool sameText(QStringView a, QStringView b);
// Both absent, or both present and the same text; absent never equals "".
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b);
// Same length and the same text at every position.
bool sameTexts(const QStringList& a, const QStringList& b);

// sameText ignoring letter case (Unicode case folding): how tag names
// are matched.
bool sameTextIgnoringCase(QStringView a, QStringView b);

// The form under which equal texts hash alike (NFC).
QString canonicalText(const QString& text);
// The key tag names are grouped, counted and matched by: canonical and
// case-folded, so names that differ only in letter case or Unicode normal
// form are one tag.
QString tagKey(const QString& text);
// Whether the two names have the same tagKey; cheap for ASCII names.
bool sameTagName(QStringView a, QStringView b);

} // namespace kestrum
