/*
 * Renames and deletes a category or source in the store, and carries the same change into the
 * hand-added lists and category colours. One name may be stored in several spellings, so the store
 * methods first collect the stored values that count as the same text, then the prompt ids, and
 * only then write. They return those ids, or nullopt when a statement failed. The methods on the
 * defaults touch no store and are meant to run after the write has succeeded.
 */
#include "SidebarOperations.h"

#include "core/l10n/CategoryColorManager.h"
#include "core/library/SameText.h"
#include "core/librarywindow/LibraryLists.h"
#include "core/librarywindow/LibraryRecord.h"
#include "core/settings/UserDefaults.h"
#include "core/store/Database.h"
#include "core/store/ModelContext.h"
#include "core/tags/TagRecords.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSidebar, "kestrum.sidebar")

namespace kestrum {
namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Fixed SQL per field: the column name is never taken from data.
struct FieldSql {
    const char* distinct;
    const char* ids;
    // The first placeholder is the new name and the second the old one, in the order `renameField`
    // binds them.
    const char* rename;
    const char* remove;
};

const FieldSql& sqlOf(SidebarOperations::Field field)
{
    static const FieldSql category{
        "SELECT DISTINCT category FROM prompt_item", "SELECT id FROM prompt_item WHERE category = ? ORDER BY rowid",
        "UPDATE prompt_item SET category = ? WHERE category = ?", "DELETE FROM prompt_item WHERE category = ?"};
    static const FieldSql source{
        "SELECT DISTINCT source_app FROM prompt_item", "SELECT id FROM prompt_item WHERE source_app = ? ORDER BY rowid",
        "UPDATE prompt_item SET source_app = ? WHERE source_app = ?", "DELETE FROM prompt_item WHERE source_app = ?"};
    return field == SidebarOperations::Field::category ? category : source;
}

bool failed(const Statement& st)
{
    // The false return lets a bool helper log and give up in one statement; callers returning an
    // optional ignore it.
    qCWarning(lcSidebar) << "a library write failed:" << st.errorMessage();
    return false;
}

// Ids of the prompts holding each spelling, in store order per spelling.
bool idsOf(ModelContext& context, SidebarOperations::Field field, const QStringList& names, QList<QUuid>& ids)
{
    Statement st = context.database().prepare(sqlOf(field).ids);
    for (const QString& name : names) {
        // One prepared statement serves all names, so it is reset before each new binding. After
        // an error `ids` may be partly filled, and callers drop it.
        st.reset();
        st.bind(1, name);
        for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
            if (step == Statement::Step::Error)
                return failed(st);
            ids.append(st.uuid(0));
        }
    }
    return true;
}

// Removes every spelling of `name` from a hand-added list; whether any was there.
bool removeSpellings(QSet<QString>& names, const QString& name)
{
    bool removed = names.remove(name);
    const QString key = canonicalText(name);
    // Compares canonical forms, so several entries may go in one pass. `erase` returns the next
    // position, which is why the iterator advances only in the other branch.
    for (auto it = names.begin(); it != names.end();) {
        if (canonicalText(*it) == key) {
            it = names.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

} // namespace

QString SidebarOperations::trimSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    // Stops at `begin`, so a text of blanks alone gives an empty string. Line breaks are kept: a
    // tab, "Work" and a newline come out as "Work" and the newline.
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> SidebarOperations::renamedName(const QString& from, const QString& typed)
{
    const QString name = trimSpacesAndTabs(typed);
    // The comparison is exact, so changing "work" to "Work" counts as a rename, while typing "
    // Work " over "Work" does not.
    if (name.isEmpty() || name == from)
        return std::nullopt;
    return name;
}

// An empty list means no prompt holds the name; nullopt means the read failed. Callers must keep
// the two apart, as a name that was only added by hand has no rows and can still be renamed or
// deleted.
std::optional<QStringList> SidebarOperations::spellings(ModelContext& context, Field field, const QString& name)
{
    const QString key = canonicalText(name);
    QStringList found;
    Statement st = context.database().prepare(sqlOf(field).distinct);
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error) {
            failed(st);
            return std::nullopt;
        }
        const QString stored = st.text(0);
        if (sameText(QStringView(stored), QStringView(key)))
            found.append(stored);
    }
    return found;
}

