// The narrow read of the capture index carries, for every field it reads,
// the values of the full records, in the store's order.
#include "core/captureindex/IndexedPromptRows.h"
#include "core/store/Database.h"
#include "support/TempStore.h"

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Sets the translations as raw text after construction, so a case can store data that is not valid
// JSON. Each call makes a new id, so tags with equal names are still separate records.
TagEntity tag(const QString& canonical, const QString& translationsData)
{
    TagEntity t(QUuid::createUuid(), canonical, {}, QDateTime::currentDateTimeUtc(), QStringLiteral("ff0000"));
    t.setTranslationsData(translationsData);
    return t;
}

// One variation of a well-formed prompt; shape changes only the fields the case is about.
struct Case {
    const char* name;
    std::function<void(PromptItem&)> shape;
};

// Compares only the fields the narrow read fills; the title, for example, is left out. A fatal
// failure in here returns to the caller, which goes on with the next row.
void expectSameFields(const IndexedPromptRows::Row& row, const PromptItem& full, qint64 rowid)
{
    const PromptItem& p = row.prompt;
    EXPECT_EQ(row.order, rowid);
    EXPECT_EQ(p.id, full.id);
    EXPECT_EQ(p.category, full.category);
    EXPECT_EQ(p.captureTypeRaw, full.captureTypeRaw);
    EXPECT_EQ(p.isArchived, full.isArchived);
    EXPECT_EQ(p.createdAt, full.createdAt);
    EXPECT_EQ(p.textFilePath, full.textFilePath);
    EXPECT_EQ(p.hasTagsRelation(), full.hasTagsRelation());
    // The stored lines matter only when there is no relation, so a row with a relation need not
    // carry them.
    if (!full.hasTagsRelation()) {
        EXPECT_EQ(p.tagsStorage, full.tagsStorage);
    }
    // Fatal because the loop below indexes both lists with the same i.
    ASSERT_EQ(p.tagsRelation.size(), full.tagsRelation.size());
    for (qsizetype i = 0; i < full.tagsRelation.size(); ++i) {
        EXPECT_EQ(p.tagsRelation[i].canonical, full.tagsRelation[i].canonical);
        EXPECT_EQ(p.tagsRelation[i].translationsData(), full.tagsRelation[i].translationsData());
        EXPECT_EQ(p.tagsRelation[i].translations(), full.tagsRelation[i].translations());
    }
}

} // namespace

TEST(IndexedPromptRows, CarryTheFullRecordsValuesForEveryFieldTheyRead)
{
    const Case cases[] = {
        {"text with tag records", [](PromptItem&) {}},
        {"tags only as lines",
         [](PromptItem& p) {
             // A blank line, a leading space and a repeat in other case must arrive exactly as
             // stored, without any tidying by the read.
             p.tagsRelation.clear();
             p.tagsStorage = QStringLiteral("Design\n\n rust\ndesign");
         }},
        {"relation set, then emptied",
         [](PromptItem& p) {
             // An emptied relation is not the same as none: hasTagsRelation must agree, or the
             // stale line would count as a tag.
             p.tagsRelation.clear();
             p.tagsRelationSet = true;
             p.tagsStorage = QStringLiteral("stale line");
         }},
        {"the same names and translations as another prompt's records",
         [](PromptItem& p) { p.tagsRelation = {tag("design", R"({"de":"Entwurf","en":"design"})")}; }},
        {"odd translations",
         [](PromptItem& p) {
             // Covers text that is no JSON, an empty object, a number in place of a name and an
             // escaped slash, with two records sharing one canonical name.
             p.tagsRelation = {tag("travel", "not json"), tag("travel", "{}"), tag("budget", R"({"en":5})"),
                               tag("design", R"({"en":"design\/ux"})")};
         }},
        {"archived screenshot without a text file",
         [](PromptItem& p) {
             p.captureTypeRaw = QStringLiteral("screenshot");
             p.isArchived = true;
             p.textFilePath.reset();
         }},
        {"unknown capture type, text outside the data folder",
         [](PromptItem& p) {
             // Differs from the previous case's type only in the capital S, so the raw value must
             // not be normalized.
             p.captureTypeRaw = QStringLiteral("Screenshot");
             p.textFilePath = QStringLiteral("/elsewhere/notes.txt");
         }},
    };

    TempStore store;
    ASSERT_TRUE(store.openStore());
    qint64 clock = 1'700'000'000'000;
    for (const Case& c : cases) {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QString::fromLatin1(c.name);
        p.category = QStringLiteral("writing");
        p.createdAt = QDateTime::fromMSecsSinceEpoch(clock += 1000, Qt::UTC);
        p.textFilePath = store.files->saveText(QStringLiteral("text"), p.id);
        p.tagsRelation = {tag("design", R"({"de":"Entwurf","en":"design"})"), tag("rust", R"({"en":"Rust"})")};
        p.tagsStorage = QStringLiteral("design\nRust");
        // Runs after the defaults are set, so a case can override any of them, and before the
        // insert, so the store sees the result.
        c.shape(p);
        ASSERT_TRUE(store.context().insertPrompt(p)) << store.context().lastError().toStdString();
    }
    // A prompt that is not first in store order any more, and a tag record
    // without a prompt (the records of the fourth case are linked again).
    QList<PromptItem> all = store.context().fetchAllPrompts().value();
    // SQLite gives the re-inserted row a rowid above the highest one. With rowids 1 to 7 the first
    // prompt comes back as 8, still with the oldest date, so sorting by date instead of rowid
    // would show.
    ASSERT_TRUE(store.context().deletePrompts({all.first().id}));
    ASSERT_TRUE(store.context().insertPrompt(all.first()));
    ASSERT_TRUE(store.context().transaction([&] {
        return store.context().replaceTags(all[3].id, {tag("orphan", "{}")})
               && store.context().replaceTags(all[3].id, all[3].tagsRelation);
    }));
    // Records whose relation order is not the order they were stored in.
    QList<TagEntity> reversed(all[4].tagsRelation.crbegin(), all[4].tagsRelation.crend());
    // The four records of the odd translations case now run design, budget, travel, travel, so
    // reading them in stored order would fail.
    ASSERT_TRUE(store.context().replaceTags(all[4].id, reversed));

    // Fetched again because the changes above moved a prompt and reordered tags; the earlier list
    // no longer matches the store.
    all = store.context().fetchAllPrompts().value();
    Database& db = store.context().database();
    QList<qint64> rowids;
    // Reads the rowids separately, in the order the rows are expected in, so that position i in
    // all three lists means the same prompt.
    Statement st = db.prepare("SELECT rowid FROM prompt_item ORDER BY rowid");
    while (st.step() == Statement::Step::Row)
        rowids.append(st.integer(0));
    ASSERT_EQ(rowids.size(), all.size());

    const std::optional<QList<IndexedPromptRows::Row>> rows = IndexedPromptRows::readAll(db);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), all.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].title.toStdString());
        expectSameFields((*rows)[i], all[i], rowids[i]);
        // The outer optional tells whether the read worked, the inner one whether the prompt
        // exists.
        const std::optional<std::optional<IndexedPromptRows::Row>> one = IndexedPromptRows::readOne(db, all[i].id);
        ASSERT_TRUE(one && *one);
        expectSameFields(**one, all[i], rowids[i]);
    }
    const std::optional<std::optional<IndexedPromptRows::Row>> gone =
        IndexedPromptRows::readOne(db, QUuid::createUuid());
    // An unknown id is a successful read that finds nothing, not a failure.
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->has_value());
}
