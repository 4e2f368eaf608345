/*
 * Adds up chip widths in display order and returns the names up to the first one that overflows
 * the line.
 */
#include "CardTagFitting.h"

#include <cmath>

namespace kestrum {

QStringList comfortableTagsFitting(qreal width, const CardTagOrder& order, const TextWidthMeasurer& measurer)
{
    QStringList result;
    qreal used = 0;
    for (qsizetype i = 0; i < order.names.size(); ++i) {
        const QString& tag = order.names[i];
        used += std::ceil(measurer.width(tag)) + CardTagFitting::chipExtra;
        // With a width of 100, names measuring 40.2 and 20 bring the total to 73 and then 132, so
        // only the first is kept.
        if (!result.isEmpty())
            used += CardTagFitting::chipSpacing;
        // Written so that a NaN width fails the test too.
        if (!(width >= used) && !order.isActive(i))
            return result;
        result.append(tag);
    }
    return result;
}

} // namespace kestrum
