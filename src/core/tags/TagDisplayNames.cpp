/*
 * Works out which names and colours a prompt's tags are shown with. The overloads without a
 * language fetch the current settings and pass them on, so the rest depends on its arguments and
 * the built-in dictionary. tagColorHex() receives a displayed name, not a record, and finds the
 * record by localizing each one again; it therefore needs the same language that tags() was called
 * with.
 */
#include "TagDisplayNames.h"

#include "TagDictionary.h"
#include "core/l10n/TagColorManager.h"
#include "core/settings/AppLanguage.h"

#include <QSet>

namespace kestrum {

QString TagDisplayNames::localized(const TagEntity& tag, const QString& language)
{
    return localized(tag.canonical, tag.translations(), language);
}

QString TagDisplayNames::localized(const QString& canonical, const TagEntity::Translations& translations,
                                   const QString& language)
{
    // An absent language and an empty name both give an empty string and fall through to the
    // dictionary.
    const QString own = translations.value(language);
    if (!own.isEmpty())
        return own;
    if (const std::optional<QString> dictionary = TagDictionary::translation(canonical, language))
        return *dictionary;
    return canonical;
}

QStringList TagDisplayNames::tags(const PromptItem& prompt, const QString& language)
{
    if (prompt.hasTagsRelation()) {
        QStringList names;
        QSet<QString> seen;
        for (const TagEntity& tag : prompt.tagsRelation) {
            const QString name = localized(tag, language);
            // Two records can localize to one name; with "Work" before "work", only "Work" is
            // shown.
            const QString key = name.toLower();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            names.append(name);
        }
        return names;
    }
    if (prompt.tagsStorage.isEmpty())
        return {};
    return prompt.tagsStorage.split(u'\n', Qt::SkipEmptyParts);
}

QStringList TagDisplayNames::tags(const PromptItem& prompt)
{
    return tags(prompt, currentAppLanguageCode());
}

QString TagDisplayNames::tagColorHex(const PromptItem& prompt, const QString& tag, const QString& language,
                                     const StringMap& userColors)
{
    const QString key = tag.toLower();
    const QString user = userColors.value(key);
    if (!user.isEmpty())
        return user;
    // Among records sharing a name the first gives the colour, the same one whose name tags()
    // kept.
    for (const TagEntity& record : prompt.tagsRelation) {
        if (localized(record, language).toLower() == key)
            return record.colorHex;
    }
    return {};
}

QString TagDisplayNames::tagColorHex(const PromptItem& prompt, const QString& tag)
{
    return tagColorHex(prompt, tag, currentAppLanguageCode(), TagColorManager::storage());
}

} // namespace kestrum
