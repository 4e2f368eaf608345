/*
 * Turns rows into tallies of names and tags that can be adjusted one row at a time, then into
 * sorted lists. Full passes (count, countSelection, setTagStats) fill three independent groups and
 * set a flag for each; add() and retag() then adjust just the groups whose flag is set.
 * Adjustments go through the same per-row helpers as the full passes, with a sign of 1 or -1, so a
 * row has to be taken out with the very values it was put in with. Tags take a detour through a
 * table of numbered names, so repeated tags are not normalized again.
 */
#include "LibraryListCounts.h"

#include "LibraryText.h"
#include "core/library/SameText.h"

#include <QVarLengthArray>
#include <algorithm>

namespace kestrum {

namespace {

// The store's source of a prompt without a known one: never listed.
const QString kUnknown = QStringLiteral("Unknown");

// Keeps a name in the tally just while its count is positive, because the lists are made from the
// tally's keys. Taking out a name that is not there inserts 0, drops to -1 and erases it again, so
// no negative count stays behind.
void bump(LibraryListCounts::Tally& tally, const QString& name, int sign)
{
    auto it = tally.find(name);
    if (it == tally.end())
        it = tally.insert(name, 0);
    *it += sign;
    if (*it <= 0)
        tally.erase(it);
}

// A state that differs in any other field, such as the search text, counts as the same and causes
// no recount. Whatever decides which rows addToSelection() takes must therefore be compared here.
bool sameSections(const LibraryQueryState& a, const LibraryQueryState& b)
{
    return a.selection == b.selection && a.categorySourceFilter == b.categorySourceFilter
        && a.sourceCategoryFilter == b.sourceCategoryFilter
        && a.screenshotCategoryFilter == b.screenshotCategoryFilter
        && a.screenshotSourceFilter == b.screenshotSourceFilter;
}

// Sorted by name; false when two names compare equal, whose order would
// depend on where their rows stand.
template <typename T, typename NameOf>
bool sortWithoutTies(QList<T>& list, NameOf nameOf)
{
    std::stable_sort(list.begin(), list.end(),
                     [&](const T& a, const T& b) { return LibraryText::compareNames(nameOf(a), nameOf(b)) < 0; });
    // Equal names stand side by side once sorted, so comparing neighbours finds any tie.
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (LibraryText::compareNames(nameOf(list[i - 1]), nameOf(list[i])) == 0)
            return false;
    }
    return true;
}

// Whether two of the names are the same canonical text.
bool anyCanonicalTwice(const QStringList& names, QSet<QString>* canonical = nullptr)
{
    QSet<QString> seen;
    seen.reserve(names.size());
    for (const QString& name : names) {
        const QString key = canonicalText(name);
        if (seen.contains(key))
            return true;
        seen.insert(key);
    }
    // Filled on success alone: a caller that gets true finds its set unchanged.
    if (canonical)
        *canonical = std::move(seen);
    return false;
}

} // namespace

void LibraryListCounts::count(const QList<LibraryRecord>& records)
{
    m_all = m_favorites = m_archive = 0;
    m_types.clear();
    m_categories.clear();
    m_sources.clear();
    m_shotCategories.clear();
    m_shotSources.clear();
    for (const LibraryRecord& r : records)
        addToLibrary(r, 1);
    m_library = true;
}

void LibraryListCounts::countSelection(const QList<LibraryRecord>& records, const LibraryQueryState& state)
{
    // Set before the rows are gone through, since addToSelection() reads the selection from
    // m_state.
    m_state = state;
    m_baseCategories.clear();
    m_baseSources.clear();
    m_sectionSources.clear();
    m_sectionCategories.clear();
    for (const LibraryRecord& r : records)
        addToSelection(r, 1);
    m_selection = true;
}

void LibraryListCounts::setTagStats(const QList<LibraryLists::Named>& stats)
{
    // The table of tag numbers can stay: these counts are keyed by the key's text, not by its
    // number.
    m_tagCounts.clear();
    m_tagCounts.reserve(stats.size());
    for (const LibraryLists::Named& n : stats)
        m_tagCounts.insert(tagKey(n.name), TagCount{n.name, n.count});
    m_tags = true;
}

bool LibraryListCounts::countsSelectionOf(const LibraryQueryState& state) const
{
    // The flag matters: before any count, m_state is a default state that could equal the one
    // asked about.
    return m_selection && sameSections(m_state, state);
}

void LibraryListCounts::add(const LibraryRecord& row, int sign)
{
    if (m_library)
        addToLibrary(row, sign);
    if (m_selection)
        addToSelection(row, sign);
    if (m_tags)
        addTags(row, row.tags, sign);
}

