#include "FontWarmUp.h"

#include "core/markdown/TextStyle.h"

#include <QFontMetricsF>
#include <algorithm>

namespace kestrum {
namespace {

constexpr int kSmallestPixelSize = 10;
constexpr int kLargestPixelSize = 22;
// Apart, so that input and paints come between two loads.
constexpr int kTurnGapMs = 5;

} // namespace

FontWarmUp::FontWarmUp(QObject* parent)
    : QObject(parent)
    , m_fonts(interfaceFonts())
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
    // Letters, digits and the punctuation the cards and badges show: the
    // font for each script they fall into is looked up apart.
    QFontMetricsF(m_fonts[m_next]).horizontalAdvance(QStringLiteral("Ag 09 #\u2022\u2014\u2026"));
    if (++m_next == m_fonts.size())
        m_timer.stop();
}

} // namespace kestrum
