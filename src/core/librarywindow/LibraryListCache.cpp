#include "LibraryListCache.h"

#include "LibraryText.h"

#include <QSet>
#include <QStringMatcher>

namespace kestrum {
namespace {

// Between the fields in the buffer: a query without it cannot match across
// two fields.
constexpr QChar kSeparator = QChar(0);

bool sameOptional(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace

void LibraryListCache::invalidate()
{
    m_baseValid = false;
    m_haystackValid = false;
    m_searchValid = false;
}

bool LibraryListCache::sameBase(const LibraryQueryState& a, const LibraryQueryState& b)
{
    return a.selection == b.selection && a.sort == b.sort && sameOptional(a.selectedCategory, b.selectedCategory)
        && sameOptional(a.selectedSource, b.selectedSource)
        && sameOptional(a.categorySourceFilter, b.categorySourceFilter)
        && sameOptional(a.sourceCategoryFilter, b.sourceCategoryFilter)
        && sameOptional(a.screenshotCategoryFilter, b.screenshotCategoryFilter)
        && sameOptional(a.screenshotSourceFilter, b.screenshotSourceFilter);
}

void LibraryListCache::buildHaystack(const QList<LibraryRecord>& records, const LibrarySearchTexts& texts)
{
    m_haystack.clear();
    m_slices.assign(size_t(records.size()), {0, 0});
    qsizetype total = 0;
    for (const LibraryRecord& r : records)
        total += r.foldedTitle.size() + r.foldedSource.size() + r.foldedOcr.size() + 8;
    m_haystack.reserve(total);
    // The same fields LibraryQuery::matches looks at.
    const auto add = [this](const QString& field) {
        m_haystack.append(field);
        m_haystack.append(kSeparator);
    };
    for (qsizetype i = 0; i < records.size(); ++i) {
        const LibraryRecord& r = records[i];
        const qsizetype start = m_haystack.size();
        add(r.foldedTitle);
        add(r.foldedSource);
        for (const QString& tag : r.foldedTags)
            add(tag);
        const auto text = texts.text.constFind(r.id);
        if (text != texts.text.cend())
            add(*text);
        if (r.ocrText)
            add(r.foldedOcr);
        const auto annotation = texts.annotation.constFind(r.id);
        if (annotation != texts.annotation.cend())
            add(*annotation);
        m_slices[size_t(i)] = {start, m_haystack.size() - start};
    }
    m_haystackValid = true;
}

QList<qsizetype> LibraryListCache::displayed(const QList<LibraryRecord>& records, const LibraryQueryState& state,
                                             const LibrarySearchTexts& texts)
{
    if (!m_baseValid || !sameBase(m_baseState, state)) {
        m_baseState = state;
        m_baseState.searchText.clear();
        m_baseState.semanticResults.clear();
        m_base = LibraryQuery::displayed(records, m_baseState, texts);
        m_baseValid = true;
        m_searchValid = false;
    }
    if (state.searchText.isEmpty())
        return m_base;

    const QString q = LibraryText::searchForm(state.searchText);
    if (q.isEmpty() || q.contains(kSeparator))
        return LibraryQuery::displayed(records, state, texts);
    if (!m_haystackValid)
        buildHaystack(records, texts);

    // Whatever contains the longer query contains the shorter one.
    const bool narrows = m_searchValid && q.contains(m_lastQuery);
    const QList<qsizetype>& candidates = narrows ? m_lastMatches : m_base;
    const QStringMatcher matcher(q, Qt::CaseSensitive);
    QList<qsizetype> matched;
    for (qsizetype i : candidates) {
        const auto [start, length] = m_slices[size_t(i)];
        if (matcher.indexIn(QStringView(m_haystack).mid(start, length)) >= 0)
            matched.append(i);
    }
    m_lastQuery = q;
    m_lastMatches = matched;
    m_searchValid = true;
    if (state.semanticResults.isEmpty())
        return matched;

    // Meaning matches of the base join the word matches; under a full tie of
    // the sort a word match stays first, as LibraryQuery orders them.
    const QSet<QUuid> semantic(state.semanticResults.cbegin(), state.semanticResults.cend());
    std::vector<char> isWord(size_t(records.size()), 0);
    for (qsizetype i : std::as_const(matched))
        isWord[size_t(i)] = 1;
    QList<qsizetype> out;
    out.reserve(m_base.size());
    for (qsizetype i : std::as_const(m_base)) {
        if (isWord[size_t(i)] || semantic.contains(records[i].id))
            out.append(i);
    }
    const auto keyOf = [&records](qsizetype i) {
        const LibraryRecord& r = records[i];
        return PromptSortKey{r.createdAt, int(r.rating), r.clickCount};
    };
    for (qsizetype begin = 0; begin < out.size();) {
        qsizetype end = begin + 1;
        const PromptSortKey first = keyOf(out[begin]);
        while (end < out.size() && !comesBefore(state.sort, first, keyOf(out[end])))
            ++end;
        std::stable_partition(out.begin() + begin, out.begin() + end, [&](qsizetype i) { return isWord[size_t(i)]; });
        begin = end;
    }
    return out;
}

} // namespace kestrum
