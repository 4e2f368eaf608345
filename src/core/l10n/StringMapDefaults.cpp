/*
 * Stores a string map as JSON bytes under one user default and reads it back. read and write only
 * add the defaults access around decode and encode.
 */
#include "StringMapDefaults.h"

#include "core/settings/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kestrum {

StringMap StringMapDefaults::decode(const QByteArray& json)
{
    if (json.isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    const QJsonObject object = doc.object();
    StringMap map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value of another type discards the whole map, including the entries already
        // collected.
        if (!it.value().isString())
            return {};
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

QByteArray StringMapDefaults::encode(const StringMap& map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    // QJsonObject keeps its keys sorted, so equal maps give equal bytes; an empty map is stored as
    // "{}".
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

StringMap StringMapDefaults::read(const UserDefaults& defaults, const QString& key)
{
    return decode(defaults.data(key));
}

void StringMapDefaults::write(UserDefaults& defaults, const QString& key, const StringMap& map)
{
    defaults.setValue(key, encode(map));
}

} // namespace kestrum
