#pragma once

#include "ScreenshotSceneInfo.h"
#include "core/settings/AppLanguage.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

// The multilingual description a screenshot prompt carries, stored as JSON in
// the prompt's annotation data. Value type; all fields compared for equality.
struct ScreenshotAnnotation {
    // Generation of the rules that build annotations today; older or unknown
    // generations are rebuilt.
    static constexpr qint64 kCurrentGeneration = 3;

    QMap<QString, QString> titles;     // language code -> title
    QMap<QString, QString> summaries;  // language code -> summary
    QString sourceLanguage;            // language the title and summary were written in
    QString categoryKey;
    QStringList keywords;              // the prompt's tags, in order
    QString sourceApp;
    QDateTime createdAt;               // stored as seconds since 2001-01-01 UTC
    std::optional<QString> ocrText;
    std::optional<qint64> generation;
    std::optional<ScreenshotSceneInfo> scene;
    std::optional<qint64> personCount;

    friend bool operator==(const ScreenshotAnnotation&, const ScreenshotAnnotation&) = default;

    // The entry of `map` (titles or summaries) to show in `language`: that
    // language's, else the source language's, else English, each only when not
    // empty; else the first value in key order, possibly empty.
    QString text(const QMap<QString, QString>& map, AppLanguage language) const;
    // Title, summary, keywords, then the scene's title, detail and rows,
    // joined by single spaces without empty parts. The recognised text is not part of it.
    QString searchText(AppLanguage language) const;
    // Interface language codes, in menu order, whose title or summary is
    // missing or empty.
    QStringList missingLanguages() const;
    std::optional<QString> sourceTitle() const;
    std::optional<QString> sourceSummary() const;

    // Compact JSON; the optional members are written only when present.
    // Numbers are written with "." whatever the process locale.
    QByteArray toJson() const;
    // Nothing when the data is not an object, a required member is missing or
    // null, or any member present has the wrong type (the scene included).
    static std::optional<ScreenshotAnnotation> fromJson(const QByteArray& data);

    // Seconds since 2001-01-01 00:00:00 UTC and back, the stored date form.
    static double toReferenceSeconds(const QDateTime& date);
    static QDateTime fromReferenceSeconds(double seconds);
};

} // namespace kestrum
