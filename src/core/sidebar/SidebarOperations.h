#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

class FileStorageManager;
class ModelContext;
class UserDefaults;
struct LibraryRecord;

// Renaming and deleting a category or a source across the library. The
// store parts run inside the caller's transaction on the caller's context
// (a worker's own connection) as statements over the indexed name columns;
// names are matched by their canonical form (canonicalText: letter case
// counts, Unicode normal form does not), the key the sidebar groups and
// counts by. The hand-added name lists and the colours belong to the main
// thread and are changed only after the commit.
class SidebarOperations {
public:
    SidebarOperations() = delete;

    enum class Field { category, source };

    // What the operations trim from a typed name: spaces and tabs at both
    // ends (line breaks stay).
    static QString trimSpacesAndTabs(const QString& text);
    // The name a rename gives: `typed` trimmed of spaces and tabs; nothing
    // when it is empty or equals `from` exactly.
    static std::optional<QString> renamedName(const QString& from, const QString& typed);

    // The stored spellings of the field that have the canonical form of
    // `name` (found through the field's index).
    static std::optional<QStringList> spellings(ModelContext& context, Field field, const QString& name);
    // Every prompt whose field is `from` (canonically) takes `to`; archived
    // prompts and screenshots included. Their ids.
    static std::optional<QList<QUuid>> renameField(ModelContext& context, Field field, const QString& from,
                                                   const QString& to);
    // Deletes every prompt whose field is `name` (canonically), then the tag
    // records no prompt owns any more. Their ids; their files are the
    // caller's, after the commit.
    static std::optional<QList<QUuid>> deleteField(ModelContext& context, Field field, const QString& name);

    // How many rows the field's delete removes: what the confirmation says.
    static qsizetype countIn(const QList<LibraryRecord>& rows, Field field, const QString& name);

    // After a committed category rename: the hand-added list swaps the
    // names (the new one is added even when the old was not listed) and a
    // colour of the old name moves to the new one (not for a change of
    // letter case only).
    static void categoryRenamed(UserDefaults& defaults, const QString& from, const QString& to);
    // After a committed source rename: the hand-added list swaps the names.
    static void sourceRenamed(UserDefaults& defaults, const QString& from, const QString& to);
    // After a committed delete: the name leaves the hand-added list (and a
    // category its colour).
    static void categoryDeleted(UserDefaults& defaults, const QString& name);
    static void sourceDeleted(UserDefaults& defaults, const QString& name);
};

} // namespace kestrum
