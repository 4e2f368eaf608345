#include "TagOperations.h"

#include "core/l10n/TagColorManager.h"
#include "core/l10n/TagPalette.h"
#include "core/library/SameText.h"
#include "core/store/Database.h"
#include "core/store/Statement.h"
#include "core/store/ModelContext.h"
#include "core/store/StoreRows.h"
#include "core/tags/TagDisplayNames.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcTagManager, "kestrum.tagmanager")

namespace kestrum {
namespace {

// The ids as a JSON array, bound as one value and read with json_each.
QString idArray(const QList<QUuid>& ids)
{
    QJsonArray texts;
    for (const QUuid& id : ids)
        texts.append(Statement::uuidText(id));
    return QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact));
}

QString pairArray(const QJsonArray& pairs)
{
    return QString::fromUtf8(QJsonDocument(pairs).toJson(QJsonDocument::Compact));
}

// The records as stored now, by id; ids no longer stored are left out. One
// statement over the id index.
std::optional<QHash<QUuid, TagEntity>> storedRecords(ModelContext& context, const QList<QUuid>& ids)
{
    QHash<QUuid, TagEntity> stored;
    if (ids.isEmpty())
        return stored;
    Statement st = context.database().prepare("SELECT id, canonical, translations_data, created_at, color_hex, "
                                              "prompt_id FROM tag_entity WHERE id IN (SELECT value FROM json_each(?))");
    st.bind(1, idArray(ids));
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error) {
            qCWarning(lcTagManager) << "reading tag records failed:" << st.errorMessage();
            return std::nullopt;
        }
        TagEntity tag = StoreRows::readTag(st);
        stored.insert(tag.id, std::move(tag));
    }
    return stored;
}

// One tag record of a prompt's relation, as far as a rewrite needs it.
struct Linked {
    QUuid id;
    QString canonical;
    QString translations;
    qint64 position = 0;
};
using Relation = QList<Linked>;

// The prompts that own some of `ids` (`recordIds` as a set), in the order
// their first record comes in `recordIds`, and the relation of each, in
// relation order. One statement finds the owners and reads their relations,
// so the records' pages are read once: a tag of 12,500 prompts lies on most
// pages of the table, and every pass over them costs a second at that size.
struct Owned {
    QList<QUuid> owners;
    QHash<QUuid, Relation> relations;
};

std::optional<Owned> ownersOf(ModelContext& context, const QList<QUuid>& recordIds, const QSet<QUuid>& ids)
{
    Owned result;
    if (recordIds.isEmpty())
        return result;
    Statement st = context.database().prepare(
        "SELECT prompt_id, id, canonical, translations_data, position FROM tag_entity "
        "WHERE prompt_id IN (SELECT prompt_id FROM tag_entity WHERE id IN (SELECT value FROM json_each(?))) "
        "ORDER BY prompt_id, position, rowid");
    st.bind(1, idArray(recordIds));
    QHash<QUuid, QUuid> ownerOf;
    ownerOf.reserve(recordIds.size());
    QUuid current;
    Relation* relation = nullptr;
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error) {
            qCWarning(lcTagManager) << "reading the prompts' tags failed:" << st.errorMessage();
            return std::nullopt;
        }
        const QUuid prompt = st.uuid(0);
        if (!relation || prompt != current) {
            current = prompt;
            relation = &result.relations[prompt];
        }
        const QUuid id = st.uuid(1);
        if (ids.contains(id))
            ownerOf.insert(id, prompt);
        relation->append({id, st.text(2), st.text(3), st.integer(4)});
    }
    QSet<QUuid> seen;
    seen.reserve(result.relations.size());
    result.owners.reserve(result.relations.size());
    for (const QUuid& id : recordIds) {
        const auto owner = ownerOf.constFind(id);
        if (owner == ownerOf.cend() || seen.contains(*owner))
            continue;
        seen.insert(*owner);
        result.owners.append(*owner);
    }
    return result;
}

