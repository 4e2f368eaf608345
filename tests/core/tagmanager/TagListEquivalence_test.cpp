#include "TagLibraryFixture.h"
#include "core/tagmanager/TagListLoader.h"
#include "core/tagmanager/TagListSource.h"
#include "core/tags/TagDisplayNames.h"
#include "core/text/TextFolding.h"

#include <QHash>
#include <QRandomGenerator>
#include <algorithm>

using namespace kestrum;
using kestrum::test::PromptSpec;
using kestrum::test::TagLibraryFixture;

namespace {

// The tag list computed the plain way, from whole records and prompts: every
// record copied, compared and grouped one by one. The source must give the
// same list however it reads and keeps the records.
QList<TagEntry> plainEntries(const QList<TagEntity>& stored, const QList<PromptItem>& prompts,
                             const QString& language, const TagListQuery& query)
{
    QList<TagEntity> records = stored;
    const TagNameCollator nameOrder(language, true);
    std::stable_sort(records.begin(), records.end(), [&](const TagEntity& a, const TagEntity& b) {
        return nameOrder.compare(a.canonical, b.canonical) < 0;
    });
    QHash<QUuid, PromptItem> byId;
    for (const PromptItem& p : prompts)
        byId.insert(p.id, p);
    const QString search = TextFolding::fold(query.searchText.trimmed());

    QList<TagEntry> entries;
    QHash<QString, qsizetype> entryOf;
    for (const TagEntity& tag : records) {
        if (!search.isEmpty()) {
            bool found = TextFolding::fold(tag.canonical).contains(search);
            for (const QString& value : tag.translations())
                found = found || (!value.isEmpty() && TextFolding::fold(value).contains(search));
            if (!found)
                continue;
        }
        if (query.hasPromptFilter()) {
            if (!tag.promptId || !byId.contains(*tag.promptId))
                continue;
            const PromptItem& p = byId[*tag.promptId];
            if ((query.filterSource && p.sourceApp != *query.filterSource)
                || (query.filterCategory && p.category != *query.filterCategory)
                || (query.filterPromptTypeRaw && p.captureTypeRaw != *query.filterPromptTypeRaw))
                continue;
        }
        const QString display = TagDisplayNames::localized(tag, language);
        const QString key = display.toLower();
        if (!entryOf.contains(key)) {
            entryOf.insert(key, entries.size());
            entries.append(TagEntry{display, 0, tag.colorHex, {}, tag.createdAt});
        }
        TagEntry& entry = entries[entryOf[key]];
        entry.recordIds.append(tag.id);
        ++entry.count;
        entry.latest = std::max(entry.latest, tag.createdAt);
    }

    const TagNameCollator displayOrder(language, false);
    const bool most = query.sortOption == TagSortOption::mostPopular;
    switch (query.sortOption) {
    case TagSortOption::mostPopular:
    case TagSortOption::leastPopular:
        std::stable_sort(entries.begin(), entries.end(), [&](const TagEntry& a, const TagEntry& b) {
            if (a.count != b.count)
                return most ? a.count > b.count : a.count < b.count;
            return displayOrder.compare(a.display, b.display) < 0;
        });
        break;
    case TagSortOption::newest:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TagEntry& a, const TagEntry& b) { return a.latest > b.latest; });
        break;
    case TagSortOption::oldest:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TagEntry& a, const TagEntry& b) { return a.latest < b.latest; });
        break;
    }
    return entries;
}

TagFilterOptions plainOptions(const QList<PromptItem>& prompts, const QString& manualSourcesData)
{
    QStringList sources;
    QStringList categories;
    for (const PromptItem& p : prompts) {
        if (p.isArchived || p.sourceApp == "Unknown" || p.captureTypeRaw == "screenshot")
            continue;
        if (!p.sourceApp.isEmpty() && !sources.contains(p.sourceApp))
            sources.append(p.sourceApp);
        if (!p.category.isEmpty() && !categories.contains(p.category))
            categories.append(p.category);
    }
    for (const QString& manual : TagListSource::manualSources(manualSourcesData)) {
        if (!sources.contains(manual, Qt::CaseInsensitive))
            sources.append(manual);
    }
    const auto byCodePoint = [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); };
    std::sort(sources.begin(), sources.end(), byCodePoint);
    std::sort(categories.begin(), categories.end(), byCodePoint);
    return {sources, categories};
}

// Everything of an entry the window shows or acts on.
QStringList described(const QList<TagEntry>& entries)
{
    QStringList out;
    for (const TagEntry& e : entries) {
        QStringList ids;
        for (const QUuid& id : e.recordIds)
            ids.append(id.toString());
        out.append(QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(e.display)
                       .arg(e.count)
                       .arg(e.colorHex, e.latest.toString(Qt::ISODateWithMs), ids.join(u',')));
    }
    return out;
}

