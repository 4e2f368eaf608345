#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrum {

// One piece of a hot-key hint: running text, or one combination whose
// entries are drawn as key caps.
struct HintSegment {
    enum class Kind { text, keys };
    Kind kind = Kind::text;
    QString text;     // for text
    QStringList keys; // for keys, one cap each

    static HintSegment plain(const QString& text) { return {Kind::text, text, {}}; }
    static HintSegment combination(const QStringList& keys) { return {Kind::keys, {}, keys}; }
    friend bool operator==(const HintSegment&, const HintSegment&) = default;
};

// Cuts a hint sentence into text and key combinations. A combination starts
// with a modifier: either a modifier glyph (⌃ ⌥ ⇧ ⌘, each glyph and each
// following key character one cap) or a modifier name as hot keys are shown
// here ("Ctrl+", "Alt+", "Shift+", "Super+" at the start of a word, each name
// one cap and the key that follows, "Space", "F5", "C", one cap). The key is
// a run of letters and digits or one of the arrow, Backspace, Escape,
// Return, Tab and Enter glyphs. Anything else stays text.
class HotkeyHint {
public:
    HotkeyHint() = delete;

    static QList<HintSegment> parse(const QString& hint);
};

} // namespace kestrum