void LibraryListCounts::add(const LibraryRecord& row, int sign, const QStringList& tagsBefore)
{
    if (m_library)
        addToLibrary(row, sign);
    if (m_selection) {
        // Only a tag selection admits a row by its tags: the row as it was
        // is made just for that.
        if (m_state.selection.kind() == LibrarySelection::Kind::tag) {
            LibraryRecord before = row;
            before.tags = tagsBefore;
            addToSelection(before, sign);
        } else {
            addToSelection(row, sign);
        }
    }
    if (m_tags)
        addTags(row, tagsBefore, sign);
}

void LibraryListCounts::retag(const LibraryRecord& row, const QStringList& tagsBefore)
{
    // Only a tag selection admits a row by its tags.
    if (m_selection && m_state.selection.kind() == LibrarySelection::Kind::tag) {
        // A row that both tag lists admit goes out and comes back, leaving its counts as they
        // were; the tallies change where just one list admits it.
        LibraryRecord before = row;
        before.tags = tagsBefore;
        addToSelection(before, -1);
        addToSelection(row, 1);
    }
    if (!m_tags || !row.isLive())
        return;
    keepTagNamesSmall();
    // Only the names one list has and the other has not change a count.
    QVarLengthArray<TagName, 8> before;
    QVarLengthArray<TagName, 8> after;
    const auto holds = [](const QVarLengthArray<TagName, 8>& names, const TagName& name) {
        return std::any_of(names.cbegin(), names.cend(), [&](const TagName& n) { return n.key == name.key; });
    };
    // Skips uncounted tags and repeats of a key, the same once-per-row rule as addTags(). From
    // "red, blue" to "blue, green", red loses one, green gains one and blue is not touched.
    const auto named = [this, &holds](const QStringList& tags, QVarLengthArray<TagName, 8>& out) {
        for (const QString& tag : tags) {
            const TagName name = tagName(tag);
            if (name.key >= 0 && !holds(out, name))
                out.append(name);
        }
    };
    named(tagsBefore, before);
    named(row.tags, after);
    for (const TagName& name : before) {
        if (!holds(after, name))
            bumpTag(name, -1);
    }
    for (const TagName& name : after) {
        if (!holds(before, name))
            bumpTag(name, 1);
    }
}

void LibraryListCounts::keepTagNamesSmall()
{
    // Names come and go with renames. Dropped only between rows: a row's
    // numbers stay valid while it is counted.
    constexpr qsizetype kNamesKept = 4096;
    if (m_tagNames.size() < kNamesKept)
        return;
    // The four go together: the numbers in the first two are positions in the last two.
    // m_tagCounts survives, being keyed by text.
    m_tagNames.clear();
    m_keyNumbers.clear();
    m_keys.clear();
    m_names.clear();
}

LibraryListCounts::TagName LibraryListCounts::tagName(const QString& tag)
{
    // Uncounted tags are remembered too, with key -1, so a short tag is not normalized again for
    // each row.
    if (const auto it = m_tagNames.constFind(tag); it != m_tagNames.cend())
        return *it;
    // As LibraryLists::tagStats: trimmed, lower-cased, at least three
    // characters.
    TagName name;
    const QString canonical = canonicalText(tag.trimmed().toLower());
    if (canonical.size() >= 3) {
        const QString key = tagKey(canonical);
        auto number = m_keyNumbers.constFind(key);
        // The list's size before the append is the position the key is about to take. " Work " and
        // "work" both become "work" and share one key number, though each adds its own entry to
        // m_names.
        if (number == m_keyNumbers.cend()) {
            number = m_keyNumbers.insert(key, int(m_keys.size()));
            m_keys.append(key);
        }
        name.key = *number;
        name.name = int(m_names.size());
        m_names.append(canonical);
    }
    m_tagNames.insert(tag, name);
    return name;
}

// The tag's key must not be -1. The name is stored when the count starts, so later spellings with
// the same key do not change it until the count falls to zero and the entry is made anew.
void LibraryListCounts::bumpTag(TagName tag, int sign)
{
    const QString& key = m_keys[tag.key];
    auto it = m_tagCounts.find(key);
    if (it == m_tagCounts.end())
        it = m_tagCounts.insert(key, TagCount{m_names[tag.name], 0});
    it->count += sign;
    if (it->count <= 0)
        m_tagCounts.erase(it);
}