class TagListEquivalenceTest : public TagLibraryFixture {
protected:
    // A seeded library with what makes grouping and ordering hard: names that
    // differ in case or by diacritics, numbers inside names, translations
    // shared by different names (one group) and missing ones, repeated names
    // with other translations, equal dates, colours, orphans, archived and
    // screenshot prompts.
    void addMixedLibrary()
    {
        const QStringList names{"tag2", "tag10", "Tag1", "café", "cafe", "Ünder", "under", "ёлка",
                                "елка", "100%", "snake_case", "it's", "plain", "Zeta", "zeta", "ＡＢＣ"};
        const QStringList sources{"Mail", "mail", "Firefox", "Unknown", ""};
        const QStringList categories{"code", "design", "", "Code"};
        const QStringList types{"text", "textWithScreenshot", "screenshot", "bogus"};
        const QStringList colors{"", "", "FF0000", "00ff00"};
        QRandomGenerator rng(7);
        for (int i = 0; i < 80; ++i) {
            QList<TagEntity> tags;
            const int count = int(rng.bounded(4));
            for (int k = 0; k < count; ++k) {
                const QString name = names[int(rng.bounded(qsizetype(names.size())))];
                TagEntity::Translations tr;
                switch (rng.bounded(4)) {
                case 0:
                    break; // no translations
                case 1:
                    tr.insert("en", name);
                    tr.insert("ru", name.toUpper());
                    break;
                case 2:
                    tr.insert("ru", QString::fromUtf8("общий")); // shared by every name: one Russian group
                    tr.insert("de", name + QString::fromUtf8("ö"));
                    break;
                default:
                    tr.insert("en", QString());
                    tr.insert("es", QString::fromUtf8("ñ") + name);
                    break;
                }
                tags.append(tag(name, tr, colors[int(rng.bounded(qsizetype(colors.size())))],
                                qint64(rng.bounded(5))));
            }
            const PromptSpec spec{sources[int(rng.bounded(qsizetype(sources.size())))],
                                  categories[int(rng.bounded(qsizetype(categories.size())))],
                                  types[int(rng.bounded(qsizetype(types.size())))], rng.bounded(5) == 0};
            if (i % 9 == 8 && !tags.isEmpty())
                addOrphan(tags.first());
            else
                addPrompt(tags, spec);
        }
    }

    QList<TagListQuery> queries() const
    {
        QList<TagListQuery> out;
        for (const QString& search : {QString(), QStringLiteral("TAG1"), QStringLiteral("cafe"),
                                      QStringLiteral(" E "), QStringLiteral("%"), QStringLiteral("_"),
                                      QStringLiteral("елка"), QStringLiteral("o")}) {
            for (TagSortOption option : {TagSortOption::mostPopular, TagSortOption::leastPopular,
                                         TagSortOption::newest, TagSortOption::oldest}) {
                TagListQuery q;
                q.searchText = search;
                q.sortOption = option;
                out.append(q);
            }
        }
        const std::optional<QString> none;
        struct Filter {
            std::optional<QString> source, category, type;
        };
        for (const Filter& f : {Filter{"Mail", none, none}, Filter{"mail", "code", none},
                                Filter{none, "Code", "text"}, Filter{none, none, "screenshot"},
                                Filter{"Unknown", none, "bogus"}, Filter{"", none, none}}) {
            TagListQuery q;
            q.filterSource = f.source;
            q.filterCategory = f.category;
            q.filterPromptTypeRaw = f.type;
            out.append(q);
            q.searchText = QStringLiteral("a");
            q.sortOption = TagSortOption::newest;
            out.append(q);
        }
        return out;
    }
};

TEST_F(TagListEquivalenceTest, GivesWhatThePlainComputationGives)
{
    addMixedLibrary();
    const QList<TagEntity> stored = context().fetchAllTags().value();
    const QList<PromptItem> prompts = context().fetchAllPrompts().value();
    const QString manual = QStringLiteral(R"(["MAIL", "Notes"])");
    for (const char* language : {"en", "ru", "de", "es"}) {
        TagListSource source(context(), language);
        for (const TagListQuery& q : queries()) {
            const std::optional<QList<TagEntry>> entries = source.entries(q);
            ASSERT_TRUE(entries);
            EXPECT_EQ(described(*entries), described(plainEntries(stored, prompts, language, q)))
                << language << " '" << q.searchText.toStdString() << "' " << rawValue(q.sortOption).toStdString()
                << " " << q.filterSource.value_or("-").toStdString() << "/"
                << q.filterCategory.value_or("-").toStdString() << "/"
                << q.filterPromptTypeRaw.value_or("-").toStdString();
        }
        const std::optional<TagFilterOptions> options = source.filterOptions(manual);
        ASSERT_TRUE(options);
        const TagFilterOptions expected = plainOptions(prompts, manual);
        EXPECT_EQ(options->sources, expected.sources) << language;
        EXPECT_EQ(options->categories, expected.categories) << language;
    }
}

TEST_F(TagListEquivalenceTest, TheLoadOffTheMainThreadGivesTheSame)
{
    addMixedLibrary();
    const QList<TagEntity> stored = context().fetchAllTags().value();
    const QList<PromptItem> prompts = context().fetchAllPrompts().value();
    const QString manual = QStringLiteral(R"(["Notes"])");
    for (const TagListQuery& q : queries()) {
        const std::optional<TagListLoad> load =
            TagListLoader::load(TagListRequest{container->path(), QStringLiteral("ru"), q, manual});
        ASSERT_TRUE(load);
        EXPECT_EQ(described(load->entries), described(plainEntries(stored, prompts, "ru", q)))
            << q.searchText.toStdString();
        EXPECT_EQ(load->options.sources, plainOptions(prompts, manual).sources);

        // What the load kept serves the next query as a fresh read would.
        TagListSource adopted(context(), QStringLiteral("ru"));
        TagListLoad copy = *load;
        adopted.adopt(std::move(copy.read));
        TagListQuery next = q;
        next.searchText = QStringLiteral("tag");
        EXPECT_EQ(described(adopted.entries(next).value()), described(plainEntries(stored, prompts, "ru", next)));
    }
}

} // namespace
