#pragma once

#include "TagEntry.h"

#include <QString>

namespace kestrum {

class ModelContext;
class UserDefaults;

// What the tags window changes through one group of tag records. Each
// operation is one transaction over the group's records as they are stored
// now (records deleted since the list was loaded are skipped) and every
// prompt that owns one of them, archived and screenshot prompts included.
// The tag colour map is changed only after the commit, so a failed operation
// changes nothing at all. Main thread.
class TagOperations {
public:
    TagOperations() = delete;

    // Renames the group to `newName` trimmed and lower-cased. Each record gets
    // that name and, as its only translation, that name under the language
    // stored in "appLanguage" ("en" when absent). Every owning prompt's
    // tagsStorage is rebuilt from its records; a prompt that already carries
    // the new name keeps only its first record of it (no tag twice). The
    // colour of the old name moves to the new one. An empty name or one
    // equal to the group's display name changes nothing and returns false.
    static bool rename(ModelContext& context, UserDefaults& defaults, const TagEntry& entry, const QString& newName);

    // Removes the group's records from every prompt (the other tags keep
    // their order) and from the store, including records without a prompt,
    // then the colour of the group's name.
    static bool remove(ModelContext& context, UserDefaults& defaults, const TagEntry& entry);

    // Gives the group's name and every record the colour `hex`
    // (TagPalette::normalized; "" removes the colour).
    static bool recolor(ModelContext& context, UserDefaults& defaults, const TagEntry& entry, const QString& hex);
};

} // namespace kestrum
