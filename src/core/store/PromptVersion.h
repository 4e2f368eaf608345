#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

// One earlier text of a prompt, kept in its own file (FileStorageManager::
// saveVersionText). Only a restore creates versions; they are stored with
// their prompt (ModelContext::insertPrompt) and deleted with it.
struct PromptVersion {
    PromptVersion() = default;
    PromptVersion(const QUuid& id, qint64 versionNumber, const QString& textFilePath,
                  const QDateTime& createdAt, qint64 characterCount);

    QUuid id;
    qint64 versionNumber = 0;
    QString textFilePath;
    QDateTime createdAt;
    qint64 characterCount = 0;
    // The owning prompt; set when the version is linked into a prompt's
    // `versions` and when the store reads it back.
    std::optional<QUuid> promptId;
};

} // namespace kestrum
