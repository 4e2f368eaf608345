/*
 * Stores the values as given; promptId stays empty until the version is linked to a prompt.
 */
#include "PromptVersion.h"

namespace kestrum {

PromptVersion::PromptVersion(const QUuid& id, qint64 versionNumber, const QString& textFilePath,
                             const QDateTime& createdAt, qint64 characterCount)
    : id(id)
    , versionNumber(versionNumber)
    , textFilePath(textFilePath)
    , createdAt(createdAt)
    , characterCount(characterCount)
{
}

} // namespace kestrum
