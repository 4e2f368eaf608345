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

// The records as stored now, by id; ids no longer stored are left out.
std::optional<QHash<QUuid, TagEntity>> storedRecords(ModelContext& context, const QList<QUuid>& ids)
{
    QHash<QUuid, TagEntity> stored;
    Statement st = context.database().prepare(StoreRows::selectTagByIdSql());
    for (const QUuid& id : ids) {
        st.reset();
        st.bindUuid(1, id);
        switch (st.step()) {
        case Statement::Step::Row: stored.insert(id, StoreRows::readTag(st)); break;
        case Statement::Step::Done: break;
        case Statement::Step::Error:
            qCWarning(lcTagManager) << "reading a tag record failed:" << st.errorMessage();
            return std::nullopt;
        }
    }
    return stored;
}

QString joinedNames(const QList<TagEntity>& tags)
{
    QStringList names;
    names.reserve(tags.size());
    for (const TagEntity& tag : tags)
        names.append(tag.canonical);
    return names.join(u'\n');
}

// Owners in first-seen order, so the writes happen in a stable order.
QList<QUuid> owners(const QHash<QUuid, TagEntity>& records, const QList<QUuid>& ids)
{
    QList<QUuid> result;
    QSet<QUuid> seen;
    for (const QUuid& id : ids) {
        const auto it = records.constFind(id);
        if (it == records.constEnd() || !it->promptId || seen.contains(*it->promptId))
            continue;
        seen.insert(*it->promptId);
        result.append(*it->promptId);
    }
    return result;
}

// The relation and the tag lines together; nothing else of the prompt.
bool rewritePrompt(ModelContext& context, const QUuid& promptId, const QList<TagEntity>& relation)
{
    if (!context.replaceTags(promptId, relation))
        return false;
    Statement st = context.database().prepare("UPDATE prompt_item SET tags_storage = ? WHERE id = ?");
    st.bind(1, joinedNames(relation));
    st.bindUuid(2, promptId);
    if (st.run())
        return true;
    qCWarning(lcTagManager) << "writing a prompt's tags failed:" << st.errorMessage();
    return false;
}

// Deletes the records in one statement over the id index: as many single
// deletes cost about ten times as much on a large library.
bool deleteRecords(ModelContext& context, const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return true;
    QJsonArray texts;
    for (const QUuid& id : ids)
        texts.append(Statement::uuidText(id));
    Statement st =
        context.database().prepare("DELETE FROM tag_entity WHERE id IN (SELECT value FROM json_each(?))");
    st.bind(1, QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)));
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
                                                         QList<QUuid>* droppedIds)
{
    TagEntity::Translations translations;
    translations.insert(language, name);
    const std::optional<QHash<QUuid, TagEntity>> records = storedRecords(context, recordIds);
    if (!records)
        return std::nullopt;
    const auto relabel = [&](TagEntity tag) {
        tag.canonical = name;
        tag.setTranslations(translations);
        return tag;
    };

    const QList<QUuid> promptIds = owners(*records, recordIds);
    QSet<QUuid> linked;
    QList<QUuid> dropped;
    for (const QUuid& promptId : promptIds) {
        const std::optional<PromptItem> prompt = context.fetchPrompt(promptId);
        if (!prompt)
            return std::nullopt;
        QList<TagEntity> relation;
        bool holdsName = false;
        for (const TagEntity& tag : prompt->tagsRelation) {
            if (!records->contains(tag.id) && sameTagName(tag.canonical, name))
                holdsName = true;
        }
        for (const TagEntity& tag : prompt->tagsRelation) {
            if (!records->contains(tag.id)) {
                relation.append(tag);
                continue;
            }
            linked.insert(tag.id);
            // The prompt already has this name: the relabelled record
            // would be the same tag twice.
            if (holdsName) {
                dropped.append(tag.id);
                continue;
            }
            holdsName = true;
            relation.append(relabel(tag));
        }
        if (!rewritePrompt(context, promptId, relation))
            return std::nullopt;
    }
    for (const TagEntity& tag : *records) {
        if (!linked.contains(tag.id) && !context.updateTag(relabel(tag)))
            return std::nullopt;
    }
    if (!deleteRecords(context, dropped))
        return std::nullopt;
    if (droppedIds)
        *droppedIds = std::move(dropped);
    return promptIds;
}

std::optional<QList<QUuid>> TagOperations::removeRecords(ModelContext& context, const QList<QUuid>& recordIds)
{
    const std::optional<QHash<QUuid, TagEntity>> records = storedRecords(context, recordIds);
    if (!records)
        return std::nullopt;
    const QList<QUuid> promptIds = owners(*records, recordIds);
    for (const QUuid& promptId : promptIds) {
        const std::optional<PromptItem> prompt = context.fetchPrompt(promptId);
        if (!prompt)
            return std::nullopt;
        QList<TagEntity> kept;
        for (const TagEntity& tag : prompt->tagsRelation) {
            if (!records->contains(tag.id))
                kept.append(tag);
        }
        if (kept.size() != prompt->tagsRelation.size() && !rewritePrompt(context, promptId, kept))
            return std::nullopt;
    }
    if (!deleteRecords(context, records->keys()))
        return std::nullopt;
    return promptIds;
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
