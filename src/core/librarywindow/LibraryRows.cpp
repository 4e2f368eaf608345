/*
 * Turns prompts into rows while remembering the names and folded texts already worked out. `rows`
 * calls `row` for each prompt, which takes its tags from the relation if there is one and from the
 * stored tag lines otherwise. Both caches grow as rows are made and have no lock, so one instance
 * must not be used by two threads at once.
 */
#include "LibraryRows.h"

#include "LibraryText.h"
#include "core/tags/TagDisplayNames.h"

namespace kestrum {

LibraryRows::LibraryRows(const QString& language)
    : m_language(language)
{
}

LibraryRows::Name LibraryRows::nameOf(const QString& canonical, const QString& translationsData,
                                      const QString& language)
{
    // Decoded here rather than through the record, whose decoded copy has no lock.
    const QString shown = TagDisplayNames::localized(
        canonical, TagEntity::decode(translationsData).value_or(TagEntity::Translations{}), language);
    return Name{shown, shown.toLower(), LibraryText::searchForm(shown)};
}

const LibraryRows::Name& LibraryRows::tagName(const TagEntity& tag)
{
    // The translations are part of the key, so records with the same canonical name but different
    // translations do not share a name. The language is not, as it is fixed for the instance.
    const std::pair<QString, QString> key(tag.canonical, tag.translationsData());
    auto it = m_tagNames.constFind(key);
    if (it == m_tagNames.cend())
        it = m_tagNames.insert(key, nameOf(tag.canonical, tag.translationsData(), m_language));
    return it.value();
}

// The reference points into the cache, and a later insertion may move its entries: copy the text
// before folding another.
const QString& LibraryRows::folded(const QString& text)
{
    auto it = m_folded.constFind(text);
    if (it == m_folded.cend())
        it = m_folded.insert(text, LibraryText::searchForm(text));
    return it.value();
}

void LibraryRows::addTag(QStringList& shown, QStringList& folded, QStringList& keys, const Name& name)
{
    // As TagDisplayNames::tags: later names equal ignoring case drop out.
    if (keys.contains(name.key))
        return;
    // The three lists grow together, so shown and folded names stay aligned. After "Code", a tag
    // shown as "code" has the same key and adds to none of them.
    keys.append(name.key);
    shown.append(name.shown);
    folded.append(name.folded);
}

void LibraryRows::setStoredTags(LibraryRecord& row, const QString& tagsStorage)
{
    // Empty lines are skipped: "a\n\nb" gives a and b. These tags are neither localized nor
    // stripped of duplicates.
    row.tags = tagsStorage.split(u'\n', Qt::SkipEmptyParts);
    row.foldedTags.clear();
    for (const QString& tag : std::as_const(row.tags))
        row.foldedTags.append(folded(tag));
}

LibraryRecord LibraryRows::row(const PromptItem& p)
{
    LibraryRecord r;
    r.id = p.id;
    r.title = p.title;
    r.category = p.category;
    r.sourceApp = p.sourceApp;
    r.sourceBundleIdentifier = p.sourceBundleIdentifier;
    r.captureType = p.captureType();
    r.isFavorite = p.isFavorite;
    r.isArchived = p.isArchived;
    r.ocrText = p.ocrText;
    r.rating = p.rating;
    r.clickCount = p.clickCount;
    r.createdAt = p.createdAt;
    r.textFilePath = p.textFilePath;
    r.imageFilePath = p.imageFilePath;
    r.foldedTitle = LibraryText::searchForm(r.title);
    r.foldedSource = folded(r.sourceApp);
    if (p.hasTagsRelation()) {
        // Made anew for each prompt, so a name is dropped only when it repeats within the same
        // row.
        QStringList keys;
        for (const TagEntity& tag : p.tagsRelation)
            addTag(r.tags, r.foldedTags, keys, tagName(tag));
    } else {
        setStoredTags(r, p.tagsStorage);
    }
    if (r.ocrText)
        r.foldedOcr = LibraryText::searchForm(*r.ocrText);
    return r;
}

QList<LibraryRecord> LibraryRows::rows(const QList<PromptItem>& prompts)
{
    QList<LibraryRecord> out;
    out.reserve(prompts.size());
    for (const PromptItem& p : prompts)
        out.append(row(p));
    return out;
}

} // namespace kestrum
