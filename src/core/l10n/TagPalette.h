#pragma once

#include <QString>
#include <QStringList>

namespace kestrum {

// The ready-made colours of the colour pickers and the one normaliser of
// colour text (six hexadecimal digits RRGGBB, no "#").
class TagPalette {
public:
    TagPalette() = delete;

    // Blue, red, orange, yellow, green, teal, purple, pink, indigo, sky blue,
    // brown, grey: the pickers show these twelve first.
    static const QStringList& presetHexes();

    // White space and line breaks trimmed from both ends, then one leading
    // "#" removed. Letter case is kept; nothing else is checked.
    static QString normalized(const QString& hex);
};

} // namespace kestrum
