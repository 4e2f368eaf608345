#pragma once

#include "core/settings/AppLanguage.h"
#include "core/store/PromptCaptureType.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

struct LibraryRecord;
struct PromptItem;

// The fields of one prompt that the statistics read.
struct PromptStatRow {
    std::optional<QString> imageFilePath;
    bool isFavorite = false;
    bool isArchived = false;
    qint64 clickCount = 0;
    qint64 rating = 0;
    QString category;
    QString sourceApp = QStringLiteral("Unknown");
    QString captureTypeRaw = QStringLiteral("text");
    QDateTime createdAt;

    static PromptStatRow from(const PromptItem& prompt);
    // From the library window's row of the prompt: the same figures.
    static PromptStatRow from(const LibraryRecord& row);
};

struct StatTypeRow {
    PromptCaptureType type;
    qint64 count = 0;
    friend bool operator==(const StatTypeRow&, const StatTypeRow&) = default;
};

struct StatNameRow {
    QString name;
    qint64 count = 0;
    friend bool operator==(const StatNameRow&, const StatNameRow&) = default;
};

// Every figure of the statistics window, computed in one go from plain rows.
// Archived prompts count everywhere except in favoriteCount.
struct LibraryStatistics {
    static constexpr int shownCategoryRows = 8;
    static constexpr int shownSourceRows = 6;

    qint64 promptCount = 0;
    qint64 withScreenshotCount = 0; // an empty image path counts
    qint64 favoriteCount = 0;
    qint64 totalUses = 0;
    qint64 totalCategories = 0;
    // Always text, textWithScreenshot, screenshot; an unknown type counts as text.
    QList<StatTypeRow> typeCounts;
    // By count, largest first; equal counts keep the order of first appearance.
    QList<StatNameRow> categoryCounts;
    // As categoryCounts, without the source "Unknown".
    QList<StatNameRow> sourceCounts;
    qint64 maxTypeCount = 1;
    qint64 maxCategoryCount = 1;
    qint64 maxSourceCount = 1;
    std::optional<QDateTime> oldest;
    std::optional<QDateTime> newest;
    // Mean of the ratings above 0; 0 when there is none.
    double averageRating = 0;

    static LibraryStatistics compute(const QList<PromptStatRow>& rows);
    static LibraryStatistics compute(const QList<PromptItem>& prompts);
    static LibraryStatistics compute(const QList<LibraryRecord>& rows);

    // "+ 3 categories"; empty when every row is shown.
    QString categoryRemainderText(AppLanguage language) const;
    QString sourceRemainderText(AppLanguage language) const;

    QString oldestText(AppLanguage language) const { return dateText(oldest, language); }
    QString newestText(AppLanguage language) const { return dateText(newest, language); }
    // "4.5", or "—" when nothing is rated.
    QString averageRatingText() const;
    // The row's share of all prompts, "33%".
    QString percentText(qint64 count) const;

    // "5 Mar 2025" (ru_RU month names for Russian, en_US for every other
    // language), in local time; "—" for none.
    static QString dateText(const std::optional<QDateTime>& date, AppLanguage language);
    // A whole number in the default locale's format (grouping as the user's
    // region has it).
    static QString countText(qint64 value);
    // Length of a bar's fill for a track of `trackWidth`: proportional to
    // count / maximum, never under 8.
    static double barLength(double trackWidth, qint64 count, qint64 maximum);
};

} // namespace kestrum
