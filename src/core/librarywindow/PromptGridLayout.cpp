/*
 * Estimates card heights from the text alone and deals cards into two columns by running totals,
 * masonryColumns being a fresh Balance run over the whole list.
 */
#include "PromptGridLayout.h"

#include <algorithm>

namespace kestrum {

int PromptGridLayout::estimatedComfortableHeight(const QString& text, PromptCaptureType type)
{
    const QStringView kept = QStringView(text).left(300);
    const qsizetype lines = kept.count(QLatin1Char('\n')) + 1;
    const qsizetype wraps = (kept.size() + 47) / 48;
    // The larger count wins, they are not summed: 100 characters with one line break give max(3,
    // 2) = 3, so 175 + 57 = 232.
    const qsizetype n = std::min<qsizetype>(std::max<qsizetype>({wraps, lines, 1}), 7);
    const int base = type == PromptCaptureType::textWithScreenshot ? 405 : 175;
    return base + 19 * int(n);
}

PromptGridLayout::Columns PromptGridLayout::masonryColumns(const QList<int>& heights)
{
    Columns columns;
    Balance balance;
    for (qsizetype i = 0; i < heights.size(); ++i)
        (balance.place(heights[i]) == 0 ? columns.left : columns.right).append(i);
    return columns;
}

int PromptGridLayout::Balance::place(int height)
{
    if (m_left <= m_right) {
        m_left += height + spacing;
        return 0;
    }
    m_right += height + spacing;
    return 1;
}

} // namespace kestrum
