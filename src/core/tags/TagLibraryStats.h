#pragma once

#include "core/store/PromptItem.h"

#include <QList>
#include <QString>

namespace kestrum {

// How often each tag name is used in the library, for the library window's
// tag lists. Counted prompts only (not archived, not screenshot-only).
class TagLibraryStats {
public:
    struct Entry {
        QString tag;    // as displayed, trimmed (the latest form seen)
        qint64 count = 0; // every occurrence counts
        QString id() const { return tag.toLower(); }
        bool operator==(const Entry& other) const = default;
    };

    // Most used first; equal counts by a locale-aware, case-insensitive
    // comparison of the names. `language` is the display language.
    static TagLibraryStats build(const QList<PromptItem>& prompts, const QString& language);
    static TagLibraryStats build(const QList<PromptItem>& prompts);

    QList<Entry> entries;
};

} // namespace kestrum
