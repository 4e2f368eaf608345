/*
 * Copies out of a prompt the values its card shows. The language overload works out the tag names
 * and a colour lookup, then hands both to the second overload, which fills in the fields and takes
 * the tags as given.
 */
#include "PromptCardData.h"

#include "core/l10n/TagColorManager.h"
#include "core/store/PromptItem.h"
#include "core/tags/TagDisplayNames.h"

namespace kestrum {

PromptCardData PromptCardData::fromPrompt(const PromptItem& prompt, AppLanguage language)
{
    const QString code = rawValue(language);
    // Only what the colour lookup reads travels with the card.
    PromptItem tagsOnly;
    tagsOnly.id = prompt.id;
    tagsOnly.tagsStorage = prompt.tagsStorage;
    tagsOnly.tagsRelation = prompt.tagsRelation;
    tagsOnly.tagsRelationSet = prompt.tagsRelationSet;
    // The lambda holds its own copies of the tag data and language code, so it stays usable after
    // the prompt is gone. Colours are looked up at each call, not when the card data is built.
    return fromPrompt(prompt, TagDisplayNames::tags(prompt, code), [tagsOnly, code](const QString& tag) {
        return TagDisplayNames::tagColorHex(tagsOnly, tag, code, TagColorManager::storage());
    });
}

PromptCardData PromptCardData::fromPrompt(const PromptItem& prompt, const QStringList& shownTags,
                                          TagColorHex tagColorHex)
{
    PromptCardData data;
    data.id = prompt.id;
    data.title = prompt.title;
    data.category = prompt.category;
    data.sourceApp = prompt.sourceApp;
    data.captureType = prompt.captureType();
    data.tags = shownTags;
    data.tagColorHex = std::move(tagColorHex);
    data.rating = prompt.rating;
    data.isFavorite = prompt.isFavorite;
    data.isArchived = prompt.isArchived;
    data.createdAt = prompt.createdAt;
    data.textFilePath = prompt.textFilePath;
    data.imageFilePath = prompt.imageFilePath;
    return data;
}

} // namespace kestrum
