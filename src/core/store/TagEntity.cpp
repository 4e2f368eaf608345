/*
 * Keeps a tag's translated names as JSON text and decodes them on the first read. Both setters
 * replace the text and drop the decoded map in the same call, so translations() cannot return
 * names from earlier text.
 */
#include "TagEntity.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace kestrum {

TagEntity::TagEntity(const QUuid& id, const QString& canonical, const Translations& translations,
                     const QDateTime& createdAt, const QString& colorHex)
    : id(id)
    , canonical(canonical)
    , createdAt(createdAt)
    , colorHex(colorHex)
    , m_translationsData(encode(translations))
{
}

TagEntity::Translations TagEntity::translations() const
{
    if (m_cachedTranslations)
        return *m_cachedTranslations;
    std::optional<Translations> decoded = decode(m_translationsData);
    // A failed decode leaves the cache unset, which keeps it distinct from a decoded "{}"; a
    // default-constructed record takes this path, since empty text is not valid JSON.
    if (!decoded)
        return {};
    m_cachedTranslations = std::move(decoded);
    return *m_cachedTranslations;
}

void TagEntity::setTranslations(const Translations& map)
{
    m_translationsData = encode(map);
    m_cachedTranslations.reset();
}

void TagEntity::setTranslationsData(const QString& json)
{
    m_translationsData = json;
    m_cachedTranslations.reset();
}

QString TagEntity::encode(const Translations& map)
{
    QJsonObject object; // keeps its keys sorted
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Every "/" in this output lies inside a string, so escaping them all keeps
    // the JSON valid and matches the stored form older data uses.
    json.replace('/', "\\/");
    return QString::fromUtf8(json);
}

std::optional<TagEntity::Translations> TagEntity::decode(const QString& json)
{
    QJsonParseError error{};
    // The parser reads "\/" as "/", so text made by encode() comes back as the same map.
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    Translations map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // One value of another type rejects the whole object: {"de":"Design","en":5} gives
        // nothing, not a map with "de" alone.
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

} // namespace kestrum
