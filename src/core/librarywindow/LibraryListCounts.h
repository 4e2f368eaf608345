#pragma once

#include "LibraryLists.h"
#include "LibraryQuery.h"
#include "LibraryRecord.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

// Counts by name that the library window's lists are made of, kept as a few
// rows change: a changed row is taken out as it was and put in as it is,
// instead of counting the whole library again. A list is made from the
// counts when its names have no two alike (same canonical text, or equal to
// the name collator); otherwise the order among them depends on where the
// rows stand, and the caller makes it from the rows (LibraryLists).
class LibraryListCounts {
public:
    // Counts of one kind of name.
    using Tally = QHash<QString, qint64>;

    // The library-wide counts (the selection plays no part).
    void count(const QList<LibraryRecord>& records);
    // Counts over the rows `state` lists before its toolbar menus and search
    // (the toolbar's menus), and the section lists of its selection.
    void countSelection(const QList<LibraryRecord>& records, const LibraryQueryState& state);
    // The tag statistics the counts start from (LibraryLists::tagStats).
    void setTagStats(const QList<LibraryLists::Named>& stats);

    bool hasLibrary() const { return m_library; }
    bool hasSelection() const { return m_selection; }
    bool hasTags() const { return m_tags; }
    // Whether the selection counts were made for this state.
    bool countsSelectionOf(const LibraryQueryState& state) const;

    // Forgets every count.
    void reset() { *this = LibraryListCounts(); }
    // Takes a row out (`sign` -1) or puts it in (+1), in every count made.
    void add(const LibraryRecord& row, int sign);
    // The same for `row` as it was with the tags `tagsBefore` (shown form),
    // when nothing else of it changed.
    void add(const LibraryRecord& row, int sign, const QStringList& tagsBefore);
    // `row`'s tags alone changed from `tagsBefore`: what the tags decide
    // follows, the rest stays (the same as add() out as it was and in as it is).
    void retag(const LibraryRecord& row, const QStringList& tagsBefore);

    qint64 all() const { return m_all; }
    qint64 favorites() const { return m_favorites; }
    qint64 archive() const { return m_archive; }
    const QMap<PromptCaptureType, qint64>& captureTypes() const { return m_types; }

    // The lists as LibraryLists makes them from the rows; nothing when two
    // of their names are alike (see above).
    std::optional<QList<LibraryLists::Named>> categories(const QSet<QString>& manual) const;
    std::optional<QList<LibraryLists::Named>> sources(const QSet<QString>& manual) const;
    std::optional<QStringList> toolbarCategories() const { return names(m_baseCategories); }
    std::optional<QStringList> toolbarSources() const { return names(m_baseSources); }
    std::optional<QStringList> categorySectionSources() const { return names(m_sectionSources); }
    std::optional<QStringList> sourceSectionCategories() const { return names(m_sectionCategories); }
    std::optional<QStringList> screenshotCategories() const { return names(m_shotCategories); }
    std::optional<QStringList> screenshotSources() const { return names(m_shotSources); }
    QList<LibraryLists::Named> tagStats() const;

private:
    static std::optional<QStringList> names(const Tally& tally);
    static std::optional<QList<LibraryLists::Named>> counted(const Tally& tally, const QSet<QString>& manual);
    void addToLibrary(const LibraryRecord& r, int sign);
    void addToSelection(const LibraryRecord& r, int sign);
    void addTags(const LibraryRecord& r, const QStringList& tags, int sign);

    bool m_library = false;
    qint64 m_all = 0;
    qint64 m_favorites = 0;
    qint64 m_archive = 0;
    QMap<PromptCaptureType, qint64> m_types;
    Tally m_categories; // live rows
    Tally m_sources;
    Tally m_shotCategories; // live screenshots
    Tally m_shotSources;

    bool m_selection = false;
    LibraryQueryState m_state;
    Tally m_baseCategories;
    Tally m_baseSources;
    Tally m_sectionSources; // of a category selection
    Tally m_sectionCategories; // of a source selection

    struct TagCount {
        QString name;
        qint64 count = 0;
    };
    bool m_tags = false;
    QHash<QString, TagCount> m_tagCounts; // by tagKey
    // A tag as shown → its counted name and key, each numbered once
    // (-1: not counted): thousands of rows carry the same few tags.
    struct TagName {
        int key = -1;
        int name = -1;
    };
    QHash<QString, TagName> m_tagNames;
    QHash<QString, int> m_keyNumbers;
    QStringList m_keys;
    QStringList m_names;
    void keepTagNamesSmall();
    TagName tagName(const QString& tag);
    void bumpTag(TagName tag, int sign);
};

} // namespace kestrum
