/*
 * Converts an annotation to and from its stored JSON and picks its texts by language. fromJson()
 * is strict: the small readers report a wrong type by returning false, and one failure rejects the
 * whole annotation, so a caller never gets a half-filled one. toJson() writes the same keys and
 * leaves out absent optionals. Lookups come in two kinds: text(), and searchText() through it,
 * falls back across languages, while sourceTitle(), sourceSummary() and missingLanguages() look at
 * exact codes.
 */
#include "ScreenshotAnnotation.h"

#include "JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace kestrum {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 kReferenceEpochMs = 978307200000LL;

QJsonObject toObject(const QMap<QString, QString>& map)
{
    QJsonObject o;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

bool readStringMap(const QJsonValue& value, QMap<QString, QString>& out)
{
    // A missing key arrives here as an undefined value, which is not an object, so absence fails
    // like a wrong type.
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        // Entries read before the bad one stay in out; the caller has to discard the map on false.
        if (!it.value().isString())
            return false;
        out.insert(it.key(), it.value().toString());
    }
    return true;
}

bool readString(const QJsonObject& o, const QString& key, QString& out)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

bool readStringList(const QJsonValue& value, QStringList& out)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return false;
        out << item.toString();
    }
    return true;
}

std::optional<QString> nonEmptyEntry(const QMap<QString, QString>& map, const QString& key)
{
    const auto it = map.constFind(key);
    // An empty text counts as missing, which is what lets text() move on to its next fallback.
    if (it == map.cend() || it->isEmpty())
        return std::nullopt;
    return *it;
}

} // namespace

double ScreenshotAnnotation::toReferenceSeconds(const QDateTime& date)
{
    // The Unix epoch itself becomes -978307200.0, and a moment 1500 ms after the reference date
    // becomes 1.5.
    return static_cast<double>(date.toMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

QDateTime ScreenshotAnnotation::fromReferenceSeconds(double seconds)
{
    // Rounding rather than truncating keeps a product that lands just under a whole millisecond
    // from losing one on the way back.
    const auto ms = static_cast<qint64>(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms + kReferenceEpochMs, QTimeZone::utc());
}

QString ScreenshotAnnotation::text(const QMap<QString, QString>& map, AppLanguage language) const
{
    if (auto entry = nonEmptyEntry(map, rawValue(language)))
        return *entry;
    if (auto entry = nonEmptyEntry(map, sourceLanguage))
        return *entry;
    if (auto entry = nonEmptyEntry(map, QStringLiteral("en")))
        return *entry;
    // QMap is sorted by key, so the first value is the same for the same map on every call.
    return map.isEmpty() ? QString() : map.cbegin().value();
}

QString ScreenshotAnnotation::searchText(AppLanguage language) const
{
    // Through text(), a language without its own entry is searched by its fallback, usually the
    // source language's text.
    QStringList parts{text(titles, language), text(summaries, language), keywords.join(QChar(u' '))};
    if (scene) {
        if (scene->title)
            parts << *scene->title;
        if (scene->detail)
            parts << *scene->detail;
        if (scene->rows) {
            for (const ScreenshotSceneRow& row : *scene->rows)
                parts << row.label + QChar(u' ') + row.value;
        }
    }
    // A null QString compares equal to an empty one, so this removes both kinds.
    parts.removeAll(QString());
    return parts.join(QChar(u' '));
}

QStringList ScreenshotAnnotation::missingLanguages() const
{
    QStringList missing;
    for (AppLanguage language : allAppLanguages()) {
        const QString code = rawValue(language);
        // One empty half is enough to list the language, as title and summary are translated as a
        // pair.
        if (!nonEmptyEntry(titles, code) || !nonEmptyEntry(summaries, code))
            missing << code;
    }
    return missing;
}

std::optional<QString> ScreenshotAnnotation::sourceTitle() const
{
    const auto it = titles.constFind(sourceLanguage);
    // Only the key is tested here: an entry that exists but is empty comes back as an empty
    // string, not as nothing.
    return it == titles.cend() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QString> ScreenshotAnnotation::sourceSummary() const
{
    const auto it = summaries.constFind(sourceLanguage);
    return it == summaries.cend() ? std::nullopt : std::optional<QString>(*it);
}

QByteArray ScreenshotAnnotation::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("titles"), toObject(titles));
    o.insert(QStringLiteral("summaries"), toObject(summaries));
    o.insert(QStringLiteral("sourceLanguage"), sourceLanguage);
    o.insert(QStringLiteral("categoryKey"), categoryKey);
    o.insert(QStringLiteral("keywords"), QJsonArray::fromStringList(keywords));
    o.insert(QStringLiteral("sourceApp"), sourceApp);
    o.insert(QStringLiteral("createdAt"), toReferenceSeconds(createdAt));
    if (ocrText)
        o.insert(QStringLiteral("ocrText"), *ocrText);
    if (generation)
        o.insert(QStringLiteral("generation"), *generation);
    if (scene)
        o.insert(QStringLiteral("scene"), scene->toJson());
    if (personCount)
        o.insert(QStringLiteral("personCount"), *personCount);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<ScreenshotAnnotation> ScreenshotAnnotation::fromJson(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();

    ScreenshotAnnotation a;
    // The chain stops at the first failure. What a already holds by then is dropped with it.
    if (!readStringMap(o.value(QStringLiteral("titles")), a.titles)
        || !readStringMap(o.value(QStringLiteral("summaries")), a.summaries)
        || !readString(o, QStringLiteral("sourceLanguage"), a.sourceLanguage)
        || !readString(o, QStringLiteral("categoryKey"), a.categoryKey)
        || !readStringList(o.value(QStringLiteral("keywords")), a.keywords)
        || !readString(o, QStringLiteral("sourceApp"), a.sourceApp))
        return std::nullopt;

    const QJsonValue created = o.value(QStringLiteral("createdAt"));
    // Dates beyond some 300,000 years are no dates (and would overflow milliseconds).
    if (!created.isDouble() || !std::isfinite(created.toDouble()) || std::fabs(created.toDouble()) > 1e13)
        return std::nullopt;
    // At the bound, 1e13 seconds make 1e16 ms, far below the qint64 limit of about 9.2e18 even
    // after the epoch offset is added.
    a.createdAt = fromReferenceSeconds(created.toDouble());

    if (!JsonFields::optionalString(o, QStringLiteral("ocrText"), a.ocrText)
        || !JsonFields::optionalInteger(o, QStringLiteral("generation"), a.generation)
        || !JsonFields::optionalInteger(o, QStringLiteral("personCount"), a.personCount))
        return std::nullopt;

    const QJsonValue sceneValue = o.value(QStringLiteral("scene"));
    // An empty result from the scene's fromJson() is read as malformed data, so an absent scene
    // has to be sorted out before that call.
    if (!JsonFields::isAbsent(sceneValue)) {
        a.scene = ScreenshotSceneInfo::fromJson(sceneValue);
        if (!a.scene)
            return std::nullopt;
    }
    return a;
}

} // namespace kestrum
