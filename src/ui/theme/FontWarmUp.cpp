#include "FontWarmUp.h"

#include "SymbolFont.h"
#include "core/markdown/TextStyle.h"

#include <QFontMetricsF>
#include <algorithm>

namespace kestrum {
namespace {

constexpr int kSmallestPixelSize = 10;
constexpr int kLargestPixelSize = 22;
constexpr int kSmallestSymbolSize = 9;
constexpr int kLargestSymbolSize = 24;
// Apart, so that input and paints come between two loads.
constexpr int kTurnGapMs = 5;

} // namespace

FontWarmUp::FontWarmUp(QObject* parent)
    : QObject(parent)
    , m_fonts(interfaceFonts())
    , m_symbolSizes(symbolSizes())
{
    m_timer.setInterval(kTurnGapMs);
    connect(&m_timer, &QTimer::timeout, this, &FontWarmUp::loadNext);
}

QList<QFont> FontWarmUp::interfaceFonts()
{
    static constexpr QFont::Weight weights[] = {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold,
                                                QFont::Black};
    QList<QFont> fonts;
    for (int size = kSmallestPixelSize; size <= kLargestPixelSize; ++size) {
        for (const QFont::Weight weight : weights)
            fonts.append(systemFont(size, weight));
    }
    return fonts;
}

QList<int> FontWarmUp::symbolSizes()
{
    QList<int> sizes;
    for (int size = kSmallestSymbolSize; size <= kLargestSymbolSize; ++size)
        sizes.append(size);
    return sizes;
}

void FontWarmUp::start(int delayMs)
{
    if (isDone())
        return;
    QTimer::singleShot(std::max(delayMs, 1), this, [this] { m_timer.start(); });
}

void FontWarmUp::loadNext()
{
    if (isDone()) {
        m_timer.stop();
        return;
    }
    if (m_next < m_symbolSizes.size()) {
        // The first one parses the font file; the others share its face.
        SymbolFont::rawFont(m_symbolSizes[m_next]);
    } else {
        // Letters, digits and the punctuation the cards and badges show: the
        // font for each script they fall into is looked up apart.
        QFontMetricsF(m_fonts[m_next - m_symbolSizes.size()])
            .horizontalAdvance(QStringLiteral("Ag 09 #\u2022\u2014\u2026"));
    }
    if (++m_next == total())
        m_timer.stop();
}

} // namespace kestrum
