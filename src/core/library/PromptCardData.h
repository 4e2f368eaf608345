#pragma once

#include "core/settings/AppLanguage.h"
#include "core/store/PromptCaptureType.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace kestrum {

struct PromptItem;

// What a prompt card shows of its prompt: a snapshot of the record's fields,
// taken on the main thread whenever the record changes, plus the prompt's tag
// names as shown and a way to read a tag's colour at drawing time (colours
// follow the user's edits without a new snapshot).
struct PromptCardData {
    // A tag's colour text (six hexadecimal digits), or empty for none.
    using TagColorHex = std::function<QString(const QString& tagName)>;

    QUuid id;
    QString title;
    QString category;
    QString sourceApp = QStringLiteral("Unknown");
    PromptCaptureType captureType = PromptCaptureType::text;
    // Shown names in the prompt's order, duplicates dropped (PromptItem's
    // display form of its tags).
    QStringList tags;
    TagColorHex tagColorHex;
    qint64 rating = 0;
    bool isFavorite = false;
    bool isArchived = false;
    QDateTime createdAt;
    std::optional<QString> textFilePath;
    std::optional<QString> imageFilePath;

    // The record's fields, its tags as shown in `language` and their
    // colours (the user's colour for a tag, else its record's), read when drawn.
    static PromptCardData fromPrompt(const PromptItem& prompt, AppLanguage language);
    // The same with tag names and colours the caller already has.
    static PromptCardData fromPrompt(const PromptItem& prompt, const QStringList& shownTags,
                                     TagColorHex tagColorHex);
};

} // namespace kestrum
