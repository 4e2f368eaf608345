#include "PromptGridLayout.h"

#include <algorithm>

namespace kestrum {

int PromptGridLayout::estimatedComfortableHeight(const QString& text, PromptCaptureType type)
{
    const QStringView kept = QStringView(text).left(300);
    const qsizetype lines = kept.count(QLatin1Char('\n')) + 1;
    const qsizetype wraps = (kept.size() + 47) / 48;
    const qsizetype n = std::min<qsizetype>(std::max<qsizetype>({wraps, lines, 1}), 7);
    const int base = type == PromptCaptureType::textWithScreenshot ? 405 : 175;
    return base + 19 * int(n);
}

PromptGridLayout::Columns PromptGridLayout::masonryColumns(const QList<int>& heights)
{
    Columns columns;
    qint64 left = 0;
    qint64 right = 0;
    for (qsizetype i = 0; i < heights.size(); ++i) {
        if (left <= right) {
            columns.left.append(i);
            left += heights[i] + spacing;
        } else {
            columns.right.append(i);
            right += heights[i] + spacing;
        }
    }
    return columns;
}

} // namespace kestrum
