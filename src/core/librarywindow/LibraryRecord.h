#pragma once

#include "core/settings/AppLanguage.h"
#include "core/store/PromptCaptureType.h"
#include "core/store/PromptItem.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace kestrum {

// What the library window's lists read of one prompt, copied on the main
// thread whenever the store changes: the stored fields, the tags as shown in
// the interface language, and the search forms of the matched fields.
struct LibraryRecord {
    QUuid id;
    QString title;
    QString category;
    QString sourceApp;
    std::optional<QString> sourceBundleIdentifier;
    PromptCaptureType captureType = PromptCaptureType::text;
    QStringList tags; // as shown, in the prompt's order
    bool isFavorite = false;
    bool isArchived = false;
    std::optional<QString> ocrText;
    qint64 rating = 0;
    qint64 clickCount = 0;
    QDateTime createdAt;
    std::optional<QString> textFilePath;
    std::optional<QString> imageFilePath;

    // Search forms (LibraryText::searchForm).
    QString foldedTitle;
    QString foldedSource;
    QStringList foldedTags;
    QString foldedOcr;

    // Not archived and not a screenshot: what the counted lists count.
    bool isLive() const { return !isArchived && captureType != PromptCaptureType::screenshot; }

    // `shownTags` are the prompt's tags as shown (TagDisplayNames).
    static LibraryRecord from(const PromptItem& prompt, const QStringList& shownTags);

    bool operator==(const LibraryRecord&) const = default;

    // The room a list of `rows` rows is made with, so that new prompts join
    // it without moving it (pages never written cost no memory).
    static constexpr qsizetype capacityFor(qsizetype rows) { return rows + rows / 16 + 64; }
};

} // namespace kestrum
