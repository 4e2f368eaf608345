#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace kestrum {

// Strict readers for the optional members of our stored JSON: a missing or
// null member is absent, a member of the wrong type is an error (false).
class JsonFields {
public:
    JsonFields() = delete;

    static bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }
    // A JSON number with no fractional part that fits a signed 64-bit integer.
    static std::optional<qint64> integer(const QJsonValue& value);

    static bool optionalString(const QJsonObject& o, const QString& key, std::optional<QString>& out);
    static bool optionalInteger(const QJsonObject& o, const QString& key, std::optional<qint64>& out);
    static bool optionalBool(const QJsonObject& o, const QString& key, std::optional<bool>& out);
};

} // namespace kestrum
