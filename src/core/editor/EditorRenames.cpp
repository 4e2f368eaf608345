/*
 * Lists the categories and sources in use and renames one of them across the library. A
 * library-wide rename runs on a worker when the store has a file, and its follow-up then updates
 * the shared rows, the user defaults and the caller through `done`. The hand-added names live in
 * the user defaults as JSON text, which manualList() reads and writeManualList() writes. Because
 * the follow-up holds `store` and `defaults` by reference, both must outlive a running rename.
 */
#include "EditorRenames.h"

#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/l10n/CategoryColorManager.h"
#include "core/library/SameText.h"
#include "core/librarywindow/LibraryRecord.h"
#include "core/librarywindow/LibraryRowsEdit.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/settings/UserDefaults.h"
#include "core/sidebar/SidebarOperations.h"
#include "core/store/AppModelContainer.h"
#include "core/store/ModelContext.h"
#include "core/store/StoreReader.h"
#include "core/store/StoreWorker.h"

#include <QtConcurrent>

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace kestrum {

const QString EditorRenames::manualCategoriesKey = QStringLiteral("manualCategoriesData");
const QString EditorRenames::manualSourcesKey = QStringLiteral("manualSourcesData");

namespace {

const QString unknownSource = QStringLiteral("Unknown");

// Names the menus list once: equal ignoring letter case and normal form.
QString nameKey(const QString& name)
{
    return canonicalText(name).toLower();
}

// The stable sort leaves names that the collator finds equal in the order they came in.
void sortNames(QStringList& names, const QString& locale)
{
    QCollator collator{QLocale(locale)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

void writeManualList(UserDefaults& defaults, const QString& key, const QStringList& names)
{
    QJsonArray array;
    for (const QString& name : names)
        array.append(name);
    defaults.setValue(key, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

// Replaces `from` by `to` in a hand-added list, written only when it held `from`.
void renameInManualList(UserDefaults& defaults, const QString& key, const QString& from, const QString& to)
{
    // Names are matched exactly here, letter case included. From ["A", "B"], renaming "A" to "C"
    // gives ["B", "C"], with the new name at the end; renaming "A" to "B" gives just ["B"], so no
    // name appears twice.
    QStringList names = EditorRenames::manualList(defaults, key);
    if (!names.contains(from))
        return;
    names.removeAll(from);
    if (!names.contains(to))
        names.append(to);
    writeManualList(defaults, key, names);
}

} // namespace

// Moves both ends inwards and copies what is left: a space, "Notes" and a line break become
// "Notes" and the line break. For a text of blanks only, `begin` reaches `end`, the second loop
// does not run and the result is empty.
QString EditorRenames::trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QStringList EditorRenames::manualList(const UserDefaults& defaults, const QString& key)
{
    const QJsonDocument doc = QJsonDocument::fromJson(defaults.string(key, QStringLiteral("[]")).toUtf8());
    QStringList names;
    if (!doc.isArray())
        return names;
    // Elements that are not strings are skipped and exact repeats dropped; names that differ only
    // in letter case both stay.
    for (const QJsonValue& v : doc.array())
        if (v.isString() && !names.contains(v.toString()))
            names.append(v.toString());
    return names;
}

namespace {

// Distinct names ignoring case, in first-seen order before sorting.
template<typename Row> QStringList existingCategoriesOf(const QList<Row>& rows, const QString& locale)
{
    QStringList names;
    QSet<QString> seen;
    for (const Row& p : rows) {
        // The key only decides whether a name is new; the list gets the spelling as it stands in
        // the row. "Code" followed by "code" therefore gives one entry, "Code".
        if (p.category.isEmpty() || seen.contains(nameKey(p.category)))
            continue;
        seen.insert(nameKey(p.category));
        names.append(p.category);
    }
    sortNames(names, locale);
    return names;
}

// `seen` holds the keys of the library's own sources, so a hand-added name is left out when it
// differs from one of those only in letter case. Rows with "Mail" and "mail" and the hand-added
// "MAIL" and "Notes" give "Mail", "Notes". The two parts are sorted separately, which keeps
// hand-added names at the end even if they would sort earlier.
template<typename Row>
QStringList existingSourcesOf(const QList<Row>& rows, const QStringList& manualSources, const QString& locale)
{
    QStringList names;
    QSet<QString> seen;
    for (const Row& p : rows) {
        if (p.sourceApp.isEmpty() || p.sourceApp == unknownSource || seen.contains(nameKey(p.sourceApp)))
            continue;
        seen.insert(nameKey(p.sourceApp));
        names.append(p.sourceApp);
    }
    sortNames(names, locale);
    QStringList manual;
    for (const QString& name : manualSources)
        if (!seen.contains(nameKey(name)))
            manual.append(name);
    sortNames(manual, locale);
    return names + manual;
}

} // namespace

QStringList EditorRenames::existingCategories(const QList<PromptItem>& prompts, const QString& locale)
{
    return existingCategoriesOf(prompts, locale);
}

QStringList EditorRenames::existingCategories(const QList<LibraryRecord>& rows, const QString& locale)
{
    return existingCategoriesOf(rows, locale);
}

QStringList EditorRenames::existingSources(const QList<PromptItem>& prompts, const QStringList& manualSources,
                                           const QString& locale)
{
    return existingSourcesOf(prompts, manualSources, locale);
}

QStringList EditorRenames::existingSources(const QList<LibraryRecord>& rows, const QStringList& manualSources,
                                           const QString& locale)
{
    return existingSourcesOf(rows, manualSources, locale);
}

namespace {

// The library part of a rename on a worker; `after` follows on the store's
// thread. The shared rows, when given, take the known change in place.
void renameInLibrary(AppModelContainer& store, LibraryRowsSource* rows, SidebarOperations::Field field,
                     const QString& from, const QString& to, std::function<void(bool)> after)
{
    // Filled on the worker, read on the store's thread once it finished.
    auto edit = std::make_shared<LibraryRowsEdit>();
    // Everything is captured by value, because this may run on another thread after the caller has
    // returned. `edit` is a shared pointer, so the follow-up sees what is filled in here. It is
    // filled only when renameField() returned ids, and a false result leaves it untouched.
    const auto work = [field, from, to, edit](ModelContext& context) {
        std::optional<QList<QUuid>> ids = SidebarOperations::renameField(context, field, from, to);
        if (!ids)
            return false;
        edit->field = field == SidebarOperations::Field::category ? LibraryRowsEdit::Field::category
                                                                  : LibraryRowsEdit::Field::source;
        edit->value = to;
        edit->fieldIds = std::move(*ids);
        return true;
    };
    const QString path = StoreReader::pathOf(store.mainContext().database());
    // Without a path there is no file for a second connection to open, so the work runs on the
    // store's own context. `after` is then called before this function returns, so callers must be
    // ready for `done` to run inside their own call.
    if (path.isEmpty()) {
        after(StoreWorker::run(store.mainContext(), work).ok);
        return;
    }
    // The rows may be destroyed while the worker runs; the QPointer then turns null and the edit
    // is skipped, while the write is still announced.
    thenLater(QtConcurrent::run(backgroundPool(), [path, work] { return StoreWorker::run(path, work); }), &store,
              [&store, rows = QPointer<LibraryRowsSource>(rows), edit,
               after = std::move(after)](const StoreWorker::Outcome& outcome) {
                  if (outcome.ok) {
                      if (rows) {
                          // The rows take the change before the write is announced, so whoever
                          // reacts to the announcement finds them already updated.
                          edit->before = outcome.before;
                          edit->after = outcome.after;
                          rows->rows().applyEdit(*edit);
                      }
                      store.announceWrite();
                  }
                  after(outcome.ok);
              });
}

} // namespace

QString EditorRenames::renameCategory(AppModelContainer& store, UserDefaults& defaults, const QString& from,
                                      const QString& to, std::function<void(bool)> done, LibraryRowsSource* rows)
{
    const QString name = trimBlanks(to);
    // The comparison is exact, so changing "code" to "Code" is still a rename.
    if (name.isEmpty() || name == from)
        return {};
    // Without a current category there is nothing to rename in the library:
    // the new name is only this prompt's choice.
    if (from.isEmpty())
        return name;
    renameInLibrary(store, rows, SidebarOperations::Field::category, from, name,
                    [&defaults, from, name, done = std::move(done)](bool written) {
                        const QString hex = CategoryColorManager::storage(defaults).value(from.toLower());
                        // Colours are looked up by the lower-cased name. "code" and "Code" read
                        // the same entry, so there is nothing to move between them.
                        if (!hex.isEmpty() && from.toLower() != name.toLower()) {
                            // The colour was read above, before either call, and is given to the
                            // new name first; the old name then gets an empty one.
                            CategoryColorManager::setColor(hex, name, defaults);
                            CategoryColorManager::setColor(QString(), from, defaults);
                        }
                        renameInManualList(defaults, manualCategoriesKey, from, name);
                        if (done)
                            done(written);
                    });
    // Returned without waiting for the worker, so the name can be selected right away. Whether the
    // store took the change is known only in `done`.
    return name;
}

bool EditorRenames::renameSource(AppModelContainer& store, UserDefaults& defaults, const QUuid& promptId,
                                 const QString& from, const QString& to, std::function<void(bool)> done,
                                 LibraryRowsSource* rows)
{
    const QString name = trimBlanks(to);
    if (name.isEmpty() || name == from)
        return false;
    // No real source is shared with other prompts here, so only this prompt is written, and the
    // hand-added list stays as it is. `done` runs before the return, and the result tells whether
    // the write succeeded.
    if (from.isEmpty() || from == unknownSource) {
        const bool written = chooseSource(store.mainContext(), promptId, name);
        if (done)
            done(written);
        return written;
    }
    renameInLibrary(store, rows, SidebarOperations::Field::source, from, name,
                    [&defaults, from, name, done = std::move(done)](bool written) {
                        renameInManualList(defaults, manualSourcesKey, from, name);
                        if (done)
                            done(written);
                    });
    // True means only that the rename was started; `done` gets its outcome.
    return true;
}

// Loads the whole prompt, changes one field and saves it back. False when the prompt no longer
// exists or the update fails. The source is stored as given, so trimming is up to the caller.
bool EditorRenames::chooseSource(ModelContext& context, const QUuid& promptId, const QString& source)
{
    std::optional<PromptItem> prompt = context.fetchPrompt(promptId);
    if (!prompt)
        return false;
    prompt->sourceApp = source;
    return context.updatePrompt(*prompt);
}

} // namespace kestrum
