#include "TagListSource.h"

#include "PromptFacetReader.h"
#include "core/store/Database.h"
#include "core/store/ModelContext.h"
#include "core/store/StoreRows.h"
#include "core/tags/TagDisplayNames.h"
#include "core/text/TextFolding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace kestrum {
namespace {

// Plain code-point order (upper-case letters before lower-case).
bool codePointLess(const QString& a, const QString& b)
{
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
    , m_nameOrder(languageCode, true)
    , m_displayOrder(languageCode, false)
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
        if (!value.isString())
            return {};
        if (!names.contains(value.toString()))
            names.append(value.toString());
    }
    return names;
}

bool TagListSource::refreshPrompts(std::optional<qint64> serial)
{
    if (serial && m_promptsSerial == serial)
        return true;
    std::optional<QList<PromptFacet>> prompts = PromptFacetReader::readAll(m_context.database());
    if (!prompts) {
        m_promptsSerial.reset();
        return false;
    }
    m_prompts = std::move(*prompts);
    m_promptsSerial = serial;
    return true;
}

bool TagListSource::refreshTags(std::optional<qint64> serial)
{
    if (serial && m_tagsSerial == serial)
        return true;
    std::optional<std::vector<Row>> read = readRows(m_context.database());
    if (!read) {
        m_tagsSerial.reset();
        return false;
    }
    std::vector<Row>& rows = *read;

    // Records of one name share their translations: each distinct pair of
    // name and translations is localized, folded and keyed once.
    m_names.clear();
    m_rows.clear();
    QHash<std::pair<QString, QString>, int> nameIndex;
    QHash<QString, int> groupIndex;
    QHash<QString, QString> foldCache;
    const auto fold = [&foldCache](const QString& text) {
        auto it = foldCache.constFind(text);
        if (it != foldCache.constEnd())
            return it.value();
        const QString folded = TextFolding::fold(text);
        foldCache.insert(text, folded);
        return folded;
    };

    struct Keyed {
        QByteArray sortKey;
        qsizetype index;
    };
    std::vector<Keyed> order;
    order.reserve(rows.size());
    QHash<QString, QByteArray> sortKeys;

    for (size_t i = 0; i < rows.size(); ++i) {
        const TagEntity& tag = rows[i].tag;
        const std::pair<QString, QString> pair(tag.canonical, tag.translationsData());
        int name = nameIndex.value(pair, -1);
        if (name < 0) {
            Name n;
            n.display = TagDisplayNames::localized(tag, m_language);
            const QString key = n.display.toLower();
            n.group = groupIndex.value(key, -1);
            if (n.group < 0) {
                n.group = int(groupIndex.size());
                groupIndex.insert(key, n.group);
            }
            n.folded.append(fold(tag.canonical));
            const TagEntity::Translations translations = tag.translations();
            for (const QString& value : translations) {
                if (value.isEmpty())
                    continue;
                const QString f = fold(value);
                if (!n.folded.contains(f))
                    n.folded.append(f);
            }
            name = int(m_names.size());
            m_names.push_back(std::move(n));
            nameIndex.insert(pair, name);
        }
        rows[i].name = name;
        auto key = sortKeys.constFind(tag.canonical);
        if (key == sortKeys.constEnd())
            key = sortKeys.insert(tag.canonical, m_nameOrder.sortKey(tag.canonical));
        order.push_back({key.value(), qsizetype(i)});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Keyed& a, const Keyed& b) { return a.sortKey < b.sortKey; });
    m_rows.reserve(rows.size());
    for (const Keyed& k : order)
        m_rows.push_back(std::move(rows[size_t(k.index)]));
    m_groupCount = int(groupIndex.size());
    m_tagsSerial = serial;
    return true;
}

std::optional<std::vector<TagListSource::Row>> TagListSource::readRows(Database& db)
{
    std::vector<Row> rows;
    {
        // Only a hint: growing a vector this long costs more than counting.
        Statement count = db.prepare("SELECT count(*) FROM tag_entity");
        if (count.step() == Statement::Step::Row)
            rows.reserve(size_t(count.integer(0)));
    }
    // Few names and translations repeat over many records: share one copy of
    // each, so the read allocates little more than the rows themselves (a
    // heap that has to grow for every record is slow, off the main thread most).
    QHash<QString, QString> shared;
    const auto intern = [&shared](const QString& text) {
        auto it = shared.constFind(text);
        if (it == shared.constEnd())
            it = shared.insert(text, text);
        return it.value();
    };
    Statement st = db.prepare(StoreRows::selectAllTagsSql());
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error)
            return std::nullopt;
        TagEntity tag = StoreRows::readTag(st);
        tag.canonical = intern(tag.canonical);
        tag.setTranslationsData(intern(tag.translationsData()));
        rows.push_back(Row{std::move(tag), 0});
    }
    return rows;
}

void TagListSource::adoptPrompts(qint64 serial, QList<PromptFacet>&& prompts)
{
    m_prompts = std::move(prompts);
    m_promptsSerial = serial;
}

