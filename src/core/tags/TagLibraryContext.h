#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/store/PromptItem.h"

namespace kestrum {

// Statistics of the tags already in the library, taken once per capture on
// the thread that owns the records and handed to the tagging work as a value.
// Only counted prompts (not archived, not screenshot-only) contribute.
class TagLibraryContext {
public:
    // One counted prompt: its category and its displayed tag names.
    struct CountedPrompt {
        QString category;
        QStringList tags;
    };

    TagLibraryContext() = default;
    TagLibraryContext(QHash<QString, QSet<QString>> tagCategories, QHash<QString, qint64> tagUsages,
                      qint64 promptCount);

    // Keys are the trimmed, lower-cased names of 3 or more characters; a
    // prompt counts once per key.
    static TagLibraryContext fromCountedPrompts(const QList<CountedPrompt>& prompts);
    // The keys one prompt with these displayed names counts under, each once.
    static QStringList keysOf(const QStringList& names);
    // From the library's prompts with their displayed tag names in
    // `language`. Reads records: call it on the main thread.
    static TagLibraryContext fromPrompts(const QList<PromptItem>& prompts, const QString& language);
    static TagLibraryContext fromPrompts(const QList<PromptItem>& prompts);

    const QHash<QString, QSet<QString>>& tagCategories() const { return m_tagCategories; }
    const QHash<QString, qint64>& tagUsages() const { return m_tagUsages; }
    qint64 promptCount() const { return m_promptCount; }

    // The library rule: a key found in 3 or more categories and on at least
    // 15 % of the counted prompts has become too generic to propose.
    bool isTooGeneric(const QString& key) const;

private:
    QHash<QString, QSet<QString>> m_tagCategories;
    QHash<QString, qint64> m_tagUsages;
    qint64 m_promptCount = 0;
};

} // namespace kestrum