// The prompts' new relations (records kept, in order, names as they are to
// be) written as a rewrite of each relation would leave them: positions
// counted from 0, the tag lines joined from the names, the relation marked
// present. A statement for the moved positions and one for the prompts.
bool writeRelations(ModelContext& context, const QList<QUuid>& promptIds, const QHash<QUuid, Relation>& kept,
                    QList<TagOperations::PromptTags>* after)
{
    QJsonArray moved;
    QJsonArray lines;
    if (after)
        after->reserve(promptIds.size());
    for (const QUuid& promptId : promptIds) {
        const Relation relation = kept.value(promptId);
        QStringList names;
        names.reserve(relation.size());
        TagOperations::PromptTags written{promptId, {}};
        for (qsizetype i = 0; i < relation.size(); ++i) {
            const Linked& tag = relation[i];
            if (tag.position != i)
                moved.append(QJsonArray{Statement::uuidText(tag.id), qint64(i)});
            names.append(tag.canonical);
            if (after)
                written.tags.append({tag.canonical, tag.translations});
        }
        lines.append(QJsonArray{Statement::uuidText(promptId), names.join(u'\n')});
        if (after)
            after->append(std::move(written));
    }
    Database& db = context.database();
    if (!moved.isEmpty()) {
        Statement st = db.prepare("UPDATE tag_entity SET position = j.value ->> 1 FROM json_each(?) AS j "
                                  "WHERE tag_entity.id = j.value ->> 0");
        st.bind(1, pairArray(moved));
        if (!st.run()) {
            qCWarning(lcTagManager) << "writing tag positions failed:" << st.errorMessage();
            return false;
        }
    }
    if (lines.isEmpty())
        return true;
    // Through a keyed table of this connection's own, so the update can run
    // OR ROLLBACK: an UPDATE … FROM keeps a statement journal of every
    // prompt page it touches (tens of megabytes of fresh memory at 10,000
    // prompts), whatever its conflict clause.
    QString error;
    if (!db.exec("CREATE TEMP TABLE IF NOT EXISTS tag_lines (id TEXT PRIMARY KEY NOT NULL, lines TEXT NOT NULL); "
                 "DELETE FROM temp.tag_lines",
                 &error)) {
        qCWarning(lcTagManager) << "writing the prompts' tags failed:" << error;
        return false;
    }
    Statement fill = db.prepare("INSERT INTO temp.tag_lines (id, lines) SELECT value ->> 0, value ->> 1 "
                                "FROM json_each(?)");
    fill.bind(1, pairArray(lines));
    Statement st = db.prepare("UPDATE OR ROLLBACK prompt_item SET tags_storage = (SELECT t.lines FROM "
                              "temp.tag_lines AS t WHERE t.id = prompt_item.id), tags_relation_set = 1 "
                              "WHERE id IN (SELECT id FROM temp.tag_lines)");
    const bool ok = fill.run() && st.run();
    if (!ok)
        qCWarning(lcTagManager) << "writing the prompts' tags failed:" << fill.errorMessage() << st.errorMessage();
    db.exec("DELETE FROM temp.tag_lines");
    return ok;
}

// Deletes the records in one statement over the id index: as many single
// deletes cost about ten times as much on a large library.
bool deleteRecords(ModelContext& context, const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return true;
    Statement st =
        context.database().prepare("DELETE FROM tag_entity WHERE id IN (SELECT value FROM json_each(?))");
    st.bind(1, idArray(ids));
    if (st.run())
        return true;
    qCWarning(lcTagManager) << "deleting tag records failed:" << st.errorMessage();
    return false;
}

} // namespace

std::optional<QString> TagOperations::renamedName(const QString& display, const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty() || trimmed == display)
        return std::nullopt;
    return trimmed.toLower();
}

std::optional<QList<QUuid>> TagOperations::recordsNamed(ModelContext& context, const QString& name,
                                                        const QString& language)
{
    Database& db = context.database();
    // Answered from the name index alone.
    Statement pairs = db.prepare("SELECT DISTINCT canonical, translations_data FROM tag_entity");
    QList<std::pair<QString, QString>> matching;
    for (Statement::Step step = pairs.step(); step != Statement::Step::Done; step = pairs.step()) {
        if (step == Statement::Step::Error) {
            qCWarning(lcTagManager) << "reading the tag names failed:" << pairs.errorMessage();
            return std::nullopt;
        }
        const QString canonical = pairs.text(0);
        const QString translations = pairs.text(1);
        const QString shown = TagDisplayNames::localized(
            canonical, TagEntity::decode(translations).value_or(TagEntity::Translations{}), language);
        if (sameTagName(canonical, name) || sameTagName(shown, name))
            matching.append({canonical, translations});
    }
    QList<QUuid> ids;
    Statement records = db.prepare("SELECT id FROM tag_entity WHERE canonical = ? AND translations_data = ? "
                                   "ORDER BY rowid");
    for (const auto& [canonical, translations] : std::as_const(matching)) {
        records.reset();
        records.bind(1, canonical);
        records.bind(2, translations);
        for (Statement::Step step = records.step(); step != Statement::Step::Done; step = records.step()) {
            if (step == Statement::Step::Error) {
                qCWarning(lcTagManager) << "reading the tag records failed:" << records.errorMessage();
                return std::nullopt;
            }
            ids.append(records.uuid(0));
        }
    }
    return ids;
}

