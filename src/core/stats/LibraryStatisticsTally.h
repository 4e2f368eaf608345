#pragma once

#include "LibraryStatistics.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kestrum {

// Adds prompts to the statistics one at a time, so the figures of a large
// library can be made in short slices between other work, straight from the
// shared rows (no copy of them, none held across a change). result() gives
// what LibraryStatistics::compute gives for the same prompts in the same order.
class LibraryStatisticsTally {
public:
    void add(const PromptStatRow& row);
    void add(const LibraryRecord& row);
    qint64 count() const { return m_count; }
    LibraryStatistics result() const;

private:
    void add(bool hasImagePath, bool isFavorite, bool isArchived, qint64 clickCount, qint64 rating,
             PromptCaptureType type, const QString& category, const QString& sourceApp, const QDateTime& createdAt);

    // Counts by exact text, in order of first appearance.
    struct Counted {
        QList<StatNameRow> rows;
        QHash<QString, qsizetype> index;
        void add(const QString& name);
    };

    LibraryStatistics m_partial; // the plain sums; lists are made by result()
    qint64 m_count = 0;
    qint64 m_typeCount[3] = {0, 0, 0};
    Counted m_categories;
    Counted m_sources;
    qint64 m_ratingSum = 0;
    qint64 m_rated = 0;
};

} // namespace kestrum
