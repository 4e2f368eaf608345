/*
 * Converts a scene to JSON and back. Writing leaves out absent fields, and reading is all or
 * nothing: one malformed part discards the scene, so a caller never gets a half-filled one. The
 * key names are repeated in both functions and must stay the same in each.
 */
#include "ScreenshotSceneInfo.h"

#include "JsonFields.h"

#include <QJsonArray>

namespace kestrum {

QJsonObject ScreenshotSceneInfo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), rawValue(kind));
    // Presence decides, not content: an empty title is still written and so stays distinct from an
    // absent one.
    if (title)
        o.insert(QStringLiteral("title"), *title);
    if (detail)
        o.insert(QStringLiteral("detail"), *detail);
    if (rows) {
        QJsonArray array;
        for (const ScreenshotSceneRow& row : *rows)
            array.append(QJsonObject{{QStringLiteral("label"), row.label},
                                     {QStringLiteral("value"), row.value}});
        o.insert(QStringLiteral("rows"), array);
    }
    if (count)
        o.insert(QStringLiteral("count"), *count);
    if (titleConfident)
        o.insert(QStringLiteral("titleConfident"), *titleConfident);
    return o;
}

std::optional<ScreenshotSceneInfo> ScreenshotSceneInfo::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue kindValue = o.value(QStringLiteral("kind"));
    if (!kindValue.isString())
        return std::nullopt;
    const auto kind = screenshotSceneKindFromRaw(kindValue.toString());
    if (!kind)
        return std::nullopt;

    ScreenshotSceneInfo scene;
    scene.kind = *kind;
    // The chain stops at the first field of the wrong type. Fields read before it are already in
    // scene, which is why the failure below returns nothing instead of scene.
    bool ok = JsonFields::optionalString(o, QStringLiteral("title"), scene.title)
        && JsonFields::optionalString(o, QStringLiteral("detail"), scene.detail)
        && JsonFields::optionalInteger(o, QStringLiteral("count"), scene.count)
        && JsonFields::optionalBool(o, QStringLiteral("titleConfident"), scene.titleConfident);
    if (!ok)
        return std::nullopt;

    const QJsonValue rowsValue = o.value(QStringLiteral("rows"));
    if (!JsonFields::isAbsent(rowsValue)) {
        if (!rowsValue.isArray())
            return std::nullopt;
        QList<ScreenshotSceneRow> rows;
        // One bad row rejects the scene as a whole; skipping it would silently shorten the list.
        for (const QJsonValue& item : rowsValue.toArray()) {
            if (!item.isObject())
                return std::nullopt;
            const QJsonObject row = item.toObject();
            const QJsonValue label = row.value(QStringLiteral("label"));
            const QJsonValue rowValue = row.value(QStringLiteral("value"));
            if (!label.isString() || !rowValue.isString())
                return std::nullopt;
            rows.append({label.toString(), rowValue.toString()});
        }
        // An empty array becomes a present, empty list, and toJson writes it back as an empty
        // array.
        scene.rows = rows;
    }
    return scene;
}

} // namespace kestrum
