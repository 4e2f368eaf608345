#pragma once

#include "LibraryQuery.h"
#include "LibraryRecord.h"

#include <QHash>
#include <QMap>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kestrum {

class UserDefaults;

// The lists the library window offers besides its prompts: counted category
// and source lists for the sidebar, counts per capture type, the most used
// tags, and the names of the toolbar's menus. Each is computed from the
// current records on every call.
class LibraryLists {
public:
    struct Named {
        QString name;
        qint64 count = 0;
        bool operator==(const Named&) const = default;
    };

    // The hand-added names, kept as a JSON array of strings in the user
    // defaults "manualCategoriesData" and "manualSourcesData". Anything
    // unreadable reads as empty.
    static QSet<QString> manualCategories(const UserDefaults& defaults);
    static void setManualCategories(UserDefaults& defaults, const QSet<QString>& names);
    static QSet<QString> manualSources(const UserDefaults& defaults);
    static void setManualSources(UserDefaults& defaults, const QSet<QString>& names);
    static QSet<QString> decodeNames(const QString& json);
    static QString encodeNames(const QSet<QString>& names);

    // Live prompts grouped by category, plus the hand-added names that no
    // group matches ignoring case (count 0), in name order.
    static QList<Named> categories(const QList<LibraryRecord>& records, const QSet<QString>& manual);
    // The same by source, without "Unknown".
    static QList<Named> sources(const QList<LibraryRecord>& records, const QSet<QString>& manual);
    // Entries whose name contains the search text, when the search is active
    // and its text is not empty; otherwise all.
    // Appends the hand-added names that no name in `present` (canonical,
    // lower-cased) equals, with no prompts, in a fixed order.
    static void appendManual(QList<Named>& list, QSet<QString>& present, const QSet<QString>& manual);
    static QList<Named> filtered(const QList<Named>& list, bool searchActive, const QString& searchText);
    // Prompts per capture type, as each type's sidebar row lists them.
    static QMap<PromptCaptureType, qint64> captureTypeCounts(const QList<LibraryRecord>& records);
    // Live prompts' distinct tags per prompt, trimmed and lower-cased, at
    // least 3 characters; by count descending then name; at most 30.
    static QList<Named> popularTags(const QList<LibraryRecord>& records);
    // The same without the limit: every tag of the statistics.
    static QList<Named> tagStats(const QList<LibraryRecord>& records);
    // The first of `tagStats`, as popularTags.
    static QList<Named> popularTags(QList<Named> tagStats);

    // The toolbar's menus.
    static QStringList toolbarCategories(const QList<LibraryRecord>& records, const QList<qsizetype>& base);
    static QStringList toolbarSources(const QList<LibraryRecord>& records, const QList<qsizetype>& base);
    static QStringList categorySectionSources(const QList<LibraryRecord>& records, const LibrarySelection& selection);
    static QStringList sourceSectionCategories(const QList<LibraryRecord>& records, const LibrarySelection& selection);
    static QStringList screenshotCategories(const QList<LibraryRecord>& records);
    static QStringList screenshotSources(const QList<LibraryRecord>& records);
};

} // namespace kestrum