std::optional<QList<QUuid>> SidebarOperations::renameField(ModelContext& context, Field field, const QString& from,
                                                           const QString& to)
{
    const std::optional<QStringList> names = spellings(context, field, from);
    QList<QUuid> ids;
    // The ids are read before the update, since afterwards no row would match the old spellings.
    // They include prompts already spelled as `to`, which the loop below skips.
    if (!names || !idsOf(context, field, *names, ids))
        return std::nullopt;
    Statement st = context.database().prepare(sqlOf(field).rename);
    for (const QString& name : *names) {
        if (name == to)
            continue; // already so spelled
        st.reset();
        st.bind(1, to);
        st.bind(2, name);
        if (!st.run()) {
            // Spellings handled earlier in the loop may already be written at this point; undoing
            // them is left to the caller.
            failed(st);
            return std::nullopt;
        }
    }
    return ids;
}

std::optional<QList<QUuid>> SidebarOperations::deleteField(ModelContext& context, Field field, const QString& name)
{
    const std::optional<QStringList> names = spellings(context, field, name);
    QList<QUuid> ids;
    // Read before the rows are gone, because the caller needs the ids of the removed prompts.
    if (!names || !idsOf(context, field, *names, ids))
        return std::nullopt;
    // Versions go with their prompt; tag records are left without one.
    Statement st = context.database().prepare(sqlOf(field).remove);
    for (const QString& spelling : *names) {
        st.reset();
        st.bind(1, spelling);
        if (!st.run()) {
            failed(st);
            return std::nullopt;
        }
    }
    // Runs after the deletes, when the tags have lost their prompts, and is skipped if no prompt
    // matched.
    if (!ids.isEmpty())
        TagRecords::cleanupOrphanTags(context);
    return ids;
}

qsizetype SidebarOperations::countIn(const QList<LibraryRecord>& rows, Field field, const QString& name)
{
    qsizetype count = 0;
    for (const LibraryRecord& r : rows) {
        const QString& value = field == Field::category ? r.category : r.sourceApp;
        // The same text comparison as in `spellings`, so all spellings of the name add to one
        // count.
        if (sameText(QStringView(value), QStringView(name)))
            ++count;
    }
    return count;
}

void SidebarOperations::categoryRenamed(UserDefaults& defaults, const QString& from, const QString& to)
{
    QSet<QString> manual = LibraryLists::manualCategories(defaults);
    // The old spellings go first, so that `to` survives even when it is just another spelling of
    // `from`. It is added whether or not `from` was in the list, so a renamed category becomes a
    // hand-added one.
    removeSpellings(manual, from);
    manual.insert(to);
    LibraryLists::setManualCategories(defaults, manual);
    const QString color = CategoryColorManager::storage(defaults).value(from.toLower());
    // Colours are kept under lowercase names. "Work" to "work" has the same key and needs no move,
    // while "Work" to "Jobs" copies the colour to "jobs" and then sets "work" to an empty one. If
    // `from` has no colour, one held by `to` is left alone.
    if (!color.isEmpty() && from.toLower() != to.toLower()) {
        CategoryColorManager::setColor(color, to.toLower(), defaults);
        CategoryColorManager::setColor(QString(), from.toLower(), defaults);
    }
}

void SidebarOperations::sourceRenamed(UserDefaults& defaults, const QString& from, const QString& to)
{
    QSet<QString> manual = LibraryLists::manualSources(defaults);
    removeSpellings(manual, from);
    manual.insert(to);
    LibraryLists::setManualSources(defaults, manual);
}

void SidebarOperations::categoryDeleted(UserDefaults& defaults, const QString& name)
{
    QSet<QString> manual = LibraryLists::manualCategories(defaults);
    // The list is written back only if an entry was removed; the colour entry is reset either way,
    // as a category from prompts alone can have one.
    if (removeSpellings(manual, name))
        LibraryLists::setManualCategories(defaults, manual);
    CategoryColorManager::setColor(QString(), name.toLower(), defaults);
}

void SidebarOperations::sourceDeleted(UserDefaults& defaults, const QString& name)
{
    QSet<QString> manual = LibraryLists::manualSources(defaults);
    // Sources have no colour to reset, so only the hand-added list is involved.
    if (removeSpellings(manual, name))
        LibraryLists::setManualSources(defaults, manual);
}

} // namespace kestrum