void LibraryListCounts::addToLibrary(const LibraryRecord& r, int sign)
{
    // An archived row counts here and nowhere else in the library-wide numbers, not even under its
    // capture type.
    if (r.isArchived) {
        m_archive += sign;
        return;
    }
    // operator[] starts a missing type at 0, and a type left without rows is removed, so the map
    // holds just types in use.
    if (auto& n = m_types[r.captureType]; (n += sign) <= 0)
        m_types.remove(r.captureType);
    // Screenshots have their own names and stay out of m_all and m_favorites: a favorite
    // screenshot raises its type, category and source, but not the favorites.
    if (r.captureType == PromptCaptureType::screenshot) {
        bump(m_shotCategories, r.category, sign);
        if (r.sourceApp != kUnknown)
            bump(m_shotSources, r.sourceApp, sign);
        return;
    }
    m_all += sign;
    if (r.isFavorite)
        m_favorites += sign;
    bump(m_categories, r.category, sign);
    if (r.sourceApp != kUnknown)
        bump(m_sources, r.sourceApp, sign);
}

void LibraryListCounts::addToSelection(const LibraryRecord& r, int sign)
{
    if (LibraryQuery::admits(r, m_state)) {
        bump(m_baseCategories, r.category, sign);
        if (r.sourceApp != kUnknown)
            bump(m_baseSources, r.sourceApp, sign);
    }
    // The section lists do not depend on admits(): a live row it turned down still gives its
    // source to the selected category's list, or its category to the selected source's.
    if (!r.isLive())
        return;
    const LibrarySelection& s = m_state.selection;
    if (s.kind() == LibrarySelection::Kind::category && r.sourceApp != kUnknown
        && sameText(QStringView(r.category), QStringView(s.name())))
        bump(m_sectionSources, r.sourceApp, sign);
    else if (s.kind() == LibrarySelection::Kind::source && !r.category.isEmpty()
             && sameText(QStringView(r.sourceApp), QStringView(s.name())))
        bump(m_sectionCategories, r.category, sign);
}

void LibraryListCounts::addTags(const LibraryRecord& r, const QStringList& tags, int sign)
{
    if (!r.isLive())
        return;
    keepTagNamesSmall();
    // Once per prompt.
    QVarLengthArray<int, 8> seen;
    for (const QString& tag : tags) {
        const TagName name = tagName(tag);
        if (name.key < 0 || seen.contains(name.key))
            continue;
        seen.append(name.key);
        bumpTag(name, sign);
    }
}

// An empty tally gives an empty list, not nullopt, which is kept for names that are alike. The
// keys come out of the hash in no set order, so the sort alone decides theirs.
std::optional<QStringList> LibraryListCounts::names(const Tally& tally)
{
    QStringList names = tally.keys();
    if (anyCanonicalTwice(names))
        return std::nullopt;
    if (!sortWithoutTies(names, [](const QString& n) -> const QString& { return n; }))
        return std::nullopt;
    return names;
}

std::optional<QList<LibraryLists::Named>> LibraryListCounts::counted(const Tally& tally, const QSet<QString>& manual)
{
    QList<LibraryLists::Named> list;
    list.reserve(tally.size() + manual.size());
    for (auto it = tally.cbegin(); it != tally.cend(); ++it)
        list.append({it.key(), it.value()});
    QSet<QString> canonical;
    // Tests the counted names before the manual ones join; a manual name that ties with another is
    // caught by the sort below.
    if (anyCanonicalTwice(tally.keys(), &canonical))
        return std::nullopt;
    QSet<QString> present;
    for (const QString& name : std::as_const(canonical))
        present.insert(name.toLower());
    LibraryLists::appendManual(list, present, manual);
    if (!sortWithoutTies(list, [](const LibraryLists::Named& n) -> const QString& { return n.name; }))
        return std::nullopt;
    return list;
}

std::optional<QList<LibraryLists::Named>> LibraryListCounts::categories(const QSet<QString>& manual) const
{
    return counted(m_categories, manual);
}

std::optional<QList<LibraryLists::Named>> LibraryListCounts::sources(const QSet<QString>& manual) const
{
    return counted(m_sources, manual);
}

QList<LibraryLists::Named> LibraryListCounts::tagStats() const
{
    QList<LibraryLists::Named> list;
    list.reserve(m_tagCounts.size());
    for (const TagCount& c : m_tagCounts)
        list.append({c.name, c.count});
    // As LibraryLists::tagStats orders them.
    std::sort(list.begin(), list.end(), [](const LibraryLists::Named& a, const LibraryLists::Named& b) {
        if (a.count != b.count)
            return a.count > b.count;
        const int c = LibraryText::compareNames(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return list;
}

} // namespace kestrum