std::optional<TagListSource::Read> TagListSource::takeRead()
{
    const bool same = m_tagsSerial && m_promptsSerial && *m_tagsSerial == *m_promptsSerial;
    std::optional<Read> read;
    if (same)
        read = Read{*m_tagsSerial, std::move(m_rows), std::move(m_names), m_groupCount, std::move(m_prompts)};
    m_tagsSerial.reset();
    m_promptsSerial.reset();
    m_rows.clear();
    m_names.clear();
    m_groupCount = 0;
    m_prompts.clear();
    return read;
}

void TagListSource::adopt(Read&& read)
{
    m_rows = std::move(read.rows);
    m_names = std::move(read.names);
    m_groupCount = read.groupCount;
    m_prompts = std::move(read.prompts);
    m_tagsSerial = read.serial;
    m_promptsSerial = read.serial;
}

std::optional<TagFilterOptions> TagListSource::filterOptions(const QString& manualSourcesData)
{
    if (!refreshPrompts(m_context.writeSerial()))
        return std::nullopt;
    QSet<QString> sources;
    QSet<QString> categories;
    for (const PromptFacet& p : std::as_const(m_prompts)) {
        if (p.isArchived || p.sourceApp == QLatin1String("Unknown"))
            continue;
        if (p.captureTypeRaw == QLatin1String("screenshot"))
            continue;
        if (!p.sourceApp.isEmpty())
            sources.insert(p.sourceApp);
        if (!p.category.isEmpty())
            categories.insert(p.category);
    }
    for (const QString& manual : manualSources(manualSourcesData)) {
        const bool known = std::any_of(sources.cbegin(), sources.cend(), [&](const QString& s) {
            return s.compare(manual, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            sources.insert(manual);
    }
    TagFilterOptions options{QStringList(sources.cbegin(), sources.cend()),
                             QStringList(categories.cbegin(), categories.cend())};
    sortByCodePoint(options.sources);
    sortByCodePoint(options.categories);
    return options;
}

std::optional<QList<TagEntry>> TagListSource::entries(const TagListQuery& query)
{
    const std::optional<qint64> serial = m_context.writeSerial();
    QSet<QUuid> allowed;
    if (query.hasPromptFilter()) {
        if (!refreshPrompts(serial))
            return std::nullopt;
        for (const PromptFacet& p : std::as_const(m_prompts)) {
            if (query.filterSource && p.sourceApp != *query.filterSource)
                continue;
            if (query.filterCategory && p.category != *query.filterCategory)
                continue;
            if (query.filterPromptTypeRaw && p.captureTypeRaw != *query.filterPromptTypeRaw)
                continue;
            allowed.insert(p.id);
        }
    }
    if (!refreshTags(serial))
        return std::nullopt;

    const QString search = TextFolding::fold(query.searchText.trimmed());
    std::vector<char> nameMatches;
    if (!search.isEmpty()) {
        nameMatches.resize(m_names.size(), 0);
        for (size_t i = 0; i < m_names.size(); ++i) {
            const QStringList& folded = m_names[i].folded;
            nameMatches[i] = std::any_of(folded.cbegin(), folded.cend(),
                                         [&](const QString& f) { return f.contains(search); });
        }
    }

    const auto kept = [&](const Row& row) {
        if (!nameMatches.empty() && !nameMatches[size_t(row.name)])
            return false;
        return !query.hasPromptFilter() || (row.tag.promptId && allowed.contains(*row.tag.promptId));
    };
    // Sized first: lists grown record by record leave most of their copies behind.
    std::vector<int> groupSizes(size_t(m_groupCount), 0);
    for (const Row& row : m_rows) {
        if (kept(row))
            ++groupSizes[size_t(m_names[size_t(row.name)].group)];
    }
    QList<TagEntry> entries;
    std::vector<int> entryOfGroup(size_t(m_groupCount), -1);
    for (const Row& row : m_rows) {
        if (!kept(row))
            continue;
        const Name& name = m_names[size_t(row.name)];
        int& at = entryOfGroup[size_t(name.group)];
        if (at < 0) {
            at = int(entries.size());
            TagEntry entry;
            entry.display = name.display;
            entry.colorHex = row.tag.colorHex;
            entry.latest = row.tag.createdAt;
            entry.entities.reserve(groupSizes[size_t(name.group)]);
            entries.append(std::move(entry));
        }
        TagEntry& entry = entries[at];
        entry.entities.append(row.tag);
        ++entry.count;
        if (row.tag.createdAt > entry.latest)
            entry.latest = row.tag.createdAt;
    }
    sortEntries(entries, query.sortOption);
    return entries;
}

void TagListSource::sortEntries(QList<TagEntry>& entries, TagSortOption option) const
{
    switch (option) {
    case TagSortOption::mostPopular:
    case TagSortOption::leastPopular: {
        const bool most = option == TagSortOption::mostPopular;
        std::stable_sort(entries.begin(), entries.end(), [&](const TagEntry& a, const TagEntry& b) {
            if (a.count != b.count)
                return most ? a.count > b.count : a.count < b.count;
            return m_displayOrder.compare(a.display, b.display) < 0;
        });
        break;
    }
    case TagSortOption::newest:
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
