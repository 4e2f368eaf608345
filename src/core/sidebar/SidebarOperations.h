#pragma once

#include <QList>
#include <QString>
#include <QUuid>

namespace kestrum {

class FileStorageManager;
class ModelContext;
class UserDefaults;

// Renaming and deleting a category, a source or a tag from the library
// sidebar. Each store change is one transaction; the hand-added name lists
// and the colour maps are written only after it committed, so a failed
// operation changes nothing at all. Main thread (the store's thread).
class SidebarOperations {
public:
    SidebarOperations() = delete;

    // What the operations trim from a typed name: spaces and tabs at both
    // ends (line breaks stay).
    static QString trimSpacesAndTabs(const QString& text);

    // Every prompt of the category (exact name) takes the new name, the
    // hand-added list swaps the names (the new one is added even when the old
    // was not listed) and a colour of the old name moves to the new one. An
    // empty new name or one equal to the old changes nothing: false.
    static bool renameCategory(ModelContext& context, UserDefaults& defaults, const QString& from, const QString& to);
    // The same for a source; the prompts' application identifiers stay.
    static bool renameSource(ModelContext& context, UserDefaults& defaults, const QString& from, const QString& to);
    // The tag's records, matched ignoring case by stored or shown name (in
    // "appLanguage"), take the new name trimmed and lower-cased; its colour
    // moves along. The name to select afterwards is the lower-cased one.
    static bool renameTag(ModelContext& context, UserDefaults& defaults, const QString& from, const QString& to);

    // Ids of every stored prompt of the category or source, archived ones
    // and screenshots included (what a delete removes).
    static QList<QUuid> categoryPrompts(ModelContext& context, const QString& name);
    static QList<QUuid> sourcePrompts(ModelContext& context, const QString& name);

    // Deletes those prompts in one transaction, then their files, then the
    // name from the hand-added list (and, for a category, its colour).
    static bool deleteCategory(ModelContext& context, FileStorageManager& files, UserDefaults& defaults,
                               const QString& name);
    static bool deleteSource(ModelContext& context, FileStorageManager& files, UserDefaults& defaults,
                             const QString& name);
    // Removes the tag (matched as in renameTag) from every prompt and the
    // store, then its colour.
    static bool deleteTag(ModelContext& context, UserDefaults& defaults, const QString& name);
};

} // namespace kestrum
