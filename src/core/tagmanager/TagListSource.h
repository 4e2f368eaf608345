#pragma once

#include "TagEntry.h"
#include "TagListQuery.h"
#include "TagNameOrders.h"
#include "TagPromptFacets.h"
#include "TagRecordTable.h"
#include "TagRecordsEdit.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>

namespace kestrum {

class ModelContext;

// The choices of the source and category menus.
struct TagFilterOptions {
    QStringList sources;
    QStringList categories;
};

// Reads the tag list of the tags window from the store, for one interface
// language. Every call looks at the store's write counter; the records read
// are kept and used again while it has not moved, so typing in the search
// field does not read and fold the whole library on each key. What the
// prompt filters allow comes from the caller (the library's rows).
// Used on the thread of its store context; what one source read can be handed
// to another (takeRead/adopt), so the first read can be made on a connection
// of its own off the main thread.
class TagListSource {
public:
    // What was read and folded, at the write serial it was read at, with
    // the name orders it was read with.
    struct Read {
        qint64 serial = 0;
        TagRecordTable tags;
        std::shared_ptr<TagNameOrders> orders;
    };

    TagListSource(ModelContext& context, const QString& languageCode);
    ~TagListSource();
    TagListSource(const TagListSource&) = delete;
    TagListSource& operator=(const TagListSource&) = delete;

    // The menus' choices: `menu`'s sources and categories, with the manual
    // sources (a JSON array of texts, anything else counts as none) added
    // unless a source equal to one ignoring case is there. Both sorted by
    // code point.
    static TagFilterOptions filterOptions(const PromptMenuValues& menu, const QString& manualSourcesData);

    // The groups for `query`: records whose name or any of its translations
    // contains the trimmed search text, ignoring case and diacritics (every
    // character literal); with a prompt filter, only records of a prompt in
    // `allowed` (required then); grouped by the localized name ignoring case
    // and sorted by `query.sortOption`. Nothing when the store cannot be read.
    std::optional<QList<TagEntry>> entries(const TagListQuery& query, const QSet<QUuid>* allowed = nullptr);

    // The manual sources of the library window's stored list.
    static QStringList manualSources(const QString& manualSourcesData);

    // Everything read so far; the source keeps nothing afterwards.
    std::optional<Read> takeRead();
    // What was read, when it showed the store just before `edit`; otherwise
    // nothing, and the next call reads again. The source keeps nothing.
    std::optional<Read> takeReadBefore(const TagRecordsEdit& edit);
    // Serves later calls from `read` while the store's write serial stays at
    // `read.serial`; takes its name orders when they are of this language.
    void adopt(Read&& read);
    // What applyEdit() and entries() on a source that adopted `read` give,
    // without a store: runs on any thread, for a read that showed the store
    // just before `edit` (takeReadBefore).
    static std::pair<QList<TagEntry>, Read> followed(Read read, const TagRecordsEdit& edit,
                                                      const TagListQuery& query, const QSet<QUuid>* allowed);
    // The records read (none before the first read).
    qsizetype recordCount() const { return qsizetype(m_tags.records.size()); }
    // Whether what was read shows the store as it is now (false before the
    // first read): entries() then reads nothing.
    bool showsStore();
    // Follows a write committed elsewhere in place, when what was read
    // showed the store just before it; otherwise the next call reads again.
    // Returns whether it was applied.
    bool applyEdit(const TagRecordsEdit& edit);

private:
    bool refreshTags(std::optional<qint64> serial);
    static void applyEditTo(TagRecordTable& tags, const TagRecordsEdit& edit, TagNameOrders& orders);
    // The groups of `query` in `tags`.
    static QList<TagEntry> groups(const TagRecordTable& tags, const TagListQuery& query, const QSet<QUuid>* allowed,
                                  TagNameOrders& orders);
    static void sortEntries(QList<TagEntry>& entries, TagSortOption option, const TagNameCollator& displayOrder);

    ModelContext& m_context;
    QString m_language;
    std::shared_ptr<TagNameOrders> m_orders; // never null

    std::optional<qint64> m_tagsSerial;
    TagRecordTable m_tags;
};

} // namespace kestrum
