#include "PromptCardData.h"

#include "core/store/PromptItem.h"

namespace kestrum {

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
