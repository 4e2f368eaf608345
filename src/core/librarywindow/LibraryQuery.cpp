/*
 * Narrows the library's records to the positions a window shows, then orders them. A record passes
 * through the tests in `admits`, then `listed`, then `matches`, each stage seeing only what the
 * one before let through, and `displayed` runs the whole chain. The functions keep no state
 * between calls. Their results are indexes, so they hold only for the very list of records passed
 * in and go stale once its rows move.
 */
#include "LibraryQuery.h"

#include "LibraryText.h"
#include "core/library/LibraryToolbarState.h"
#include "core/library/SameText.h"

#include <QSet>

namespace kestrum {

namespace {

// Categories and sources are compared this way, while tags use the case-ignoring test below. The
// views spare a copy of either string.
bool equals(const QString& field, const QString& name)
{
    return sameText(QStringView(field), QStringView(name));
}

bool hasTagIgnoringCase(const LibraryRecord& r, const QString& name)
{
    for (const QString& tag : r.tags) {
        if (sameTextIgnoringCase(tag, name))
            return true;
    }
    return false;
}

} // namespace

// Takes the toolbar's values as they are at this moment, so later changes to the toolbar do not
// reach a state already made.
LibraryQueryState LibraryQueryState::from(const LibraryToolbarState& toolbar, const LibrarySelection& selection,
                                          const QList<QUuid>& semanticResults)
{
    LibraryQueryState s;
    s.selection = selection;
    s.searchText = toolbar.searchText();
    s.selectedCategory = toolbar.selectedCategory();
    s.selectedSource = toolbar.selectedSource();
    s.categorySourceFilter = toolbar.categorySourceFilter();
    s.sourceCategoryFilter = toolbar.sourceCategoryFilter();
    s.screenshotCategoryFilter = toolbar.screenshotCategoryFilter();
    s.screenshotSourceFilter = toolbar.screenshotSourceFilter();
    s.sort = toolbar.sort();
    s.semanticResults = semanticResults;
    return s;
}

bool LibraryQuery::admits(const LibraryRecord& r, const LibraryQueryState& s)
{
    using Kind = LibrarySelection::Kind;
    const LibrarySelection& sel = s.selection;
    const bool screenshot = r.captureType == PromptCaptureType::screenshot;
    switch (sel.kind()) {
    case Kind::all: return !r.isArchived && !screenshot;
    case Kind::favorites: return !r.isArchived && !screenshot && r.isFavorite;
    case Kind::archive: return r.isArchived;
    case Kind::category:
        return !r.isArchived && !screenshot && equals(r.category, sel.name())
            && (!s.categorySourceFilter || equals(r.sourceApp, *s.categorySourceFilter));
    // A tag selection may carry a capture type as well; without one, prompts of every type but
    // screenshots pass.
    case Kind::tag:
        return !r.isArchived && !screenshot && hasTagIgnoringCase(r, sel.name())
            && (!sel.type() || *sel.type() == r.captureType);
    case Kind::source:
        return !r.isArchived && !screenshot && equals(r.sourceApp, sel.name())
            && (!s.sourceCategoryFilter || equals(r.category, *s.sourceCategoryFilter));
    case Kind::captureType:
        // A capture type selection that carries no type admits nothing. The type is tested here
        // first, so the dereference below is sound.
        if (r.isArchived || !sel.type() || r.captureType != *sel.type())
            return false;
        // The two screenshot menus count only while screenshots are selected; values left in them
        // do not narrow another type.
        if (*sel.type() == PromptCaptureType::screenshot) {
            if (s.screenshotCategoryFilter && !equals(r.category, *s.screenshotCategoryFilter))
                return false;
            if (s.screenshotSourceFilter && !equals(r.sourceApp, *s.screenshotSourceFilter))
                return false;
        }
        return true;
    }
    return false;
}

QList<qsizetype> LibraryQuery::baseSelection(const QList<LibraryRecord>& records, const LibraryQueryState& state)
{
    QList<qsizetype> out;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (admits(records[i], state))
            out.append(i);
    }
    return out;
}

bool LibraryQuery::listed(const LibraryRecord& r, const LibraryQueryState& s)
{
    if (!admits(r, s))
        return false;
    // For a selection without filters the toolbar's category and source are ignored, even when
    // they are still set.
    if (!s.selection.supportsFilters())
        return true;
    if (s.selectedCategory && !equals(r.category, *s.selectedCategory))
        return false;
    return !s.selectedSource || equals(r.sourceApp, *s.selectedSource);
}

bool LibraryQuery::matches(const LibraryRecord& r, const QString& q, const LibrarySearchTexts& texts)
{
    if (LibraryText::contains(r.foldedTitle, q) || LibraryText::contains(r.foldedSource, q))
        return true;
    for (const QString& tag : r.foldedTags) {
        if (LibraryText::contains(tag, q))
            return true;
    }
    // Looked up without inserting: a prompt with no entry just fails this test and goes on to the
    // next.
    const auto text = texts.text.constFind(r.id);
    if (text != texts.text.cend() && LibraryText::contains(*text, q))
        return true;
    if (r.ocrText && LibraryText::contains(r.foldedOcr, q))
        return true;
    const auto annotation = texts.annotation.constFind(r.id);
    return annotation != texts.annotation.cend() && LibraryText::contains(*annotation, q);
}

QList<qsizetype> LibraryQuery::displayed(const QList<LibraryRecord>& records, const LibraryQueryState& s,
                                         const LibrarySearchTexts& texts)
{
    QList<qsizetype> list;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (listed(records[i], s))
            list.append(i);
    }

    // The text is not trimmed here, so blanks alone also count as a search.
    if (!s.searchText.isEmpty()) {
        const QString q = LibraryText::searchForm(s.searchText);
        QList<qsizetype> matched;
        QList<qsizetype> rest;
        // Splits the list in one pass, with both halves keeping the order of the records. With
        // list 0, 2, 5, 7 and word matches at 2 and 7, `matched` is 2, 7 and `rest` is 0, 5.
        for (qsizetype i : list)
            (matches(records[i], q, texts) ? matched : rest).append(i);
        if (!s.semanticResults.isEmpty()) {
            // Only membership counts: the order of the meaning results is not used. If they name
            // the prompts at 5 and at an unlisted 9, `matched` above becomes 2, 7, 5, and 9 stays
            // out because only `rest` is walked.
            const QSet<QUuid> semantic(s.semanticResults.cbegin(), s.semanticResults.cend());
            // `rest` holds exactly the prompts of the list that did not match.
            for (qsizetype i : rest) {
                if (semantic.contains(records[i].id))
                    matched.append(i);
            }
        }
        list = std::move(matched);
    }

    // The sort covers word and meaning matches together, so the order built above decides only
    // between prompts with equal sort keys.
    sortPrompts(list, s.sort, [&records](qsizetype i) {
        const LibraryRecord& r = records[i];
        return PromptSortKey{r.createdAt, int(r.rating), r.clickCount};
    });
    return list;
}

} // namespace kestrum
