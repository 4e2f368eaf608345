/*
 * Turns the store's tag records into the grouped, filtered and sorted entries of the tags window,
 * and builds the choices of its filter menus. A table of the records is kept with the write serial
 * it was read at, and entries() reads it again only when the store's serial differs. takeRead()
 * hands table and serial out, followed() applies a write to such a read without touching the
 * source, and adopt() takes one back. An edit is applied only to a table at the serial just before
 * it; otherwise the table stops counting as current.
 */
#include "TagListSource.h"

#include "core/store/ModelContext.h"
#include "core/store/TagEntity.h"
#include "core/text/TextFolding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <memory>
#include <utility>

namespace kestrum {
namespace {

// Plain code-point order (upper-case letters before lower-case).
bool codePointLess(const QString& a, const QString& b)
{
    // Comparing UTF-16 units would misplace characters beyond U+FFFF: U+1F600 starts with the unit
    // D83D and would sort before U+FF5E, though its code point is higher.
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

void sortByCodePoint(QStringList& list)
{
    std::sort(list.begin(), list.end(), codePointLess);
}

} // namespace

TagListSource::TagListSource(ModelContext& context, const QString& languageCode)
    : m_context(context)
    , m_language(languageCode)
    , m_orders(std::make_shared<TagNameOrders>(languageCode))
{
}

TagListSource::~TagListSource() = default;

QStringList TagListSource::manualSources(const QString& manualSourcesData)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(manualSourcesData.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QStringList names;
    for (const QJsonValue& value : doc.array()) {
        // One element that is not a string voids the whole list: ["A", 1] gives nothing, not "A".
        if (!value.isString())
            return {};
        if (!names.contains(value.toString()))
            names.append(value.toString());
    }
    return names;
}

// Without a serial the table is read every time and stays unlabelled, so takeRead() then has
// nothing to give.
bool TagListSource::refreshTags(std::optional<qint64> serial)
{
    if (serial && m_tagsSerial == serial)
        return true;
    std::optional<TagRecordTable> read = TagRecordTable::read(m_context.database(), m_language, m_orders->names());
    if (!read) {
        // The old table is still in place, but with no serial nothing will take it for current.
        m_tagsSerial.reset();
        return false;
    }
    m_tags = std::move(*read);
    m_tagsSerial = serial;
    return true;
}

// Leaves the source empty but usable: it gets fresh orders, and the next entries() reads the store
// again.
std::optional<TagListSource::Read> TagListSource::takeRead()
{
    std::optional<Read> read;
    // The orders go with it: they are used by one thread at a time.
    if (m_tagsSerial)
        read = Read{*m_tagsSerial, std::move(m_tags),
                    std::exchange(m_orders, std::make_shared<TagNameOrders>(m_language))};
    m_tagsSerial.reset();
    m_tags = {};
    return read;
}

std::optional<TagListSource::Read> TagListSource::takeReadBefore(const TagRecordsEdit& edit)
{
    if (!m_tagsSerial || *m_tagsSerial != edit.before) {
        m_tagsSerial.reset();
        m_tags = {};
        return std::nullopt;
    }
    return takeRead();
}

void TagListSource::adopt(Read&& read)
{
    m_tags = std::move(read.tags);
    m_tagsSerial = read.serial;
    // Orders made for another language would group and sort by the wrong rules, so the source then
    // keeps its own.
    if (read.orders && read.orders->language() == m_language)
        m_orders = std::move(read.orders);
}

bool TagListSource::showsStore()
{
    return m_tagsSerial && m_tagsSerial == m_context.writeSerial();
}

bool TagListSource::applyEdit(const TagRecordsEdit& edit)
{
    // With the table at 7, an edit from 7 to 8 applies. A table at 6 lacks a write in between, so
    // its serial is dropped and the next entries() reads again.
    if (!m_tagsSerial || *m_tagsSerial != edit.before) {
        m_tagsSerial.reset();
        return false;
    }
    applyEditTo(m_tags, edit, *m_orders);
    m_tagsSerial = edit.after;
    return true;
}

void TagListSource::applyEditTo(TagRecordTable& tags, const TagRecordsEdit& edit, TagNameOrders& orders)
{
    if (!edit.removed.isEmpty())
        tags.remove(QSet<QUuid>(edit.removed.cbegin(), edit.removed.cend()));
    if (!edit.relabelled.isEmpty()) {
        TagEntity tag;
        tag.canonical = edit.name;
        tag.setTranslations({{edit.language, edit.name}});
        tags.relabel(QSet<QUuid>(edit.relabelled.cbegin(), edit.relabelled.cend()), tag, orders.language(),
                     orders.names());
    }
}

// Works only on the read passed in, whose orders must not be null. The edit goes in before the
// grouping, so entries, table and serial all describe the store after the write.
std::pair<QList<TagEntry>, TagListSource::Read> TagListSource::followed(Read read, const TagRecordsEdit& edit,
                                                                        const TagListQuery& query,
                                                                        const QSet<QUuid>* allowed)
{
    applyEditTo(read.tags, edit, *read.orders);
    read.serial = edit.after;
    QList<TagEntry> entries = groups(read.tags, query, allowed, *read.orders);
    return {std::move(entries), std::move(read)};
}

TagFilterOptions TagListSource::filterOptions(const PromptMenuValues& menu, const QString& manualSourcesData)
{
    QSet<QString> sources(menu.sources.cbegin(), menu.sources.cend());
    const QSet<QString> categories(menu.categories.cbegin(), menu.categories.cend());
    for (const QString& manual : manualSources(manualSourcesData)) {
        // The prompts' spelling wins: with "Notes" stored, a manual "notes" adds nothing. Manual
        // names differing only in case also collapse, to the first one.
        const bool known = std::any_of(sources.cbegin(), sources.cend(), [&](const QString& s) {
            return s.compare(manual, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            sources.insert(manual);
    }
    TagFilterOptions options{QStringList(sources.cbegin(), sources.cend()),
                             QStringList(categories.cbegin(), categories.cend())};
    // The sets have no defined order, so without sorting the menus could change order between
    // calls.
    sortByCodePoint(options.sources);
    sortByCodePoint(options.categories);
    return options;
}

std::optional<QList<TagEntry>> TagListSource::entries(const TagListQuery& query, const QSet<QUuid>* allowed)
{
    // The serial is taken before the read. A write landing in between leaves the table labelled
    // too old, which costs one more read; the reverse order could pass old records off as current.
    if (!refreshTags(m_context.writeSerial()))
        return std::nullopt;
    return groups(m_tags, query, allowed, *m_orders);
}

QList<TagEntry> TagListSource::groups(const TagRecordTable& tags, const TagListQuery& query,
                                      const QSet<QUuid>* allowed, TagNameOrders& orders)
{
    static const QSet<QUuid> none;
    // Without a prompt filter the allowed set is ignored. With a filter but no set, nothing
    // matches, rather than everything.
    if (!query.hasPromptFilter())
        allowed = nullptr;
    else if (!allowed)
        allowed = &none;

    const QString search = TextFolding::fold(query.searchText.trimmed());
    std::vector<char> nameMatches;
    if (!search.isEmpty()) {
        // Each distinct name is tested once, and records look the result up by name index. An
        // empty vector means no search, as for a field of spaces only.
        nameMatches.resize(tags.names.size(), 0);
        for (size_t i = 0; i < tags.names.size(); ++i) {
            const QStringList& folded = tags.names[i].folded;
            nameMatches[i] = std::any_of(folded.cbegin(), folded.cend(),
                                         [&](const QString& f) { return f.contains(search); });
        }
    }

    const auto kept = [&](const TagRecordTable::Record& record) {
        if (!nameMatches.empty() && !nameMatches[size_t(record.name)])
            return false;
        // A record without a prompt passes only while no prompt filter is set.
        return !allowed || (!record.promptId.isNull() && allowed->contains(record.promptId));
    };
    // Sized first: lists grown record by record leave most of their copies behind.
    std::vector<int> groupSizes(size_t(tags.groupCount), 0);
    qsizetype groupsKept = 0;
    for (const TagRecordTable::Record& record : tags.records) {
        // The old size is 0 only at a group's first kept record, so kept records in groups 2, 0, 2
        // give two groups, of sizes 1 and 2.
        if (kept(record) && groupSizes[size_t(tags.names[size_t(record.name)].group)]++ == 0)
            ++groupsKept;
    }
    QList<TagEntry> entries;
    entries.reserve(groupsKept);
    std::vector<int> entryOfGroup(size_t(tags.groupCount), -1);
    for (const TagRecordTable::Record& record : tags.records) {
        if (!kept(record))
            continue;
        const TagRecordTable::Name& name = tags.names[size_t(record.name)];
        int& at = entryOfGroup[size_t(name.group)];
        // The first kept record, not the group's first in the table, gives the entry its name and
        // colour, so a search or filter can change both.
        if (at < 0) {
            at = int(entries.size());
            TagEntry entry;
            entry.display = name.display;
            entry.colorHex = tags.colors[record.color];
            entry.latest = record.createdAt;
            entry.recordIds.reserve(groupSizes[size_t(name.group)]);
            entries.append(std::move(entry));
        }
        TagEntry& entry = entries[at];
        entry.recordIds.append(record.id);
        ++entry.count;
        if (record.createdAt > entry.latest)
            entry.latest = record.createdAt;
    }
    sortEntries(entries, query.sortOption, orders.displays());
    return entries;
}

void TagListSource::sortEntries(QList<TagEntry>& entries, TagSortOption option, const TagNameCollator& displayOrder)
{
    switch (option) {
    case TagSortOption::mostPopular:
    case TagSortOption::leastPopular: {
        const bool most = option == TagSortOption::mostPopular;
        // Equal counts fall back to name order in both directions: a 2, b 5, c 2 gives b, a, c for
        // most popular and a, c, b for least.
        std::stable_sort(entries.begin(), entries.end(), [&](const TagEntry& a, const TagEntry& b) {
            if (a.count != b.count)
                return most ? a.count > b.count : a.count < b.count;
            return displayOrder.compare(a.display, b.display) < 0;
        });
        break;
    }
    case TagSortOption::newest:
        // Entries with the same date keep the order in which their groups were first met, which
        // needs the stable sort.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TagEntry& a, const TagEntry& b) { return a.latest > b.latest; });
        break;
    case TagSortOption::oldest:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TagEntry& a, const TagEntry& b) { return a.latest < b.latest; });
        break;
    }
}

} // namespace kestrum
