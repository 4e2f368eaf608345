/*
 * Builds the library window's name lists and counts from the records it is given, keeping nothing
 * between calls. Records are filtered first, then names are grouped on their canonical text and
 * put in name order; tag statistics go by count instead. The sidebar lists also take in hand-added
 * names, which are read from and written to the user defaults as JSON. Toolbar lists work on row
 * positions passed by the caller, or walk the records themselves for a section or for screenshots.
 * Tags are counted per shared tag list before they are counted per name, which spares a large
 * library repeated work.
 */
#include "LibraryLists.h"

#include "LibraryText.h"
#include "core/library/SameText.h"
#include "core/settings/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace kestrum {

namespace {

// Compared with ==, so only this exact spelling is left out of the source lists.
const QString unknownSource = QStringLiteral("Unknown");

// Distinct by exact text, in first-seen order, then in name order.
QStringList sortedDistinct(const QStringList& names)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& name : names) {
        // Equality is judged on the canonical text, but the name goes out as it was first written.
        // Case is not folded here.
        const QString key = canonicalText(name);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(name);
    }
    LibraryText::sortNames(out);
    return out;
}

// Shared by categories() and sources(). Categories "Work", "work", "Work" on live records give
// Work 2 and work 1; a hand-added "WORK" is then left out, because hand-added names are matched in
// lower case.
QList<LibraryLists::Named> counted(const QList<LibraryRecord>& records, const QSet<QString>& manual,
                                   bool bySource)
{
    QList<LibraryLists::Named> list;
    // Canonical name to its position in the list. The positions hold because the list only grows
    // during this loop and is sorted after it.
    QHash<QString, qsizetype> at;
    for (const LibraryRecord& r : records) {
        if (!r.isLive())
            continue;
        const QString& name = bySource ? r.sourceApp : r.category;
        // Applies to sources only: a category named "Unknown" is counted like any other.
        if (bySource && name == unknownSource)
            continue;
        const QString key = canonicalText(name);
        auto it = at.find(key);
        if (it == at.end()) {
            at.insert(key, list.size());
            list.append({name, 1});
        } else {
            ++list[*it].count;
        }
    }
    QSet<QString> present;
    for (const LibraryLists::Named& n : list)
        present.insert(canonicalText(n.name).toLower());
    LibraryLists::appendManual(list, present, manual);
    // Stable, so names that compareNames finds equal keep the order they had: those from records
    // as first seen, then the hand-added ones.
    std::stable_sort(list.begin(), list.end(), [](const LibraryLists::Named& a, const LibraryLists::Named& b) {
        return LibraryText::compareNames(a.name, b.name) < 0;
    });
    return list;
}

} // namespace

QSet<QString> LibraryLists::decodeNames(const QString& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QSet<QString> names;
    for (const QJsonValue& v : doc.array()) {
        // One entry that is not a string voids the whole list: ["Mail", 3] reads as empty, not as
        // Mail alone.
        if (!v.isString())
            return {};
        names.insert(v.toString());
    }
    return names;
}

