#include "IndexedPromptRows.h"

#include "core/store/Database.h"
#include "core/store/PromptRowJoin.h"
#include "core/store/SharedTexts.h"

#include <QHash>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrum {
namespace {

#define KESTRUM_INDEXED_COLUMNS \
    "rowid, id, category, capture_type_raw, is_archived, created_at, text_file_path, tags_relation_set, tags_storage"

// Tag records of one name and translations, with the translations decoded
// once: copies share the decoded map, so showing a name costs a look-up.
class TagPrototypes {
public:
    // The prototype's number; looking a known one up allocates nothing.
    int indexOf(QByteArrayView canonical, QByteArrayView translations)
    {
        const auto canonicalSize = quint32(canonical.size());
        m_key.assign(reinterpret_cast<const char*>(&canonicalSize), sizeof canonicalSize);
        m_key.append(bytesView(canonical));
        m_key.append(bytesView(translations));
        const auto [it, added] = m_index.try_emplace(m_key, int(m_tags.size()));
        if (added) {
            m_tags.push_back(make(canonical, translations));
            m_tags.back().translations(); // keeps the decoded copy
        }
        return it->second;
    }
    const TagEntity& at(int index) const { return m_tags[size_t(index)]; }

    static TagEntity make(QByteArrayView canonical, QByteArrayView translations)
    {
        TagEntity tag;
        tag.canonical = QString::fromUtf8(canonical);
        tag.setTranslationsData(QString::fromUtf8(translations));
        return tag;
    }

private:
    std::string m_key;
    std::unordered_map<std::string, int> m_index;
    std::vector<TagEntity> m_tags;
};

IndexedPromptRows::Row readRow(const Statement& st, SharedTexts& texts)
{
    IndexedPromptRows::Row row;
    row.order = st.integer(0);
    PromptItem& p = row.prompt;
    p.id = st.uuid(1);
    p.category = texts.get(st.utf8(2));
    p.captureTypeRaw = texts.get(st.utf8(3));
    p.isArchived = st.flag(4);
    p.createdAt = st.dateTime(5);
    p.textFilePath = st.optionalText(6);
    p.tagsRelationSet = st.flag(7);
    // The lines are shown only where no relation was ever set.
    if (!p.tagsRelationSet)
        p.tagsStorage = st.text(8);
    return row;
}

} // namespace

std::optional<QList<IndexedPromptRows::Row>> IndexedPromptRows::readAll(Database& db)
{
    QList<Row> rows;
    rows.reserve(promptCountHint(db));
    QHash<QUuid, qsizetype> indexById;
    indexById.reserve(rows.capacity());
    SharedTexts texts;

    Statement prompts = db.prepare("SELECT " KESTRUM_INDEXED_COLUMNS " FROM prompt_item ORDER BY rowid");
    Statement::Step step = prompts.step();
    for (; step == Statement::Step::Row; step = prompts.step()) {
        rows.append(readRow(prompts, texts));
        indexById.insert(rows.constLast().prompt.id, rows.size() - 1);
    }
    if (step != Statement::Step::Done)
        return std::nullopt;

    // The table in its own order reads each page once (the prompt index
    // would visit the rows at random); the relation order, by position and
    // then by row, is made here.
    struct Link {
        qsizetype prompt;
        qint64 order; // position in the relation
        int tag;
    };
    std::vector<Link> links;
    TagPrototypes prototypes;
    // Records without a prompt are passed over here: a condition on
    // prompt_id could make SQLite walk its index instead.
    Statement tags =
        db.prepare("SELECT prompt_id, position, canonical, translations_data FROM tag_entity ORDER BY rowid");
    PromptPlaces places(indexById);
    for (step = tags.step(); step == Statement::Step::Row; step = tags.step()) {
        if (tags.isNull(0))
            continue;
        const qsizetype at = places.of(tags, 0);
        if (at >= 0)
            links.push_back(Link{at, tags.integer(1), prototypes.indexOf(tags.utf8(2), tags.utf8(3))});
    }
    if (step != Statement::Step::Done)
        return std::nullopt;
    sortByPromptThen(links);
    for (const Link& link : links)
        rows[link.prompt].prompt.tagsRelation.append(prototypes.at(link.tag));
    return rows;
}

std::optional<std::optional<IndexedPromptRows::Row>> IndexedPromptRows::readOne(Database& db, const QUuid& id)
{
    Statement prompt = db.prepare("SELECT " KESTRUM_INDEXED_COLUMNS " FROM prompt_item WHERE id = ?");
    prompt.bindUuid(1, id);
    const Statement::Step step = prompt.step();
    if (step == Statement::Step::Error)
        return std::nullopt;
    if (step == Statement::Step::Done)
        return std::optional<std::optional<Row>>(std::in_place);
    SharedTexts texts;
    Row row = readRow(prompt, texts);

    Statement tags =
        db.prepare("SELECT canonical, translations_data FROM tag_entity WHERE prompt_id = ? ORDER BY position, rowid");
    tags.bindUuid(1, id);
    Statement::Step tagStep = tags.step();
    for (; tagStep == Statement::Step::Row; tagStep = tags.step())
        row.prompt.tagsRelation.append(TagPrototypes::make(tags.utf8(0), tags.utf8(1)));
    if (tagStep != Statement::Step::Done)
        return std::nullopt;
    return std::optional<std::optional<Row>>(std::in_place, std::move(row));
}

} // namespace kestrum
