/*
 * Builds the tag vocabulary from the static rows and answers lookups in it. The first call that
 * needs the data runs buildTables() through the static in tables(); the accessors then return
 * references into that one object. translation() goes in two hops: from a translated spelling to
 * its English tag, then from that tag to the form in the wanted language.
 */
#include "TagDictionary.h"

#include "TagDictionaryData.h"

namespace kestrum {

namespace {

struct Tables {
    QList<QString> englishTags;
    QHash<QString, QHash<QString, QString>> multiLangMap;
    QHash<QString, QString> reverseIndex;
    QHash<QString, QSet<QString>> wordLanguages;
};

// Works in two passes: the first stores the rows, the second derives both indexes. The second
// walks englishTags and not the hash, whose order is unspecified, because table order decides who
// keeps a shared spelling.
Tables buildTables()
{
    Tables t;
    t.englishTags.reserve(qsizetype(kTagDictionaryRowCount));
    for (std::size_t i = 0; i < kTagDictionaryRowCount; ++i) {
        const TagDictionaryRow& row = kTagDictionaryRows[i];
        const QString en = QString::fromUtf8(row.en);
        const std::pair<const char*, const char*> forms[] = {
            {"ru", row.ru}, {"de", row.de}, {"fr", row.fr}, {"es", row.es}, {"it", row.it}};
        QHash<QString, QString> map;
        for (const auto& [lang, form] : forms)
            map.insert(QString::fromLatin1(lang), QString::fromUtf8(form));
        t.englishTags.append(en);
        t.multiLangMap.insert(en, map);
    }

    for (const QString& en : std::as_const(t.englishTags)) {
        const QHash<QString, QString>& map = t.multiLangMap[en];
        QSet<QString> languages{QStringLiteral("en")};
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // Empty forms would otherwise all share the key "".
            if (it.value().isEmpty())
                continue;
            const QString key = it.value().toLower();
            languages.insert(it.key());
            t.wordLanguages[key].insert(it.key());
            // First in table order keeps a shared spelling, unless the spelling
            // is itself an English tag: then it stays with that tag.
            auto existing = t.reverseIndex.find(key);
            // Say rows "a" and "b" both have the form "b": row "a" sets b -> a, then row "b"
            // replaces it with b -> b.
            if (existing == t.reverseIndex.end())
                t.reverseIndex.insert(key, en);
            else if (key == en)
                existing.value() = en;
        }
        // The English word is filed under "en" plus each language its row has a form in.
        for (const QString& l : std::as_const(languages))
            t.wordLanguages[en.toLower()].insert(l);
    }
    return t;
}

const Tables& tables()
{
    static const Tables kTables = buildTables();
    return kTables;
}

} // namespace

const QList<QString>& TagDictionary::supportedLanguages()
{
    static const QList<QString> kLanguages{QStringLiteral("ru"), QStringLiteral("en"), QStringLiteral("de"),
                                           QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("it")};
    return kLanguages;
}

const QList<QString>& TagDictionary::englishTags()
{
    return tables().englishTags;
}

const QHash<QString, QHash<QString, QString>>& TagDictionary::multiLangMap()
{
    return tables().multiLangMap;
}

const QHash<QString, QString>& TagDictionary::reverseIndex()
{
    return tables().reverseIndex;
}

const QHash<QString, QSet<QString>>& TagDictionary::wordLanguages()
{
    return tables().wordLanguages;
}

std::optional<QString> TagDictionary::translation(const QString& tag, const QString& language)
{
    const Tables& t = tables();
    const auto english = t.reverseIndex.constFind(tag.toLower());
    if (english == t.reverseIndex.constEnd())
        return std::nullopt;
    const auto entry = t.multiLangMap.constFind(english.value());
    if (entry == t.multiLangMap.constEnd())
        return std::nullopt;
    // The per-tag map has no "en" entry, so English is answered from the index before the map is
    // asked.
    if (language == QLatin1String("en"))
        return english.value();
    // An unlisted language and an empty form both arrive here as an empty string.
    const QString form = entry->value(language);
    if (form.isEmpty())
        return std::nullopt;
    return form;
}

} // namespace kestrum
