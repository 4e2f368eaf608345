#pragma once

#include "ScreenshotSceneKind.h"
#include "ScreenshotSceneRow.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// The scene of a screenshot with the facts extracted for it. Which fields a
// kind fills in is up to its detector; absent fields are never written to JSON.
struct ScreenshotSceneInfo {
    ScreenshotSceneKind kind = ScreenshotSceneKind::other;
    std::optional<QString> title;
    std::optional<QString> detail;
    std::optional<QList<ScreenshotSceneRow>> rows;
    std::optional<qint64> count;
    std::optional<bool> titleConfident;

    friend bool operator==(const ScreenshotSceneInfo&, const ScreenshotSceneInfo&) = default;

    // {"kind", "title", "detail", "rows", "count", "titleConfident"}, absent
    // fields left out.
    QJsonObject toJson() const;
    // Nothing when the value is no object, "kind" is missing or unknown, or a
    // present key holds a value of the wrong type. Null reads as absent.
    static std::optional<ScreenshotSceneInfo> fromJson(const QJsonValue& value);
};

} // namespace kestrum
