/*
 * Copies a stored prompt into a row and folds its searched fields once, so that a search need not
 * fold them again for each record.
 */
#include "LibraryRecord.h"

#include "LibraryText.h"

namespace kestrum {

LibraryRecord LibraryRecord::from(const PromptItem& prompt, const QStringList& shownTags)
{
    LibraryRecord r;
    r.id = prompt.id;
    r.title = prompt.title;
    r.category = prompt.category;
    r.sourceApp = prompt.sourceApp;
    r.sourceBundleIdentifier = prompt.sourceBundleIdentifier;
    r.captureType = prompt.captureType();
    r.tags = shownTags;
    r.isFavorite = prompt.isFavorite;
    r.isArchived = prompt.isArchived;
    r.ocrText = prompt.ocrText;
    r.rating = prompt.rating;
    r.clickCount = prompt.clickCount;
    r.createdAt = prompt.createdAt;
    r.textFilePath = prompt.textFilePath;
    r.imageFilePath = prompt.imageFilePath;
    r.foldedTitle = LibraryText::searchForm(r.title);
    r.foldedSource = LibraryText::searchForm(r.sourceApp);
    r.foldedTags.reserve(shownTags.size());
    // Walks the tags in order, so `foldedTags[i]` belongs to `tags[i]`.
    for (const QString& tag : shownTags)
        r.foldedTags.append(LibraryText::searchForm(tag));
    // Without recognised text `foldedOcr` stays empty; `LibraryQuery::matches` tests `ocrText`
    // before reading it.
    if (r.ocrText)
        r.foldedOcr = LibraryText::searchForm(*r.ocrText);
    return r;
}

} // namespace kestrum
