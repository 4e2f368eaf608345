#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

// One tag of one prompt (the same name on two prompts is two records).
// A value type: the store reads and writes copies (ModelContext).
//
// `translationsData` holds the names per interface language as JSON text:
// a compact object with sorted keys, "/" written as "\/", e.g.
// {"de":"Design","en":"design\/ux"}. It is reached only through
// translations()/setTranslations() (or setTranslationsData() for text from
// outside, such as a backup), so the decoded copy never outlives its text.
// Records are used on the main thread; the decoded copy has no lock.
class TagEntity {
public:
    using Translations = QMap<QString, QString>; // language code -> name

    TagEntity() = default;
    // Stores encode(translations) as the JSON text; leaves no decoded copy.
    TagEntity(const QUuid& id, const QString& canonical, const Translations& translations,
              const QDateTime& createdAt, const QString& colorHex);

    QUuid id;
    // Trimmed, lower-cased name; the key for dictionary translation.
    QString canonical;
    QDateTime createdAt;
    // Six hex digits without "#"; empty means no colour of its own.
    QString colorHex;
    // The owning prompt; absent for an orphan. Set by the store.
    std::optional<QUuid> promptId;

    // The decoded map. Served from the decoded copy when there is one (even an
    // empty one); otherwise decodes the JSON text and keeps the result. Text
    // that is not a JSON object of texts reads as an empty map and is not kept,
    // so the next read tries again.
    Translations translations() const;
    // Stores encode(map) and drops the decoded copy.
    void setTranslations(const Translations& map);

    const QString& translationsData() const { return m_translationsData; }
    // Replaces the JSON text as given and drops the decoded copy.
    void setTranslationsData(const QString& json);
    bool hasCachedTranslations() const { return m_cachedTranslations.has_value(); }

    // Compact JSON with sorted keys and escaped "/"; "{}" for an empty map.
    static QString encode(const Translations& map);
    // Accepts any JSON object whose values are all texts ("/" escaped or not);
    // nothing for anything else.
    static std::optional<Translations> decode(const QString& json);

private:
    QString m_translationsData;
    mutable std::optional<Translations> m_cachedTranslations;
};

} // namespace kestrum
