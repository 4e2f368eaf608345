#pragma once

#include "core/l10n/StringMapDefaults.h"
#include "core/store/PromptItem.h"
#include "core/store/TagEntity.h"

#include <QString>
#include <QStringList>

namespace kestrum {

// How stored tags are shown: names in the interface language and the colour
// of a displayed tag. Main thread (they fill the records' decoded
// translations). The overloads without a language read the user default
// "appLanguage" ("en" when absent) and the user's tag colours.
class TagDisplayNames {
public:
    // The record's own name in `language` when it has a non-empty one, else
    // the dictionary's form of its canonical name, else the canonical name.
    static QString localized(const TagEntity& tag, const QString& language);
    // The same from a record's values; touches no record, so any thread may
    // call it.
    static QString localized(const QString& canonical, const TagEntity::Translations& translations,
                             const QString& language);

    // The prompt's tag names as shown: with a tag relation, each record's
    // localized name, in relation order, later names equal ignoring case
    // dropped (none for an empty relation); without a relation, the
    // non-empty lines of tagsStorage as stored.
    static QStringList tags(const PromptItem& prompt, const QString& language);
    static QStringList tags(const PromptItem& prompt);

    // The colour to draw the displayed tag `tag` with: the user's colour for
    // its lower-cased name, else the colorHex of the first record whose
    // displayed name matches ignoring case (even when empty), else "".
    static QString tagColorHex(const PromptItem& prompt, const QString& tag, const QString& language,
                               const StringMap& userColors);
    static QString tagColorHex(const PromptItem& prompt, const QString& tag);
};

} // namespace kestrum
