#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>

namespace kestrum {

class AppModelContainer;
class LibraryRowsSource;
class ModelContext;
class UserDefaults;
struct LibraryRecord;
struct PromptItem;

// The editor's category and source rows: the values the library already
// uses, and renaming one of them across the library at once.
class EditorRenames {
public:
    static const QString manualCategoriesKey;
    static const QString manualSourcesKey;

    // Distinct non-empty categories (the first spelling met wins, compared by
    // lower-cased form), sorted ignoring case for `locale` (e.g. "ru").
    static QStringList existingCategories(const QList<PromptItem>& prompts, const QString& locale);
    // The same from the library window's rows.
    static QStringList existingCategories(const QList<LibraryRecord>& rows, const QString& locale);
    // Distinct sources, without empty ones and the "Unknown" placeholder,
    // sorted; then the hand-added ones not among them, sorted.
    static QStringList existingSources(const QList<PromptItem>& prompts, const QStringList& manualSources,
                                       const QString& locale);
    static QStringList existingSources(const QList<LibraryRecord>& rows, const QStringList& manualSources,
                                       const QString& locale);

    // A user default holding a JSON array of names, as a list; anything that
    // does not decode reads as empty.
    static QStringList manualList(const UserDefaults& defaults, const QString& key);

    // Starts renaming category `from` to `to` (trimmed of blanks) on every
    // prompt whose category is `from` (canonically, as the library groups
    // them), on a worker over a connection of its own (at once for a store
    // without a file). Then, on the container's thread, its colour moves
    // (not for a change of letter case only) and its entry in the hand-added
    // list, the shared `rows` (when given) take the change in place, the
    // write is announced, and `done` runs with whether the store took it. As the editor always did, the colour and list follow even
    // when the store write failed. With an empty `from` nothing of the
    // library changes: only this prompt would be meant, and the editor
    // gives it the name through its selection. Returns the category to
    // select, or an empty text when nothing is renamed.
    static QString renameCategory(AppModelContainer& store, UserDefaults& defaults, const QString& from,
                                  const QString& to, std::function<void(bool written)> done = {},
                                  LibraryRowsSource* rows = nullptr);
    // The same for sources (no colour). From an empty source or "Unknown"
    // (no source application) only `promptId` gets the new name, at once.
    // Returns whether anything is renamed.
    static bool renameSource(AppModelContainer& store, UserDefaults& defaults, const QUuid& promptId,
                             const QString& from, const QString& to, std::function<void(bool written)> done = {},
                             LibraryRowsSource* rows = nullptr);
    // The prompt's source becomes `source`, saved at once.
    static bool chooseSource(ModelContext& context, const QUuid& promptId, const QString& source);

    // Trims spaces and tabs, never line breaks.
    static QString trimBlanks(const QString& text);
};

} // namespace kestrum
