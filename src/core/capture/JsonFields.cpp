/*
 * Reads JSON values without converting between types. On a member of the wrong type,
 * optionalString and optionalBool leave `out` as it was, while optionalInteger clears it, so
 * callers should go by the returned bool.
 */
#include "JsonFields.h"

#include <cmath>

namespace kestrum {

std::optional<qint64> JsonFields::integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integers written without a fraction are kept exactly by the parser.
    const QVariant v = value.toVariant();
    // Taken before any use of double, which is exact only up to 2^53: 9007199254740993 would turn
    // into 9007199254740992.
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    // A whole value held as a double still counts: 1e3 gives 1000, while 1.5 gives nothing.
    const double d = value.toDouble();
    // 2^63 is exactly representable; everything below it that is integral fits.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

bool JsonFields::optionalString(const QJsonObject& o, const QString& key, std::optional<QString>& out)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v)) {
        out.reset();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

bool JsonFields::optionalInteger(const QJsonObject& o, const QString& key, std::optional<qint64>& out)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v)) {
        out.reset();
        return true;
    }
    out = integer(v);
    return out.has_value();
}

bool JsonFields::optionalBool(const QJsonObject& o, const QString& key, std::optional<bool>& out)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v)) {
        out.reset();
        return true;
    }
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

} // namespace kestrum
