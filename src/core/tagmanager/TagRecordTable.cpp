#include "TagRecordTable.h"

#include "TagNameCollator.h"
#include "core/library/SameText.h"
#include "core/store/Database.h"
#include "core/store/StoreRows.h"
#include "core/store/TagEntity.h"
#include "core/tags/TagDisplayNames.h"
#include "core/text/TextFolding.h"

#include <QHash>
#include <algorithm>
#include <string>
#include <unordered_map>

namespace kestrum {
namespace {

std::string_view view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

} // namespace

template<typename Fold>
int TagRecordTable::addName(const TagEntity& tag, const QString& languageCode, QByteArray sortKey, Fold&& fold)
{
    Name name;
    name.display = TagDisplayNames::localized(tag, languageCode);
    // Names that differ only in letter case or normal form are one group.
    const QString groupKey = tagKey(name.display);
    name.group = groups.value(groupKey, -1);
    if (name.group < 0) {
        name.group = groupCount++;
        groups.insert(groupKey, name.group);
    }
    name.folded.append(fold(tag.canonical));
    const TagEntity::Translations values = tag.translations();
    for (const QString& value : values) {
        if (value.isEmpty())
            continue;
        const QString f = fold(value);
        if (!name.folded.contains(f))
            name.folded.append(f);
    }
    names.push_back(std::move(name));
    nameKeys.push_back(std::move(sortKey));
    return int(names.size()) - 1;
}

std::optional<TagRecordTable> TagRecordTable::read(Database& db, const QString& languageCode,
                                                   const TagNameCollator& nameOrder)
{
    TagRecordTable table;
    {
        // Only a hint: growing a vector this long costs more than counting.
        Statement count = db.prepare("SELECT count(*) FROM tag_entity");
        if (count.step() == Statement::Step::Row)
            table.records.reserve(size_t(count.integer(0)));
    }

    // Records of one name share their translations: each distinct pair of
    // name and translations is localized, folded and keyed once.
    std::unordered_map<std::string, int> nameOf;
    std::unordered_map<std::string, int> colorOf; // colours fit in a short string
    QHash<QString, QString> foldCache;
    QHash<QString, QByteArray> keyOf; // by canonical name
    const auto fold = [&foldCache](const QString& text) {
        auto it = foldCache.constFind(text);
        if (it == foldCache.constEnd())
            it = foldCache.insert(text, TextFolding::fold(text));
        return it.value();
    };

    std::string pair; // reused: looking a pair up allocates nothing
    Statement st = db.prepare(StoreRows::selectAllTagsSql());
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error)
            return std::nullopt;
        // Columns as StoreRows::readTag reads them.
        const QByteArrayView canonical = st.utf8(1);
        const QByteArrayView translations = st.utf8(2);
        const auto canonicalSize = quint32(canonical.size());
        pair.assign(reinterpret_cast<const char*>(&canonicalSize), sizeof canonicalSize);
        pair.append(view(canonical));
        pair.append(view(translations));

        Record record;
        auto known = nameOf.find(pair);
        if (known == nameOf.end()) {
            TagEntity tag;
            tag.canonical = QString::fromUtf8(canonical);
            tag.setTranslationsData(QString::fromUtf8(translations));
            auto key = keyOf.constFind(tag.canonical);
            if (key == keyOf.constEnd())
                key = keyOf.insert(tag.canonical, nameOrder.sortKey(tag.canonical));
            known = nameOf.emplace(pair, table.addName(tag, languageCode, key.value(), fold)).first;
        }
        record.name = known->second;

        const QByteArrayView color = st.utf8(4);
        const auto [knownColor, added] = colorOf.try_emplace(std::string(view(color)), int(table.colors.size()));
        if (added)
            table.colors.append(QString::fromUtf8(color));
        record.color = knownColor->second;
        record.id = st.uuid(0);
        record.createdAt = st.dateTime(3);
        if (!st.isNull(5))
            record.promptId = st.uuid(5);
        record.order = int(table.records.size());
        table.records.push_back(std::move(record));
    }

    // Name order by rank: names with equal keys share one, so a stable
    // counting sort keeps the store order among them.
    const std::vector<QByteArray>& nameKeys = table.nameKeys;
    std::vector<int> byKey(table.names.size());
    for (size_t i = 0; i < byKey.size(); ++i)
        byKey[i] = int(i);
    std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return nameKeys[size_t(a)] < nameKeys[size_t(b)]; });
    std::vector<int> rank(table.names.size(), 0);
    int ranks = 0;
    for (size_t i = 0; i < byKey.size(); ++i) {
        if (i > 0 && nameKeys[size_t(byKey[i - 1])] != nameKeys[size_t(byKey[i])])
            ++ranks;
        rank[size_t(byKey[i])] = ranks;
    }
    std::vector<size_t> start(size_t(ranks) + 2, 0);
    for (const Record& r : table.records)
        ++start[size_t(rank[size_t(r.name)]) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    // Each record's place, then the records moved there in place, cycle by
    // cycle: a second table-sized vector is tens of megabytes of fresh
    // memory at this size, which costs more than the moves.
    std::vector<size_t> place(table.records.size());
    for (size_t i = 0; i < place.size(); ++i)
        place[i] = start[size_t(rank[size_t(table.records[i].name)])]++;
    for (size_t i = 0; i < place.size(); ++i) {
        while (place[i] != i) {
            const size_t to = place[i];
            std::swap(table.records[i], table.records[to]);
            std::swap(place[i], place[to]);
        }
    }
    return table;
}

void TagRecordTable::relabel(const QSet<QUuid>& ids, const TagEntity& tag, const QString& languageCode,
                             const TagNameCollator& nameOrder)
{
    // In place: a second table-sized vector costs more in fresh pages than
    // the moves themselves.
    std::vector<Record> moved;
    moved.reserve(size_t(ids.size()));
    size_t kept = 0;
    for (Record& r : records) {
        if (ids.contains(r.id))
            moved.push_back(std::move(r));
        else
            records[kept++] = std::move(r);
    }
    records.resize(kept);
    if (moved.empty())
        return;
    const int name = addName(tag, languageCode, nameOrder.sortKey(tag.canonical),
                             [](const QString& text) { return TextFolding::fold(text); });
    for (Record& r : moved)
        r.name = name;
    const auto byOrder = [](const Record& a, const Record& b) { return a.order < b.order; };
    std::sort(moved.begin(), moved.end(), byOrder);

    // The records of names with the same key, in store order: the moved
    // ones join them there, as a read would place them.
    const QByteArray& key = nameKeys[size_t(name)];
    const auto first = std::lower_bound(records.begin(), records.end(), key,
                                        [&](const Record& r, const QByteArray& k) { return nameKeys[size_t(r.name)] < k; });
    const auto last = std::upper_bound(first, records.end(), key,
                                       [&](const QByteArray& k, const Record& r) { return k < nameKeys[size_t(r.name)]; });
    const auto from = first - records.begin();
    const auto equal = last - first;
    records.insert(last, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    std::inplace_merge(records.begin() + from, records.begin() + from + equal,
                       records.begin() + from + equal + qsizetype(moved.size()), byOrder);
}

void TagRecordTable::remove(const QSet<QUuid>& ids)
{
    std::erase_if(records, [&](const Record& r) { return ids.contains(r.id); });
}

} // namespace kestrum
