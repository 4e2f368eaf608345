#pragma once

#include "core/librarywindow/LibraryLists.h"
#include "core/librarywindow/LibraryRowsEdit.h"
#include "core/library/LibrarySelection.h"
#include "core/settings/AppLanguage.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace kestrum {

class FileStorageManager;
class LibraryWindowModel;
class ModelContext;
class UserDefaults;

// The library sidebar's state and actions apart from its widgets: which
// sections are open (kept in the user defaults), the searches and add
// actions of the categories and sources sections, the rows' lists, the
// pending delete confirmations, and the renames and deletes, which move the
// window's selection along. A rename or delete writes the store on a worker
// thread over a connection of its own; meanwhile the model is busy and
// starts no other. When it committed, the window's rows take the change in
// place, then the hand-added lists, colours and selection follow. Main
// thread.
class SidebarModel : public QObject {
    Q_OBJECT
public:
    enum class Section { types, sources, categories, tags };
    // The two sections with a search and an add action.
    enum class Searchable { categories, sources };
    enum class Kind { category, source, tag };

    SidebarModel(LibraryWindowModel& library, ModelContext& context, FileStorageManager& files,
                 UserDefaults& defaults, QObject* parent = nullptr);

    LibraryWindowModel& library() const { return m_library; }
    UserDefaults& defaults() const { return m_defaults; }
    AppLanguage language() const;
    void setLanguage(AppLanguage language);

    // --- Sections
    bool isExpanded(Section section) const;
    void setExpanded(Section section, bool expanded);
    void toggleExpanded(Section section) { setExpanded(section, !isExpanded(section)); }
    // Whether the section (header included) is shown at all.
    bool isSectionShown(Section section) const;
    // Whether its rows are shown (open, or searched).
    bool areRowsShown(Section section) const;

    // --- Search and add
    bool isSearchActive(Searchable s) const { return m_search[int(s)].active; }
    QString searchText(Searchable s) const { return m_search[int(s)].text; }
    void startSearch(Searchable s);
    void endSearch(Searchable s);
    void setSearchText(Searchable s, const QString& text);
    // Return in the search field: selects the first listed entry and ends
    // the search; false (nothing changed) when nothing is listed.
    bool pickFirst(Searchable s);
    // A hand-added name: trimmed of spaces and tabs; stored, its section
    // opened, the search ended and the name selected. False when blank.
    bool add(Searchable s, const QString& name);

    // --- Lists
    QList<LibraryLists::Named> categories() const;
    QList<LibraryLists::Named> sources() const;
    QList<LibraryLists::Named> listed(Searchable s) const;
    QList<LibraryLists::Named> popularTags() const;
    // Every tag of the tag statistics, not only the listed ones.
    qsizetype allTagCount() const;
    // The application identifier of the first prompt from that source that
    // has one.
    std::optional<QString> bundleIdentifier(const QString& source) const;

    // --- Rows
    void select(const LibrarySelection& selection);
    // A category or source row: also ends that section's search.
    void selectCategory(const QString& name);
    void selectSource(const QString& name);
    void selectTag(const QString& name);

    // Starts the rename; false when there is nothing to rename or another
    // operation runs.
    bool rename(Kind kind, const QString& from, const QString& to);
    // A rename or delete is being written.
    bool isBusy() const { return m_busy; }

    // --- Delete confirmations
    // Remembers the name and asks for confirmation (deleteRequested).
    void requestDelete(Kind kind, const QString& name);
    std::optional<QString> pendingDelete(Kind kind) const { return m_pending[int(kind)]; }
    // How many prompts the pending category or source delete removes,
    // counted in the window's rows.
    qsizetype pendingDeleteCount(Kind kind) const;
    // Starts the pending delete, if any, and clears it. False when nothing
    // was pending or another operation runs.
    bool confirmDelete(Kind kind);

signals:
    void changed();
    void busyChanged(bool busy);
    // A rename or delete ended: written (`ok`) or not.
    void operationFinished(bool ok);
    void deleteRequested(Kind kind);
    // A store write failed; nothing was changed.
    void actionFailed(const QString& message);

private:
    struct Search {
        bool active = false;
        QString text;
    };
    void failed();
    using Work = std::function<bool(ModelContext& context, LibraryRowsEdit& edit)>;
    // The selection the operation moves: `from` becomes `to`.
    struct SelectionMove {
        LibrarySelection from;
        LibrarySelection to;
    };
    // Runs `work` on a worker, deletes the files of the prompts it removed
    // after the commit, then (main thread) applies the edit to the rows
    // together with the selection's move, calls `committed` and announces
    // the write.
    void runWrite(Work work, SelectionMove move, std::function<void()> committed);
    void setBusy(bool busy);

    LibraryWindowModel& m_library;
    ModelContext& m_context;
    FileStorageManager& m_files;
    UserDefaults& m_defaults;
    Search m_search[2];
    std::optional<QString> m_pending[3];
    bool m_busy = false;
};

} // namespace kestrum
