#include "TextWidths.h"

#include <QFontMetricsF>
#include <QHash>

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
    static QHash<QString, Measured> byFont;
    const QString key = font.key();
    auto it = byFont.find(key);
    if (it == byFont.end())
        it = byFont.insert(key, Measured{QFontMetricsF(font).height(), {}});
    return *it;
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
