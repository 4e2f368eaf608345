#pragma once

#include "PromptFacetReader.h"
#include "TagEntry.h"
#include "TagListQuery.h"
#include "TagNameCollator.h"
#include "TagRecordTable.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace kestrum {

class ModelContext;

// The choices of the source and category menus.
struct TagFilterOptions {
    QStringList sources;
    QStringList categories;
};

// Reads the tag list of the tags window from the store, for one interface
// language. Every call looks at the store; what was read is kept and used
// again only while the store's write counter has not moved, so typing in the
// search field does not read and fold the whole library on each key.
// Used on the thread of its store context; what one source read can be handed
// to another (takeRead/adopt), so the first read can be made on a connection
// of its own off the main thread.
class TagListSource {
public:
    // What was read and folded, at the write serial it was read at.
    struct Read {
        qint64 serial = 0;
        TagRecordTable tags;
        PromptMenuValues menu;
    };

    TagListSource(ModelContext& context, const QString& languageCode);
    ~TagListSource();
    TagListSource(const TagListSource&) = delete;
    TagListSource& operator=(const TagListSource&) = delete;

    // Sources and categories of the prompts that are not archived, not
    // screenshots and not from "Unknown"; the manual sources (a JSON array of
    // texts, anything else counts as none) join unless a source equal to one
    // ignoring case is already there. Both sorted by code point. Nothing when
    // the prompts cannot be read.
    std::optional<TagFilterOptions> filterOptions(const QString& manualSourcesData);

    // The groups for `query`: records whose name or any of its translations
    // contains the trimmed search text, ignoring case and diacritics (every
    // character literal); with a filter, only records of a prompt matching
    // every filter set; grouped by the localized name ignoring case and
    // sorted by `query.sortOption`. Nothing when the store cannot be read.
    std::optional<QList<TagEntry>> entries(const TagListQuery& query);

    // The manual sources of the library window's stored list.
    static QStringList manualSources(const QString& manualSourcesData);

    // Everything read so far, when the tags and the menu values were both
    // read at the same write serial; the source keeps nothing afterwards.
    std::optional<Read> takeRead();
    // Serves later calls from `read` while the store's write serial stays at
    // `read.serial`.
    void adopt(Read&& read);
    // The same for the menu values alone, read elsewhere at `serial`.
    void adoptMenu(qint64 serial, PromptMenuValues&& menu);

private:
    bool refreshTags(std::optional<qint64> serial);
    bool refreshMenu(std::optional<qint64> serial);
    // The ids of the prompts the query's filters allow.
    const QSet<QUuid>* allowedPrompts(const TagListQuery& query, std::optional<qint64> serial);
    void sortEntries(QList<TagEntry>& entries, TagSortOption option) const;

    ModelContext& m_context;
    QString m_language;
    TagNameCollator m_nameOrder;    // numeric: the record order
    TagNameCollator m_displayOrder; // the tie-break of the popularity orders

    std::optional<qint64> m_tagsSerial;
    TagRecordTable m_tags;

    std::optional<qint64> m_menuSerial;
    PromptMenuValues m_menu;

    // The last filter's prompts, kept for paging through orders and searches.
    std::optional<qint64> m_allowedSerial;
    TagListQuery m_allowedQuery; // only its filters count
    QSet<QUuid> m_allowed;
};

} // namespace kestrum
