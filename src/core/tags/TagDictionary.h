#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kestrum {

// The built-in vocabulary: English canonical tags with their forms in the
// other five tag languages, and the indexes derived from it. Built once on
// first use and read-only afterwards, so every member is safe from any thread.
class TagDictionary {
public:
    // "ru", "en", "de", "fr", "es", "it": the order of every loop over tag languages.
    static const QList<QString>& supportedLanguages();

    // The English canonical tags in table order.
    static const QList<QString>& englishTags();
    // English tag -> {"ru","de","fr","es","it"} -> its form (own letter case kept).
    static const QHash<QString, QHash<QString, QString>>& multiLangMap();
    // Lower-cased translation -> its English tag. English tags are keys only
    // where a translation is spelled the same way. When several English tags
    // share a spelling, the English tag spelled like the key wins, else the
    // first in table order.
    static const QHash<QString, QString>& reverseIndex();
    // Lower-cased word (translation or English tag) -> languages it belongs to.
    static const QHash<QString, QSet<QString>>& wordLanguages();

    // The tag's form in `language` through the reverse index; nothing when the
    // tag is unknown or the language is not one of the six.
    static std::optional<QString> translation(const QString& tag, const QString& language);
};

} // namespace kestrum
