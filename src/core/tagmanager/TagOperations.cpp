#include "TagOperations.h"

#include "core/l10n/TagColorManager.h"
#include "core/l10n/TagPalette.h"
#include "core/store/ModelContext.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcTagManager, "kestrum.tagmanager")

namespace kestrum {
namespace {

// The group's records as stored now, by id.
std::optional<QHash<QUuid, TagEntity>> storedRecords(ModelContext& context, const TagEntry& entry)
{
    const QSet<QUuid> ids(entry.recordIds.cbegin(), entry.recordIds.cend());
    const std::optional<QList<TagEntity>> all = context.fetchAllTags();
    if (!all)
        return std::nullopt;
    QHash<QUuid, TagEntity> stored;
    for (const TagEntity& tag : *all) {
        if (ids.contains(tag.id))
            stored.insert(tag.id, tag);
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
QList<QUuid> owners(const QHash<QUuid, TagEntity>& records, const TagEntry& entry)
{
    QList<QUuid> result;
    QSet<QUuid> seen;
    for (const QUuid& id : entry.recordIds) {
        const auto it = records.constFind(id);
        if (it == records.constEnd() || !it->promptId || seen.contains(*it->promptId))
            continue;
        seen.insert(*it->promptId);
        result.append(*it->promptId);
    }
    return result;
}

bool rewritePrompt(ModelContext& context, PromptItem prompt, const QList<TagEntity>& relation)
{
    prompt.tagsStorage = joinedNames(relation);
    return context.replaceTags(prompt.id, relation) && context.updatePrompt(prompt);
}

} // namespace

bool TagOperations::rename(ModelContext& context, UserDefaults& defaults, const TagEntry& entry, const QString& newName)
{
    const QString trimmed = newName.trimmed();
    if (trimmed.isEmpty() || trimmed == entry.display)
        return false;
    const QString name = trimmed.toLower();
    const QString language = defaults.string(QStringLiteral("appLanguage"), QStringLiteral("en"));
    TagEntity::Translations translations;
    translations.insert(language, name);

    const bool ok = context.transaction([&] {
        const std::optional<QHash<QUuid, TagEntity>> records = storedRecords(context, entry);
        if (!records)
            return false;
        const auto relabel = [&](TagEntity tag) {
            tag.canonical = name;
            tag.setTranslations(translations);
            return tag;
        };

        QSet<QUuid> linked;
        QList<QUuid> dropped;
        for (const QUuid& promptId : owners(*records, entry)) {
            const std::optional<PromptItem> prompt = context.fetchPrompt(promptId);
            if (!prompt)
                return false;
            QList<TagEntity> relation;
            bool holdsName = false;
            for (const TagEntity& tag : prompt->tagsRelation) {
                if (!records->contains(tag.id) && tag.canonical == name)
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
            if (!rewritePrompt(context, *prompt, relation))
                return false;
        }
        for (const TagEntity& tag : *records) {
            if (!linked.contains(tag.id) && !context.updateTag(relabel(tag)))
                return false;
        }
        return dropped.isEmpty() || context.deleteTags(dropped);
    });
    if (!ok) {
        qCWarning(lcTagManager) << "renaming a tag failed:" << context.lastError();
        return false;
    }

    const QString oldKey = entry.display.toLower();
    const QString color = TagColorManager::storage(defaults).value(oldKey);
    if (!color.isEmpty()) {
        TagColorManager::setColor(color, name, defaults);
        if (oldKey != name)
            TagColorManager::setColor(QString(), entry.display, defaults);
    }
    return true;
}

bool TagOperations::remove(ModelContext& context, UserDefaults& defaults, const TagEntry& entry)
{
    const bool ok = context.transaction([&] {
        const std::optional<QHash<QUuid, TagEntity>> records = storedRecords(context, entry);
        if (!records)
            return false;
        for (const QUuid& promptId : owners(*records, entry)) {
            const std::optional<PromptItem> prompt = context.fetchPrompt(promptId);
            if (!prompt)
                return false;
            QList<TagEntity> kept;
            for (const TagEntity& tag : prompt->tagsRelation) {
                if (!records->contains(tag.id))
                    kept.append(tag);
            }
            if (kept.size() != prompt->tagsRelation.size() && !rewritePrompt(context, *prompt, kept))
                return false;
        }
        const QList<QUuid> ids = records->keys();
        return ids.isEmpty() || context.deleteTags(ids);
    });
    if (!ok) {
        qCWarning(lcTagManager) << "deleting a tag failed:" << context.lastError();
        return false;
    }
    TagColorManager::setColor(QString(), entry.display, defaults);
    return true;
}

bool TagOperations::recolor(ModelContext& context, UserDefaults& defaults, const TagEntry& entry, const QString& hex)
{
    const QString color = TagPalette::normalized(hex);
    const bool ok = context.transaction([&] {
        const std::optional<QHash<QUuid, TagEntity>> records = storedRecords(context, entry);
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