// A set has no defined order, so equal sets may give different JSON text. Compare the decoded
// sets, not the strings.
QString LibraryLists::encodeNames(const QSet<QString>& names)
{
    QJsonArray array;
    for (const QString& name : names)
        array.append(name);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QSet<QString> LibraryLists::manualCategories(const UserDefaults& defaults)
{
    // The default is an empty array, so a key that was never written gives no names.
    return decodeNames(defaults.string(QStringLiteral("manualCategoriesData"), QStringLiteral("[]")));
}

void LibraryLists::setManualCategories(UserDefaults& defaults, const QSet<QString>& names)
{
    defaults.setValue(QStringLiteral("manualCategoriesData"), encodeNames(names));
}

QSet<QString> LibraryLists::manualSources(const UserDefaults& defaults)
{
    return decodeNames(defaults.string(QStringLiteral("manualSourcesData"), QStringLiteral("[]")));
}

void LibraryLists::setManualSources(UserDefaults& defaults, const QSet<QString>& names)
{
    defaults.setValue(QStringLiteral("manualSourcesData"), encodeNames(names));
}

void LibraryLists::appendManual(QList<Named>& list, QSet<QString>& present, const QSet<QString>& manual)
{
    // The set's order is not defined; sorting the manual names first keeps
    // the result the same from one call to the next.
    QStringList manualNames(manual.cbegin(), manual.cend());
    std::sort(manualNames.begin(), manualNames.end());
    for (const QString& name : manualNames) {
        const QString lower = canonicalText(name).toLower();
        // Names added by this loop count as present too: of a hand-added "Mail" and "mail",
        // sorting puts "Mail" first and "mail" is skipped.
        if (present.contains(lower))
            continue;
        present.insert(lower);
        list.append({name, 0});
    }
}

QList<LibraryLists::Named> LibraryLists::categories(const QList<LibraryRecord>& records, const QSet<QString>& manual)
{
    return counted(records, manual, false);
}

QList<LibraryLists::Named> LibraryLists::sources(const QList<LibraryRecord>& records, const QSet<QString>& manual)
{
    return counted(records, manual, true);
}

QList<LibraryLists::Named> LibraryLists::filtered(const QList<Named>& list, bool searchActive,
                                                  const QString& searchText)
{
    if (!searchActive || searchText.isEmpty())
        return list;
    // Name and query both go through searchForm, so they are compared in the same form; the query
    // needs it only once. Entries that match keep their order and counts.
    const QString q = LibraryText::searchForm(searchText);
    QList<Named> out;
    for (const Named& n : list) {
        if (LibraryText::contains(LibraryText::searchForm(n.name), q))
            out.append(n);
    }
    return out;
}

QMap<PromptCaptureType, qint64> LibraryLists::captureTypeCounts(const QList<LibraryRecord>& records)
{
    QMap<PromptCaptureType, qint64> counts;
    for (const LibraryRecord& r : records) {
        // An entry is created at 0 on its first use, so a type without unarchived records is
        // absent from the map rather than present with 0.
        if (!r.isArchived)
            ++counts[r.captureType];
    }
    return counts;
}

QList<LibraryLists::Named> LibraryLists::popularTags(const QList<LibraryRecord>& records)
{
    return popularTags(tagStats(records));
}

QList<LibraryLists::Named> LibraryLists::popularTags(QList<Named> tagStats)
{
    // Cutting the tail keeps the most used tags only because tagStats() orders by count. A list in
    // another order would lose frequent tags here.
    if (tagStats.size() > 30)
        tagStats.resize(30);
    return tagStats;
}

QList<LibraryLists::Named> LibraryLists::tagStats(const QList<LibraryRecord>& records)
{
    // Rows read together share their tag lists when the tags are the same:
    // each such list is counted once, times the rows that hold it.
    QHash<std::pair<const QString*, qsizetype>, std::pair<const QStringList*, qint64>> lists;
    for (const LibraryRecord& r : records) {
        if (!r.isLive() || r.tags.isEmpty())
            continue;
        // Lists that share their data have the same pointer and size. Equal lists stored apart
        // just get an entry each, and their rows are added up by name below. The pointers stay
        // valid because the records are not changed during the call.
        auto& list = lists[{r.tags.constData(), r.tags.size()}];
        list.first = &r.tags;
        ++list.second;
    }
    // Counted by tagKey, so names that differ only in normal form are one
    // row, named in the composed form (NFC), trimmed and lower-cased.
    struct Counted {
        QString name;
        qint64 count = 0;
    };
    QHash<QString, Counted> counts;
    // Names repeat over many rows: each is trimmed, lower-cased and keyed once.
    struct Key {
        QString name;
        QString key;
    };
    QHash<QString, Key> keys;
    QStringList seen;
    // Three rows sharing the tags "swift" and "ui" are one entry with rows = 3: "swift" gains 3 in
    // one step, and "ui" is passed over as too short.
    for (const auto& [tags, rows] : std::as_const(lists)) {
        seen.clear();
        for (const QString& tag : *tags) {
            auto known = keys.constFind(tag);
            if (known == keys.cend()) {
                const QString name = canonicalText(tag.trimmed().toLower());
                known = keys.insert(tag, Key{name, tagKey(name)});
            }
            const Key& k = *known;
            // The length is taken after trimming, in UTF-16 units. The seen keys cover one tag
            // list only, so " Swift" and "swift" on the same prompt count once for it.
            if (k.name.size() < 3 || seen.contains(k.key))
                continue;
            seen.append(k.key);
            Counted& c = counts[k.key];
            c.name = k.name;
            c.count += rows;
        }
    }
    QList<Named> list;
    list.reserve(counts.size());
    for (const Counted& c : std::as_const(counts))
        list.append({c.name, c.count});
    // The hash hands out its entries in no fixed order. The last comparison, on the plain names,
    // keeps the result repeatable when both the count and compareNames tie.
    std::sort(list.begin(), list.end(), [](const Named& a, const Named& b) {
        if (a.count != b.count)
            return a.count > b.count;
        const int c = LibraryText::compareNames(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return list;
}

// The positions in base must belong to these very records; they are used as indexes without a
// range check.
QStringList LibraryLists::toolbarCategories(const QList<LibraryRecord>& records, const QList<qsizetype>& base)
{
    QStringList names;
    for (qsizetype i : base)
        names.append(records[i].category);
    return sortedDistinct(names);
}

QStringList LibraryLists::toolbarSources(const QList<LibraryRecord>& records, const QList<qsizetype>& base)
{
    QStringList names;
    for (qsizetype i : base) {
        if (records[i].sourceApp != unknownSource)
            names.append(records[i].sourceApp);
    }
    return sortedDistinct(names);
}

// Any selection other than a category gives an empty list. The live records are walked directly,
// so a search text does not narrow these names.
QStringList LibraryLists::categorySectionSources(const QList<LibraryRecord>& records, const LibrarySelection& selection)
{
    if (selection.kind() != LibrarySelection::Kind::category)
        return {};
    QStringList names;
    for (const LibraryRecord& r : records) {
        if (r.isLive() && sameText(QStringView(r.category), QStringView(selection.name()))
            && r.sourceApp != unknownSource)
            names.append(r.sourceApp);
    }
    return sortedDistinct(names);
}

QStringList LibraryLists::sourceSectionCategories(const QList<LibraryRecord>& records, const LibrarySelection& selection)
{
    if (selection.kind() != LibrarySelection::Kind::source)
        return {};
    QStringList names;
    for (const LibraryRecord& r : records) {
        // Records without a category are passed over, so the menu gets no blank entry.
        if (r.isLive() && sameText(QStringView(r.sourceApp), QStringView(selection.name())) && !r.category.isEmpty())
            names.append(r.category);
    }
    return sortedDistinct(names);
}

// Tests isArchived alone rather than isLive(), as captureTypeCounts() does, so the names come from
// the same records as the screenshot count.
QStringList LibraryLists::screenshotCategories(const QList<LibraryRecord>& records)
{
    QStringList names;
    for (const LibraryRecord& r : records) {
        if (!r.isArchived && r.captureType == PromptCaptureType::screenshot)
            names.append(r.category);
    }
    return sortedDistinct(names);
}

QStringList LibraryLists::screenshotSources(const QList<LibraryRecord>& records)
{
    QStringList names;
    for (const LibraryRecord& r : records) {
        if (!r.isArchived && r.captureType == PromptCaptureType::screenshot && r.sourceApp != unknownSource)
            names.append(r.sourceApp);
    }
    return sortedDistinct(names);
}

} // namespace kestrum
