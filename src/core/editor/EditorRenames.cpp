#include "EditorRenames.h"

#include "core/l10n/CategoryColorManager.h"
#include "core/librarywindow/LibraryRecord.h"
#include "core/settings/UserDefaults.h"
#include "core/store/ModelContext.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace kestrum {

const QString EditorRenames::manualCategoriesKey = QStringLiteral("manualCategoriesData");
const QString EditorRenames::manualSourcesKey = QStringLiteral("manualSourcesData");

namespace {

const QString unknownSource = QStringLiteral("Unknown");

void sortNames(QStringList& names, const QString& locale)
{
    QCollator collator{QLocale(locale)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

void writeManualList(UserDefaults& defaults, const QString& key, const QStringList& names)
{
    QJsonArray array;
    for (const QString& name : names)
        array.append(name);
    defaults.setValue(key, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

// Replaces `from` by `to` in a hand-added list, written only when it held `from`.
void renameInManualList(UserDefaults& defaults, const QString& key, const QString& from, const QString& to)
{
    QStringList names = EditorRenames::manualList(defaults, key);
    if (!names.contains(from))
        return;
    names.removeAll(from);
    if (!names.contains(to))
        names.append(to);
    writeManualList(defaults, key, names);
}

} // namespace

QString EditorRenames::trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QStringList EditorRenames::manualList(const UserDefaults& defaults, const QString& key)
{
    const QJsonDocument doc = QJsonDocument::fromJson(defaults.string(key, QStringLiteral("[]")).toUtf8());
    QStringList names;
    if (!doc.isArray())
        return names;
    for (const QJsonValue& v : doc.array())
        if (v.isString() && !names.contains(v.toString()))
            names.append(v.toString());
    return names;
}

namespace {

// Distinct names ignoring case, in first-seen order before sorting.
template<typename Row> QStringList existingCategoriesOf(const QList<Row>& rows, const QString& locale)
{
    QStringList names;
    QSet<QString> seen;
    for (const Row& p : rows) {
        if (p.category.isEmpty() || seen.contains(p.category.toLower()))
            continue;
        seen.insert(p.category.toLower());
        names.append(p.category);
    }
    sortNames(names, locale);
    return names;
}

template<typename Row>
QStringList existingSourcesOf(const QList<Row>& rows, const QStringList& manualSources, const QString& locale)
{
    QStringList names;
    QSet<QString> seen;
    for (const Row& p : rows) {
        if (p.sourceApp.isEmpty() || p.sourceApp == unknownSource || seen.contains(p.sourceApp.toLower()))
            continue;
        seen.insert(p.sourceApp.toLower());
        names.append(p.sourceApp);
    }
    sortNames(names, locale);
    QStringList manual;
    for (const QString& name : manualSources)
        if (!seen.contains(name.toLower()))
            manual.append(name);
    sortNames(manual, locale);
    return names + manual;
}

} // namespace

QStringList EditorRenames::existingCategories(const QList<PromptItem>& prompts, const QString& locale)
{
    return existingCategoriesOf(prompts, locale);
}

QStringList EditorRenames::existingCategories(const QList<LibraryRecord>& rows, const QString& locale)
{
    return existingCategoriesOf(rows, locale);
}

QStringList EditorRenames::existingSources(const QList<PromptItem>& prompts, const QStringList& manualSources,
                                           const QString& locale)
{
    return existingSourcesOf(prompts, manualSources, locale);
}

QStringList EditorRenames::existingSources(const QList<LibraryRecord>& rows, const QStringList& manualSources,
                                           const QString& locale)
{
    return existingSourcesOf(rows, manualSources, locale);
}

QString EditorRenames::renameCategory(ModelContext& context, UserDefaults& defaults, const QString& from,
                                      const QString& to)
{
    const QString name = trimBlanks(to);
    if (name.isEmpty() || name == from)
        return {};
    // Without a current category there is nothing to rename in the library:
    // the new name is only this prompt's choice.
    if (from.isEmpty())
        return name;

    const bool renamed = context.transaction([&] {
        const std::optional<QList<PromptItem>> prompts = context.fetchAllPrompts();
        if (!prompts)
            return true;
        for (PromptItem p : *prompts) {
            if (p.category != from)
                continue;
            p.category = name;
            if (!context.updatePrompt(p))
                return false;
        }
        return true;
    });
    Q_UNUSED(renamed); // a failed save leaves the library as it was; the choice still moves

    const QString hex = CategoryColorManager::storage(defaults).value(from.toLower());
    if (!hex.isEmpty() && from.toLower() != name.toLower()) {
        CategoryColorManager::setColor(hex, name, defaults);
        CategoryColorManager::setColor(QString(), from, defaults);
    }
    renameInManualList(defaults, manualCategoriesKey, from, name);
    return name;
}

bool EditorRenames::renameSource(ModelContext& context, UserDefaults& defaults, const QUuid& promptId,
                                 const QString& from, const QString& to)
{
    const QString name = trimBlanks(to);
    if (name.isEmpty() || name == from)
        return false;
    if (from.isEmpty() || from == unknownSource)
        return chooseSource(context, promptId, name);

    const bool renamed = context.transaction([&] {
        const std::optional<QList<PromptItem>> prompts = context.fetchAllPrompts();
        if (!prompts)
            return true;
        for (PromptItem p : *prompts) {
            if (p.sourceApp != from)
                continue;
            p.sourceApp = name;
            if (!context.updatePrompt(p))
                return false;
        }
        return true;
    });
    renameInManualList(defaults, manualSourcesKey, from, name);
    return renamed;
}

bool EditorRenames::chooseSource(ModelContext& context, const QUuid& promptId, const QString& source)
{
    std::optional<PromptItem> prompt = context.fetchPrompt(promptId);
    if (!prompt)
        return false;
    prompt->sourceApp = source;
    return context.updatePrompt(*prompt);
}

} // namespace kestrum
