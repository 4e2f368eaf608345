/*
 * Builds a prompt record from its parts, turning the capture type and the tag list into their
 * stored text forms and linking tag records and versions to the prompt.
 */
#include "PromptItem.h"

namespace kestrum {

// tagsRelationSet keeps its default of false, so an item built with an empty relation reports no
// relation until the flag is set. The tags "a" and "b" are stored as two lines in tagsStorage,
// independently of tagsRelation.
PromptItem::PromptItem(const QUuid& id, const QString& title, const QString& category, const QString& sourceApp,
                       const std::optional<QString>& sourceBundleIdentifier, PromptCaptureType captureType,
                       const QStringList& tags, const QList<TagEntity>& tagsRelation, qint64 clickCount,
                       qint64 rating, bool isFavorite, bool isArchived, const QDateTime& createdAt,
                       const std::optional<QString>& textFilePath, const std::optional<QString>& imageFilePath,
                       const std::optional<QString>& ocrText, const std::optional<QByteArray>& annotationData,
                       const QList<PromptVersion>& versions, qint64 currentVersionNumber)
    : id(id)
    , title(title)
    , category(category)
    , sourceApp(sourceApp)
    , sourceBundleIdentifier(sourceBundleIdentifier)
    , captureTypeRaw(rawValue(captureType))
    , tagsStorage(tags.join(QLatin1Char('\n')))
    , tagsRelation(tagsRelation)
    , clickCount(clickCount)
    , rating(rating)
    , isFavorite(isFavorite)
    , isArchived(isArchived)
    , createdAt(createdAt)
    , textFilePath(textFilePath)
    , imageFilePath(imageFilePath)
    , ocrText(ocrText)
    , annotationData(annotationData)
    , versions(versions)
    , currentVersionNumber(currentVersionNumber)
{
    // this-> selects the member's own copies; the plain name would mean the const parameter.
    for (TagEntity& tag : this->tagsRelation)
        tag.promptId = id;
    for (PromptVersion& version : this->versions)
        version.promptId = id;
}

PromptCaptureType PromptItem::captureType() const
{
    return promptCaptureTypeFromRaw(captureTypeRaw).value_or(PromptCaptureType::text);
}

} // namespace kestrum
