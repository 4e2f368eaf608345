#pragma once

#include "core/store/PromptItem.h"
#include "core/store/TagEntity.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

namespace kestrum::bench {

// A text prompt like those a library fills up with: five tags from a small
// vocabulary (shared across prompts, as real tags are), a rating, sometimes
// a favourite.
inline PromptItem benchPrompt(int i, const QUuid& id, const QString& textPath)
{
    static const QStringList words = {"design", "code", "rust", "email", "recipe", "travel", "budget", "poem"};
    QStringList names;
    QList<TagEntity> tags;
    for (int t = 0; t < 5; ++t) {
        const QString name = words[(i + t) % words.size()];
        names.append(name);
        tags.append(TagEntity(QUuid::createUuid(), name, {{"en", name}, {"de", name.toUpper()}},
                              QDateTime::currentDateTimeUtc(), {}));
    }
    return PromptItem(id, QString("Prompt number %1 about something").arg(i), "code", "Terminal",
                      QString("org.example.terminal"), PromptCaptureType::text, names, tags, 1, i % 6, i % 7 == 0,
                      false, QDateTime::currentDateTimeUtc(), textPath, std::nullopt, std::nullopt, std::nullopt, {},
                      1);
}

} // namespace kestrum::bench
