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
    QHash<QString, int> groupOf;
    QHash<QString, QString> foldCache;
    QHash<QString, QByteArray> keyOf; // by canonical name
    std::vector<QByteArray> nameKeys;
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
            Name name;
            name.display = TagDisplayNames::localized(tag, languageCode);
            // Names that differ only in letter case or normal form are one group.
            const QString groupKey = tagKey(name.display);
            name.group = groupOf.value(groupKey, -1);
            if (name.group < 0) {
                name.group = int(groupOf.size());
                groupOf.insert(groupKey, name.group);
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
            auto key = keyOf.constFind(tag.canonical);
            if (key == keyOf.constEnd())
                key = keyOf.insert(tag.canonical, nameOrder.sortKey(tag.canonical));
            nameKeys.push_back(key.value());
            known = nameOf.emplace(pair, int(table.names.size())).first;
            table.names.push_back(std::move(name));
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
        table.records.push_back(std::move(record));
    }
    table.groupCount = int(groupOf.size());

    // Name order by rank: names with equal keys share one, so a stable
    // counting sort keeps the store order among them.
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
    std::vector<Record> ordered(table.records.size());
    for (Record& r : table.records)
        ordered[start[size_t(rank[size_t(r.name)])]++] = std::move(r);
    table.records = std::move(ordered);
    return table;
}

} // namespace kestrum
