#include "TextWidths.h"

#include <QFontMetricsF>
#include <QHash>
#include <array>
#include <unordered_map>

namespace kestrum::TextWidths {

namespace {

struct Measured {
    qreal height = 0;
    QHash<QString, qreal> advances;
};

// Names seen over a session stay few; a text of every card would not, so
// a font's widths start again past this many.
constexpr qsizetype kMaxTexts = 4096;

Measured& measuredFor(const QFont& font)
{
    // A font's key is a string built anew at every call: the last few fonts
    // asked for are recognised by comparing them instead.
    struct Recent {
        QFont font;
        Measured* measured = nullptr;
    };
    static std::array<Recent, 4> recent;
    static std::size_t next = 0;
    for (const Recent& r : recent) {
        if (r.measured && r.font == font)
            return *r.measured;
    }
    // Node-based: a font's entry stays where it is while others come.
    static std::unordered_map<QString, Measured> byFont;
    const QString key = font.key();
    auto it = byFont.find(key);
    if (it == byFont.end())
        it = byFont.emplace(key, Measured{QFontMetricsF(font).height(), {}}).first;
    recent[next] = Recent{font, &it->second};
    next = (next + 1) % recent.size();
    return it->second;
}

} // namespace

qreal advance(const QFont& font, const QString& text)
{
    Measured& measured = measuredFor(font);
    if (const auto it = measured.advances.constFind(text); it != measured.advances.cend())
        return *it;
    if (measured.advances.size() >= kMaxTexts)
        measured.advances.clear();
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    measured.advances.insert(text, width);
    return width;
}

qreal height(const QFont& font)
{
    return measuredFor(font).height;
}

} // namespace kestrum::TextWidths
