#pragma once

#include "TagEntry.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace kestrum {

class ModelContext;
class UserDefaults;

// What renaming, deleting and recolouring a tag changes. The store parts run
// inside the caller's transaction on the caller's context (a worker's own
// connection for the large ones) and touch only the named records and the
// prompts that own them, archived and screenshot prompts included; records
// deleted since the caller listed them are skipped. The colour map is the
// main thread's and is changed only after the commit, so a failed operation
// changes nothing at all.
class TagOperations {
public:
    TagOperations() = delete;

    // A prompt's tag records after a write, in relation order: each one's
    // stored name and translations data.
    struct PromptTags {
        QUuid prompt;
        QList<std::pair<QString, QString>> tags;
    };

    // The name a rename gives: `typed` trimmed and lower-cased; nothing when
    // it is empty or equals `display` exactly (a change of letter case only
    // is a rename).
    static std::optional<QString> renamedName(const QString& display, const QString& typed);

    // Ids of the records whose stored name or name shown in `language` has
    // the tagKey of `name`, orphans included. Found through the name index:
    // each distinct name and translations pair is looked at once.
    static std::optional<QList<QUuid>> recordsNamed(ModelContext& context, const QString& name,
                                                    const QString& language);

    // Gives the records `name` (already trimmed and lower-cased) and, as
    // their only translation, `name` under `language`. Every owning prompt's
    // tagsStorage is rebuilt from its records; a prompt that already carries
    // the new name keeps only its first record of it (no tag twice; the
    // others are deleted and listed in `dropped`). Returns the owning
    // prompts, in first-seen order; `after` gets their tags as written, in
    // the same order. A few statements over the id indexes, whatever the
    // number of prompts.
    static std::optional<QList<QUuid>> renameRecords(ModelContext& context, const QList<QUuid>& recordIds,
                                                     const QString& name, const QString& language,
                                                     QList<QUuid>* dropped = nullptr,
                                                     QList<PromptTags>* after = nullptr);
    // Removes the records from every prompt (the other tags keep their
    // order) and from the store, records without a prompt included. Returns
    // the prompts that lost a tag; `after` as above.
    static std::optional<QList<QUuid>> removeRecords(ModelContext& context, const QList<QUuid>& recordIds,
                                                     QList<PromptTags>* after = nullptr);

    // After a committed rename: the colour of `oldDisplay` moves to `name`.
    static void moveColor(UserDefaults& defaults, const QString& oldDisplay, const QString& name);
    // After a committed delete: the name loses its colour.
    static void dropColor(UserDefaults& defaults, const QString& display);

    // Gives the group's name and every record the colour `hex`
    // (TagPalette::normalized; "" removes the colour), in one transaction.
    static bool recolor(ModelContext& context, UserDefaults& defaults, const TagEntry& entry, const QString& hex);
};

} // namespace kestrum