std::optional<QList<QUuid>> TagOperations::renameRecords(ModelContext& context, const QList<QUuid>& recordIds,
                                                         const QString& name, const QString& language,
                                                         QList<QUuid>* droppedIds, QList<PromptTags>* after)
{
    TagEntity::Translations translations;
    translations.insert(language, name);
    const QString translationsData = TagEntity::encode(translations);
    const QSet<QUuid> records(recordIds.cbegin(), recordIds.cend());
    std::optional<Owned> owned = ownersOf(context, recordIds, records);
    if (!owned)
        return std::nullopt;
    const QList<QUuid>& promptIds = owned->owners;

    QList<QUuid> dropped;
    for (const QUuid& promptId : promptIds) {
        Relation& relation = owned->relations[promptId];
        bool holdsName = false;
        for (const Linked& tag : std::as_const(relation)) {
            if (!records.contains(tag.id) && sameTagName(tag.canonical, name))
                holdsName = true;
        }
        Relation next;
        next.reserve(relation.size());
        for (Linked& tag : relation) {
            if (!records.contains(tag.id)) {
                next.append(std::move(tag));
                continue;
            }
            // The prompt already has this name: the relabelled record
            // would be the same tag twice.
            if (holdsName) {
                dropped.append(tag.id);
                continue;
            }
            holdsName = true;
            tag.canonical = name;
            tag.translations = translationsData;
            next.append(std::move(tag));
        }
        relation = std::move(next);
    }

    // Records without a prompt are relabelled too; ids no longer stored
    // match nothing.
    QList<QUuid> relabelled;
    relabelled.reserve(records.size());
    const QSet<QUuid> gone(dropped.cbegin(), dropped.cend());
    for (const QUuid& id : records) {
        if (!gone.contains(id))
            relabelled.append(id);
    }
    if (!relabelled.isEmpty()) {
        // OR ROLLBACK: a failure ends the whole transaction anyway, and
        // without it SQLite keeps a statement journal of every page the
        // statement touches (tens of megabytes of fresh memory at this size).
        Statement st = context.database().prepare("UPDATE OR ROLLBACK tag_entity SET canonical = ?, "
                                                  "translations_data = ? WHERE id IN (SELECT value FROM json_each(?))");
        st.bind(1, name);
        st.bind(2, translationsData);
        st.bind(3, idArray(relabelled));
        if (!st.run()) {
            qCWarning(lcTagManager) << "renaming tag records failed:" << st.errorMessage();
            return std::nullopt;
        }
    }
    if (!deleteRecords(context, dropped) || !writeRelations(context, promptIds, owned->relations, after))
        return std::nullopt;
    if (droppedIds)
        *droppedIds = std::move(dropped);
    return promptIds;
}

std::optional<QList<QUuid>> TagOperations::removeRecords(ModelContext& context, const QList<QUuid>& recordIds,
                                                         QList<PromptTags>* after)
{
    const QSet<QUuid> records(recordIds.cbegin(), recordIds.cend());
    std::optional<Owned> owned = ownersOf(context, recordIds, records);
    if (!owned)
        return std::nullopt;
    for (Relation& relation : owned->relations)
        relation.removeIf([&](const Linked& tag) { return records.contains(tag.id); });
    // Records without a prompt go too; ids no longer stored match nothing.
    if (!deleteRecords(context, records.values()) || !writeRelations(context, owned->owners, owned->relations, after))
        return std::nullopt;
    return owned->owners;
}

void TagOperations::moveColor(UserDefaults& defaults, const QString& oldDisplay, const QString& name)
{
    const QString oldKey = oldDisplay.toLower();
    const QString color = TagColorManager::storage(defaults).value(oldKey);
    if (color.isEmpty())
        return;
    TagColorManager::setColor(color, name, defaults);
    if (oldKey != name)
        TagColorManager::setColor(QString(), oldDisplay, defaults);
}

void TagOperations::dropColor(UserDefaults& defaults, const QString& display)
{
    TagColorManager::setColor(QString(), display, defaults);
}

bool TagOperations::recolor(ModelContext& context, UserDefaults& defaults, const TagEntry& entry, const QString& hex)
{
    const QString color = TagPalette::normalized(hex);
    const bool ok = context.transaction([&] {
        const std::optional<QHash<QUuid, TagEntity>> records = storedRecords(context, entry.recordIds);
        if (!records)
            return false;
        for (TagEntity tag : *records) {
            if (tag.colorHex == color)
                continue;
            tag.colorHex = color;
            if (!context.updateTag(tag))
                return false;
        }
        return true;
    });
    if (!ok) {
        qCWarning(lcTagManager) << "recolouring a tag failed:" << context.lastError();
        return false;
    }
    TagColorManager::setColor(color, entry.display, defaults);
    return true;
}

} // namespace kestrum
