#include "LibraryRows.h"

#include "LibraryText.h"
#include "core/tags/TagDisplayNames.h"

namespace kestrum {

LibraryRows::LibraryRows(const QString& language)
    : m_language(language)
{
}

const LibraryRows::Name& LibraryRows::tagName(const TagEntity& tag)
{
    const std::pair<QString, QString> key(tag.canonical, tag.translationsData());
    auto it = m_tagNames.constFind(key);
    if (it == m_tagNames.cend()) {
        const QString shown = TagDisplayNames::localized(tag, m_language);
        it = m_tagNames.insert(key, Name{shown, shown.toLower(), LibraryText::searchForm(shown)});
    }
    return it.value();
}

const QString& LibraryRows::folded(const QString& text)
{
    auto it = m_folded.constFind(text);
    if (it == m_folded.cend())
        it = m_folded.insert(text, LibraryText::searchForm(text));
    return it.value();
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
    if (!p.tagsRelation.isEmpty()) {
        // As TagDisplayNames::tags: later names equal ignoring case drop out.
        QStringList keys;
        for (const TagEntity& tag : p.tagsRelation) {
            const Name& name = tagName(tag);
            if (keys.contains(name.key))
                continue;
            keys.append(name.key);
            r.tags.append(name.shown);
            r.foldedTags.append(name.folded);
        }
    } else {
        r.tags = TagDisplayNames::tags(p, m_language);
        for (const QString& tag : std::as_const(r.tags))
            r.foldedTags.append(folded(tag));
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
