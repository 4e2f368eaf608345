#pragma once

#include "PromptCaptureType.h"
#include "PromptVersion.h"
#include "TagEntity.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace kestrum {

// One captured prompt: a text, a text with a screenshot, or a screenshot.
// A value type: ModelContext fetches copies and writes them back. A
// default-constructed item carries the attribute defaults of the store.
//
// Tags are kept twice: `tagsRelation`, the prompt's tag records in their
// order, and `tagsStorage`, the names joined by "\n". The relation may be
// absent (tags kept only as lines, as older libraries did) or present, also
// when empty: hasTagsRelation() tells them apart. Texts and images live in files of
// FileStorageManager; the record keeps their absolute paths.
struct PromptItem {
    PromptItem() = default;
    // Stores every argument as given, except `captureType` (stored as its raw
    // value) and `tags` (joined with "\n"; an empty list gives empty text).
    // Nothing is trimmed or de-duplicated. The tag records and versions are
    // linked to this prompt (their promptId becomes `id`).
    PromptItem(const QUuid& id, const QString& title, const QString& category, const QString& sourceApp,
               const std::optional<QString>& sourceBundleIdentifier, PromptCaptureType captureType,
               const QStringList& tags, const QList<TagEntity>& tagsRelation, qint64 clickCount,
               qint64 rating, bool isFavorite, bool isArchived, const QDateTime& createdAt,
               const std::optional<QString>& textFilePath, const std::optional<QString>& imageFilePath,
               const std::optional<QString>& ocrText, const std::optional<QByteArray>& annotationData,
               const QList<PromptVersion>& versions, qint64 currentVersionNumber);

    // captureTypeRaw decoded strictly; an unknown value reads as `text`.
    PromptCaptureType captureType() const;
    // The relation is present: it holds records, or it was set, maybe empty.
    bool hasTagsRelation() const { return tagsRelationSet || !tagsRelation.isEmpty(); }

    QUuid id;
    QString title;
    QString category;
    QString sourceApp = QStringLiteral("Unknown");
    std::optional<QString> sourceBundleIdentifier;
    QString captureTypeRaw = QStringLiteral("text");
    QString tagsStorage;
    QList<TagEntity> tagsRelation;
    // The relation was set even if it is empty now (all its tags removed).
    bool tagsRelationSet = false;
    // 1 at capture, one more per copy to the clipboard.
    qint64 clickCount = 0;
    qint64 rating = 0;
    bool isFavorite = false;
    bool isArchived = false;
    QDateTime createdAt;
    std::optional<QString> textFilePath;
    std::optional<QString> imageFilePath;
    std::optional<QString> ocrText;
    std::optional<QByteArray> annotationData;
    QList<PromptVersion> versions;
    qint64 currentVersionNumber = 1;
};

} // namespace kestrum
