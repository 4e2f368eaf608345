/*
 * Caches the sidebar's lists: a change drops them, and the next getter call makes them again. A
 * wholesale change clears the counts too, while a change of a few rows adjusts them, so lists can
 * be remade without another pass over the rows. Lists prepared elsewhere enter the same caches
 * through take(). The const getters fill mutable members, and the references they return hold only
 * until the next call that resets or replaces a list.
 */
#include "LibrarySidebarLists.h"

#include "LibraryPreparedLists.h"

#include <utility>

namespace kestrum {

LibrarySidebarLists::LibrarySidebarLists(const LibraryStoreRows& rows, UserDefaults& defaults)
    : m_rows(rows)
    , m_defaults(defaults)
{ }

void LibrarySidebarLists::reset(std::optional<QList<LibraryLists::Named>> tagStats)
{
    m_categories.reset();
    m_sources.reset();
    m_counts.reset();
    // Before the move below, which empties the argument.
    if (tagStats)
        m_counts.setTagStats(*tagStats);
    m_tagStats = std::move(tagStats);
}

void LibrarySidebarLists::rowsChanged(const LibraryStoreRows::Change& change)
{
    // Already the rows after the change, which `at` and `changedAt` index. With one row replaced
    // and one removed, two are taken out and one is added: one fewer in total.
    const QList<LibraryRecord>& records = m_rows.records();
    for (const LibraryRecord& row : change.before)
        m_counts.add(row, -1);
    for (const LibraryStoreRows::Change::Retagged& row : change.retagged)
        m_counts.retag(records[row.at], row.tags);
    for (qsizetype at : change.changedAt)
        m_counts.add(records[at], 1);
    m_tagStats.reset();
    m_categories.reset();
    m_sources.reset();
}

void LibrarySidebarLists::manualListsChanged()
{
    // The counts stay: the manual names are passed in each time a list is made from them.
    m_categories.reset();
    m_sources.reset();
}

void LibrarySidebarLists::take(LibraryPreparedLists& lists, const QSet<QString>& manualCategories,
                               const QSet<QString>& manualSources)
{
    if (!m_counts.hasLibrary()) {
        // Read before the counts are moved away; statistics already made here are kept.
        if (!m_tagStats)
            m_tagStats = lists.counts.tagStats();
        m_counts = std::move(lists.counts);
    }
    // A list made with manual names that have changed since is left out, and the cache stays as it
    // was.
    if (manualCategories == LibraryLists::manualCategories(m_defaults))
        m_categories = std::move(lists.categories);
    if (manualSources == LibraryLists::manualSources(m_defaults))
        m_sources = std::move(lists.sources);
}

template<typename FromCounts, typename FromRows>
const QList<LibraryLists::Named>& LibrarySidebarLists::made(std::optional<QList<LibraryLists::Named>>& list,
                                                            const QSet<QString>& manual, FromCounts fromCounts,
                                                            FromRows fromRows) const
{
    if (list)
        return *list;
    // The counts make it when they know every row; else it comes from the rows.
    list = (counts().*fromCounts)(manual);
    if (!list)
        list = fromRows(m_rows.records(), manual);
    return *list;
}

LibraryListCounts& LibrarySidebarLists::counts() const
{
    if (!m_counts.hasLibrary())
        m_counts.count(m_rows.records());
    return m_counts;
}

const QList<LibraryLists::Named>& LibrarySidebarLists::categories() const
{
    return made(m_categories, LibraryLists::manualCategories(m_defaults), &LibraryListCounts::categories,
                &LibraryLists::categories);
}

const QList<LibraryLists::Named>& LibrarySidebarLists::sources() const
{
    return made(m_sources, LibraryLists::manualSources(m_defaults), &LibraryListCounts::sources,
                &LibraryLists::sources);
}

const QList<LibraryLists::Named>& LibrarySidebarLists::tagStats() const
{
    if (!m_tagStats) {
        if (m_counts.hasTags()) {
            m_tagStats = m_counts.tagStats();
        } else {
            m_tagStats = LibraryLists::tagStats(m_rows.records());
            // Lets later row changes adjust the tag counts instead of reading every row again.
            m_counts.setTagStats(*m_tagStats);
        }
    }
    return *m_tagStats;
}

} // namespace kestrum
