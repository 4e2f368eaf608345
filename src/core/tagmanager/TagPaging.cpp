/*
 * Does the arithmetic for showing a list in pages counted from 0, and words its entry count. The
 * functions keep no state: the caller passes the list size, page and page size each time.
 */
#include "TagPaging.h"

#include "core/l10n/L10n.h"

#include <QLocale>

namespace kestrum {

int TagPaging::totalPages(qsizetype entryCount, int pageSize)
{
    // Rounds up, so 41 entries at 20 a page give (41 + 19) / 20 = 3 pages. `pageSize` must not be
    // 0.
    const qsizetype pages = (entryCount + pageSize - 1) / pageSize;
    // An empty list still has one page.
    return pages > 0 ? int(pages) : 1;
}

qsizetype TagPaging::pageStart(int page, int pageSize)
{
    return qsizetype(qMax(0, page)) * pageSize;
}

qsizetype TagPaging::pageLength(qsizetype entryCount, int page, int pageSize)
{
    const qsizetype start = pageStart(page, pageSize);
    if (start >= entryCount)
        return 0;
    // The last page may be short: page 2 of 41 entries at 20 gives min(60, 41) - 40 = 1.
    return qMin(start + pageSize, entryCount) - start;
}

QList<int> TagPaging::visiblePageRange(int totalPages, int currentPage)
{
    const int t = totalPages;
    const int p = currentPage;
    if (t < 8) {
        QList<int> all;
        for (int i = 0; i < t; ++i)
            all.append(i);
        return all;
    }
    // With 10 pages, page 2 gives 0 1 2 3 gap 9, page 5 gives 0 gap 4 5 6 gap 9, and page 7 gives
    // 0 gap 6 7 8 9.
    if (p < 3)
        return {0, 1, 2, 3, kGap, t - 1};
    if (p < t - 3)
        return {0, kGap, p - 1, p, p + 1, kGap, t - 1};
    return {0, kGap, t - 4, t - 3, t - 2, t - 1};
}

QString TagPaging::countText(qsizetype entryCount, bool searchOrFilters, AppLanguage language)
{
    const QLocale locale(language == AppLanguage::ru ? QLocale::Russian
                         : language == AppLanguage::de ? QLocale::German
                         : language == AppLanguage::fr ? QLocale::French
                         : language == AppLanguage::es ? QLocale::Spanish
                         : language == AppLanguage::it ? QLocale::Italian
                                                       : QLocale::English,
                         language == AppLanguage::en ? QLocale::UnitedStates : QLocale::AnyTerritory);
    // The locale sets the digit grouping: 12500 is "12,500" in English, "12.500" in German.
    const QString n = locale.toString(qint64(entryCount));
    if (searchOrFilters)
        return n + QStringLiteral(" tags found");
    return n + QLatin1Char(' ') + L10n::text(QStringLiteral("tags"), language);
}

} // namespace kestrum
