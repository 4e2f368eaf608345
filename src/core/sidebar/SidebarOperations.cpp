#include "SidebarOperations.h"

#include "core/l10n/CategoryColorManager.h"
#include "core/librarywindow/LibraryLists.h"
#include "core/settings/UserDefaults.h"
#include "core/store/ModelContext.h"
#include "core/store/PromptActionService.h"
#include "core/tagmanager/TagEntry.h"
#include "core/tagmanager/TagOperations.h"
#include "core/tags/TagDisplayNames.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSidebar, "kestrum.sidebar")

namespace kestrum {
namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

using Field = QString PromptItem::*;

// Gives every prompt whose `field` is exactly `from` the value `to`, in one
// transaction.
bool renameField(ModelContext& context, Field field, const QString& from, const QString& to)
{
    return context.transaction([&] {
        const std::optional<QList<PromptItem>> prompts = context.fetchAllPrompts();
        if (!prompts)
            return false;
        for (PromptItem prompt : *prompts) {
            if (prompt.*field != from)
                continue;
            prompt.*field = to;
            if (!context.updatePrompt(prompt))
                return false;
        }
        return true;
    });
}

QList<QUuid> promptsWith(ModelContext& context, Field field, const QString& name)
{
    QList<QUuid> ids;
    const std::optional<QList<PromptItem>> prompts = context.fetchAllPrompts();
    if (!prompts)
        return ids;
    for (const PromptItem& p : *prompts) {
        if (p.*field == name)
            ids.append(p.id);
    }
    return ids;
}

// The tag's records as one group: stored name or shown name equal to `name`
// ignoring case. Nothing when the store cannot be read.
std::optional<TagEntry> tagGroup(ModelContext& context, const QString& language, const QString& name)
{
    const std::optional<QList<TagEntity>> tags = context.fetchAllTags();
    if (!tags)
        return std::nullopt;
    TagEntry entry;
    entry.display = name;
    for (const TagEntity& tag : *tags) {
        if (tag.canonical.compare(name, Qt::CaseInsensitive) == 0
            || TagDisplayNames::localized(tag, language).compare(name, Qt::CaseInsensitive) == 0)
            entry.recordIds.append(tag.id);
    }
    entry.count = int(entry.recordIds.size());
    return entry;
}

QString languageCode(const UserDefaults& defaults)
{
    return defaults.string(QStringLiteral("appLanguage"), QStringLiteral("en"));
}

} // namespace

QString SidebarOperations::trimSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool SidebarOperations::renameCategory(ModelContext& context, UserDefaults& defaults, const QString& from,
                                       const QString& to)
{
    const QString name = trimSpacesAndTabs(to);
    if (name.isEmpty() || name == from)
        return false;
    if (!renameField(context, &PromptItem::category, from, name)) {
        qCWarning(lcSidebar) << "renaming a category failed:" << context.lastError();
        return false;
    }
    QSet<QString> manual = LibraryLists::manualCategories(defaults);
    manual.remove(from);
    manual.insert(name);
    LibraryLists::setManualCategories(defaults, manual);
    const QString color = CategoryColorManager::storage(defaults).value(from.toLower());
    if (!color.isEmpty() && from.toLower() != name.toLower()) {
        CategoryColorManager::setColor(color, name.toLower(), defaults);
        CategoryColorManager::setColor(QString(), from.toLower(), defaults);
    }
    return true;
}

bool SidebarOperations::renameSource(ModelContext& context, UserDefaults& defaults, const QString& from,
                                     const QString& to)
{
    const QString name = trimSpacesAndTabs(to);
    if (name.isEmpty() || name == from)
        return false;
    if (!renameField(context, &PromptItem::sourceApp, from, name)) {
        qCWarning(lcSidebar) << "renaming a source failed:" << context.lastError();
        return false;
    }
    QSet<QString> manual = LibraryLists::manualSources(defaults);
    manual.remove(from);
    manual.insert(name);
    LibraryLists::setManualSources(defaults, manual);
    return true;
}

bool SidebarOperations::renameTag(ModelContext& context, UserDefaults& defaults, const QString& from,
                                  const QString& to)
{
    const QString name = to.trimmed();
    if (name.isEmpty() || name == from)
        return false;
    const std::optional<TagEntry> group = tagGroup(context, languageCode(defaults), from);
    if (!group) {
        qCWarning(lcSidebar) << "reading the tags failed:" << context.lastError();
        return false;
    }
    return TagOperations::rename(context, defaults, *group, name);
}

QList<QUuid> SidebarOperations::categoryPrompts(ModelContext& context, const QString& name)
{
    return promptsWith(context, &PromptItem::category, name);
}

QList<QUuid> SidebarOperations::sourcePrompts(ModelContext& context, const QString& name)
{
    return promptsWith(context, &PromptItem::sourceApp, name);
}

bool SidebarOperations::deleteCategory(ModelContext& context, FileStorageManager& files, UserDefaults& defaults,
                                       const QString& name)
{
    if (!context.fetchAllPrompts())
        return false;
    const QList<QUuid> ids = categoryPrompts(context, name);
    QString error;
    if (!ids.isEmpty() && !PromptActionService::deletePrompts(context, files, ids, &error)) {
        qCWarning(lcSidebar) << "deleting a category failed:" << error;
        return false;
    }
    QSet<QString> manual = LibraryLists::manualCategories(defaults);
    if (manual.remove(name))
        LibraryLists::setManualCategories(defaults, manual);
    CategoryColorManager::setColor(QString(), name.toLower(), defaults);
    return true;
}

bool SidebarOperations::deleteSource(ModelContext& context, FileStorageManager& files, UserDefaults& defaults,
                                     const QString& name)
{
    if (!context.fetchAllPrompts())
        return false;
    const QList<QUuid> ids = sourcePrompts(context, name);
    QString error;
    if (!ids.isEmpty() && !PromptActionService::deletePrompts(context, files, ids, &error)) {
        qCWarning(lcSidebar) << "deleting a source failed:" << error;
        return false;
    }
    QSet<QString> manual = LibraryLists::manualSources(defaults);
    if (manual.remove(name))
        LibraryLists::setManualSources(defaults, manual);
    return true;
}

bool SidebarOperations::deleteTag(ModelContext& context, UserDefaults& defaults, const QString& name)
{
    const std::optional<TagEntry> group = tagGroup(context, languageCode(defaults), name);
    if (!group) {
        qCWarning(lcSidebar) << "reading the tags failed:" << context.lastError();
        return false;
    }
    return TagOperations::remove(context, defaults, *group);
}

} // namespace kestrum
