/*
 * Splits a hint into graphemes and walks them once with a single index. Graphemes that start no
 * combination collect in a buffer, which is flushed as a text segment before each combination and
 * at the end, so segments keep the order of the hint. For example, "Press Ctrl+C now" gives the
 * text "Press ", the keys "Ctrl" and "C", and the text " now".
 */
#include "HotkeyHint.h"

#include <QTextBoundaryFinder>

namespace kestrum {
namespace {

const QString modifierGlyphs = QStringLiteral("⌃⌥⇧⌘");
const QString keyGlyphs = QStringLiteral("↑↓←→⌫⎋↩⇥⏎");
const QStringList modifierNames{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Shift"),
                                QStringLiteral("Super")};

bool isModifierGlyph(const QString& g)
{
    return g.size() == 1 && modifierGlyphs.contains(g);
}

bool isKeyCharacter(const QString& g)
{
    if (g.isEmpty())
        return false;
    if (g.size() == 1 && keyGlyphs.contains(g))
        return true;
    // Only the first code point decides, so a letter followed by combining marks still counts as
    // one key character.
    const char32_t c = g.toUcs4().value(0);
    return QChar::isLetterOrNumber(c);
}

QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

// The modifier name with its "+" starting at grapheme `i`, if any, at the
// start of a word.
QString modifierNameAt(const QStringList& g, qsizetype i)
{
    // In "MyCtrl+C" the "y" before the name blocks the match and everything stays text. A "+" is
    // no key character, so "Shift" is found in "Ctrl+Shift+F5".
    if (i > 0 && isKeyCharacter(g[i - 1]))
        return {};
    for (const QString& name : modifierNames) {
        // One grapheme must remain after the name for its "+": "Ctrl" at index 0 needs at least
        // five graphemes. This also keeps the indexing below in range.
        if (i + name.size() >= g.size())
            continue;
        bool same = true;
        for (qsizetype k = 0; k < name.size() && same; ++k)
            same = g[i + k] == name.at(k);
        if (same && g[i + name.size()] == QStringLiteral("+"))
            return name;
    }
    return {};
}

} // namespace

QList<HintSegment> HotkeyHint::parse(const QString& hint)
{
    QList<HintSegment> segments;
    const QStringList g = graphemes(hint);
    QString buffer;
    const auto flush = [&] {
        if (!buffer.isEmpty())
            segments.append(HintSegment::plain(buffer));
        buffer.clear();
    };
    qsizetype i = 0;
    while (i < g.size()) {
        if (isModifierGlyph(g[i])) {
            flush();
            QStringList keys;
            while (i < g.size() && isModifierGlyph(g[i]))
                keys.append(g[i++]);
            // Here every character becomes its own cap: "⌘K" gives "⌘" and "K".
            while (i < g.size() && isKeyCharacter(g[i]))
                keys.append(g[i++]);
            segments.append(HintSegment::combination(keys));
            continue;
        }
        if (QString name = modifierNameAt(g, i); !name.isEmpty()) {
            flush();
            QStringList keys;
            while (!name.isEmpty()) {
                keys.append(name);
                // Steps over the name and its "+". The names are plain ASCII, so their length
                // equals their number of graphemes.
                i += name.size() + 1;
                name = i < g.size() ? modifierNameAt(g, i) : QString();
            }
            QString key;
            // A glyph is a whole key by itself, while letters and digits are joined into one cap
            // below: "Ctrl+Shift+F5" gives "Ctrl", "Shift" and "F5". With neither, the combination
            // holds the modifiers alone.
            if (i < g.size() && g[i].size() == 1 && keyGlyphs.contains(g[i])) {
                key = g[i++];
            } else {
                while (i < g.size() && isKeyCharacter(g[i]) && !keyGlyphs.contains(g[i]))
                    key += g[i++];
            }
            if (!key.isEmpty())
                keys.append(key);
            segments.append(HintSegment::combination(keys));
            continue;
        }
        buffer += g[i++];
    }
    flush();
    return segments;
}

} // namespace kestrum
