#pragma once

#include "core/tags/TagLibraryContext.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

// The tag statistics of the library kept up to date prompt by prompt: each
// prompt's contribution is replaced when it changes, so a capture no longer
// counts the whole library. context() gives the same figures as
// TagLibraryContext::fromPrompts over the same prompts. Not thread-safe: one
// thread owns it.
class TagLibraryTally {
public:
    // Makes `counted` the prompt's contribution; nothing means the prompt is
    // gone or not counted (archived, screenshot).
    void set(const QUuid& id, const std::optional<TagLibraryContext::CountedPrompt>& counted);
    void clear();

    qint64 promptCount() const { return m_prompts.size(); }
    TagLibraryContext context() const;

private:
    struct Contribution {
        QString category;
        QStringList keys;
    };
    void add(const Contribution& contribution);
    void remove(const Contribution& contribution);
    QString shared(const QString& text);

    QSet<QString> m_strings; // only grows until clear(): keys and categories are few
    QHash<QUuid, Contribution> m_prompts;
    // Per key, how many counted prompts carry it in each category.
    QHash<QString, QHash<QString, qint64>> m_categories;
    QHash<QString, qint64> m_usages;
};

} // namespace kestrum
