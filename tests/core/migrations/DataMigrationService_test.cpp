#include "MigrationFixture.h"
#include "core/migrations/MigrationDataDigest.h"
#include "core/migrations/StorePages.h"
#include "core/store/StoreSchema.h"
#include "core/tags/TagText.h"

#include <QFile>
#include <QSignalSpy>
#include <sqlite3.h>

using namespace kestrum;

namespace {

class DataMigration : public test::MigrationFixture {};

} // namespace

TEST_F(DataMigration, ImageCaptureTypes)
{
    PromptItem plain = prompt();
    plain.imageFilePath = QStringLiteral("/data/a.jpg");
    PromptItem odd = prompt();
    odd.imageFilePath = QString(); // present, even if empty
    odd.captureTypeRaw = "Screenshot";
    PromptItem shot = prompt();
    shot.imageFilePath = QStringLiteral("/data/b.jpg");
    shot.captureTypeRaw = "screenshot";
    PromptItem noImage = prompt();
    noImage.captureTypeRaw = "weird";
    for (const PromptItem& p : {plain, odd, shot, noImage})
        ASSERT_TRUE(context().insertPrompt(p));

    QSignalSpy commits(container.get(), &AppModelContainer::changed);
    EXPECT_EQ(service->migrateImageCaptureTypes(context()), 2);
    EXPECT_EQ(commits.count(), 1); // one transaction for the step
    EXPECT_EQ(stored(plain.id).captureTypeRaw, "textWithScreenshot");
    EXPECT_EQ(stored(odd.id).captureTypeRaw, "textWithScreenshot");
    EXPECT_EQ(stored(shot.id).captureTypeRaw, "screenshot");
    EXPECT_EQ(stored(noImage.id).captureTypeRaw, "weird");

    EXPECT_EQ(service->migrateImageCaptureTypes(context()), 0);
    EXPECT_EQ(commits.count(), 1);
}

TEST_F(DataMigration, LegacyCategories)
{
    EXPECT_EQ(DataMigrationService::legacyCategoryMap().size(), 25);
    const struct { const char* category; const char* expected; } cases[] = {
        {"Код", "code"}, {"Code", "code"}, {"Фото и видео", "image_video"}, {"Image & Video", "image_video"},
        {"Общее", "general"}, {"code", "code"}, {"My prompts", "My prompts"}, {"Code ", "Code "},
        {"CODE", "CODE"}, {"код", "код"},
    };
    QList<QUuid> ids;
    for (const auto& c : cases) {
        PromptItem p = prompt(QString::fromUtf8(c.category));
        ids << p.id;
        ASSERT_TRUE(context().insertPrompt(p));
    }
    EXPECT_EQ(service->migrateLegacyCategories(context()), 5);
    for (qsizetype i = 0; i < ids.size(); ++i)
        EXPECT_EQ(stored(ids[i]).category, QString::fromUtf8(cases[i].expected)) << cases[i].category;
    EXPECT_EQ(service->migrateLegacyCategories(context()), 0);
}

TEST_F(DataMigration, LegacyTagsBecomeRecords)
{
    PromptItem lines = prompt();
    lines.tagsStorage = QString::fromUtf8("Design\n\n  \nКод\n");
    PromptItem blanks = prompt();
    blanks.tagsStorage = QStringLiteral(" \n\t");
    PromptItem withRecords = prompt();
    withRecords.tagsStorage = QStringLiteral("old");
    withRecords.tagsRelation = {tag("kept")};
    for (const PromptItem& p : {lines, blanks, withRecords})
        ASSERT_TRUE(context().insertPrompt(p));

    EXPECT_EQ(service->migrateLegacyTags(context()), 1);
    const PromptItem migrated = stored(lines.id);
    EXPECT_EQ(canonicals(migrated), QStringList({"design", QString::fromUtf8("код")}));
    EXPECT_EQ(migrated.tagsStorage, QString::fromUtf8("Design\n\n  \nКод\n")); // left as it was
    EXPECT_EQ(migrated.tagsRelation[1].translations().value("en"), "code");
    // A line of blanks never becomes a record with an empty name.
    EXPECT_TRUE(stored(blanks.id).tagsRelation.isEmpty());
    EXPECT_EQ(canonicals(stored(withRecords.id)), QStringList({"kept"}));

    EXPECT_EQ(service->migrateLegacyTags(context()), 0);
    EXPECT_EQ(context().fetchAllTags()->size(), 3);
}

TEST_F(DataMigration, AnEmptyTagRelationIsNotAnAbsentOne)
{
    // Lines and no relation: an older library; lines beside a relation that
    // is present but empty: the user removed those tags.
    PromptItem absent = prompt();
    absent.tagsStorage = QStringLiteral("design\nthe");
    PromptItem emptied = prompt();
    emptied.tagsStorage = QStringLiteral("design\nthe");
    emptied.tagsRelationSet = true;
    PromptItem emptiedLater = prompt();
    emptiedLater.tagsStorage = QStringLiteral("layout");
    emptiedLater.tagsRelation = {tag("layout")};
    for (const PromptItem& p : {absent, emptied, emptiedLater})
        ASSERT_TRUE(context().insertPrompt(p));
    ASSERT_TRUE(context().replaceTags(emptiedLater.id, {}));
    // An update from a copy read before the relation was emptied keeps it present.
    PromptItem oldCopy = emptiedLater;
    oldCopy.tagsRelation.clear();
    oldCopy.title = QStringLiteral("renamed");
    ASSERT_TRUE(context().updatePrompt(oldCopy));

    EXPECT_FALSE(stored(absent.id).hasTagsRelation());
    EXPECT_TRUE(stored(emptied.id).hasTagsRelation());
    EXPECT_TRUE(stored(emptiedLater.id).hasTagsRelation());

    EXPECT_EQ(service->migrateLegacyTags(context()), 1);
    EXPECT_EQ(canonicals(stored(absent.id)), QStringList({"design", "the"}));
    EXPECT_TRUE(stored(emptied.id).tagsRelation.isEmpty());
    EXPECT_TRUE(stored(emptiedLater.id).tagsRelation.isEmpty());
    // The junk step reads a present relation's records, here none: nothing to clean.
    EXPECT_EQ(service->cleanupJunkTags(context()), 1); // only "the" of the first prompt
    EXPECT_TRUE(stored(emptied.id).tagsRelation.isEmpty());
    EXPECT_EQ(stored(emptied.id).tagsStorage, "design\nthe");

    // A whole launch leaves them so, also the next one.
    service->runStartupMigrations(context());
    service->runStartupMigrations(context());
    EXPECT_TRUE(stored(emptied.id).tagsRelation.isEmpty());
    EXPECT_TRUE(stored(emptiedLater.id).tagsRelation.isEmpty());
}

TEST_F(DataMigration, StoresOfTheLastSchemaKeepTheirTagsAsTheyWere)
{
    // A store written before the relation's presence was kept: a prompt with
    // records has a relation, one without has none (its lines are its tags).
    PromptItem withRecords = prompt();
    withRecords.tagsRelation = {tag("design")};
    withRecords.tagsStorage = QStringLiteral("design");
    PromptItem linesOnly = prompt();
    linesOnly.tagsStorage = QStringLiteral("travel");
    for (const PromptItem& p : {withRecords, linesOnly})
        ASSERT_TRUE(context().insertPrompt(p));
    container.reset();

    const QString path = dir.filePath(QStringLiteral("Kestrum/store.sqlite"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    auto exec = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
    ASSERT_EQ(exec("UPDATE prompt_item SET tags_relation_set = 1"), SQLITE_OK);
    ASSERT_EQ(exec("ALTER TABLE prompt_item DROP COLUMN tags_relation_set"), SQLITE_OK);
    ASSERT_EQ(exec("PRAGMA user_version = 2"), SQLITE_OK);
    sqlite3_close(db);

    QString error;
    container = AppModelContainer::open(path, &error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_TRUE(stored(withRecords.id).hasTagsRelation());
    EXPECT_FALSE(stored(linesOnly.id).hasTagsRelation());
    EXPECT_EQ(service->migrateLegacyTags(context()), 1);
    EXPECT_EQ(canonicals(stored(linesOnly.id)), QStringList({"travel"}));
}

TEST_F(DataMigration, TheSkipMarkFollowsTheJunkListsAndTheDictionary)
{
    PromptItem p = prompt(QString::fromUtf8("Код"));
    ASSERT_TRUE(context().insertPrompt(p));
    DataMigrationService first(*engine, *files, QStringLiteral("lists-1"));
    EXPECT_TRUE(first.runStartupMigrations(context()));
    EXPECT_FALSE(first.runStartupMigrations(context()));
    // Same build, other lists or dictionary: the library is looked at again.
    DataMigrationService second(*engine, *files, QStringLiteral("lists-2"));
    EXPECT_TRUE(second.runStartupMigrations(context()));
    EXPECT_FALSE(second.runStartupMigrations(context()));
    EXPECT_FALSE(DataMigrationService(*engine, *files, QStringLiteral("lists-2")).runStartupMigrations(context()));
    // The built-in data has a digest of its own.
    DataMigrationService builtIn(*engine, *files);
    EXPECT_TRUE(builtIn.runStartupMigrations(context()));
    EXPECT_FALSE(builtIn.runStartupMigrations(context()));
}

TEST(MigrationDataDigestTest, ChangesWithTheListsAndTheDictionaryOnly)
{
    const QHash<QString, QSet<QString>> lists{{"en", {"the", "of", "and"}}, {"ru", {QString::fromUtf8("для")}}};
    const QList<QStringList> rows{{"design", QString::fromUtf8("дизайн"), "Design", "design", QString::fromUtf8("diseño"),
                                   "design"}};
    const QString base = MigrationDataDigest::of(lists, rows);
    EXPECT_EQ(base.size(), 16);

    QHash<QString, QSet<QString>> sameInOtherOrder;
    sameInOtherOrder.insert("ru", {QString::fromUtf8("для")});
    sameInOtherOrder.insert("en", {"and", "of", "the"});
    EXPECT_EQ(MigrationDataDigest::of(sameInOtherOrder, rows), base);

    QHash<QString, QSet<QString>> moreWords = lists;
    moreWords["en"].insert("with");
    QHash<QString, QSet<QString>> otherLanguage = lists;
    otherLanguage.insert("de", otherLanguage.take("en"));
    QList<QStringList> otherForm = rows;
    otherForm[0][2] = "Gestaltung";
    QList<QStringList> moreRows = rows;
    moreRows.append({"code", QString::fromUtf8("код"), "Code", "code", QString::fromUtf8("código"), "codice"});
    // Pieces that run together differently are different data.
    const QHash<QString, QSet<QString>> joined{{"en", {"theof", "and"}}, {"ru", {QString::fromUtf8("для")}}};
    for (const QString& other : {MigrationDataDigest::of(moreWords, rows), MigrationDataDigest::of(otherLanguage, rows),
                                 MigrationDataDigest::of(lists, otherForm), MigrationDataDigest::of(lists, moreRows),
                                 MigrationDataDigest::of(joined, rows)})
        EXPECT_NE(other, base);
    EXPECT_EQ(MigrationDataDigest::current(), MigrationDataDigest::current());
    EXPECT_EQ(MigrationDataDigest::current().size(), 16);
}

TEST_F(DataMigration, JunkTagsAreReplacedFromTheText)
{
    // All junk; the text ranks ten candidates: at most 8 come in, the first 8.
    PromptItem allJunk = prompt();
    allJunk.tagsRelation = {tag("the"), tag(QString::fromUtf8("для"))};
    allJunk.tagsStorage = QString::fromUtf8("the\nдля");
    QString text;
    const QStringList words{"apple", "banana", "cherry", "damson", "elder", "fig", "grape", "hazel", "iris", "juniper"};
    for (qsizetype i = 0; i < words.size(); ++i)
        text += (words[i] + u' ').repeated(int(words.size() - i));
    allJunk.textFilePath = files->saveText(text, allJunk.id);
    ASSERT_TRUE(allJunk.textFilePath);

    // Keeps its good tags (and their records), gains candidates but no case duplicate.
    PromptItem mixed = prompt();
    const TagEntity garden = tag("Garden");
    mixed.tagsRelation = {tag("With"), garden};
    mixed.textFilePath = files->saveText(QStringLiteral("garden garden roses"), mixed.id);

    // Eight good names left: nothing is added.
    PromptItem full = prompt();
    full.tagsStorage = QStringLiteral("one1\ntwo2\nthr3\nfou4\nfiv5\nsix6\nsev7\neig8\nthe");
    full.textFilePath = files->saveText(QStringLiteral("zebra zebra"), full.id);

    // A screenshot without recognised text loses its junk and gains nothing.
    PromptItem shot = prompt();
    shot.captureTypeRaw = "screenshot";
    shot.tagsRelation = {tag("und"), tag("photo")};

    // A text prompt whose file is gone falls back to its recognised text.
    PromptItem fallback = prompt();
    fallback.tagsStorage = QStringLiteral("of\nthe");
    fallback.textFilePath = dir.filePath(QStringLiteral("Kestrum/Data/missing.txt"));
    fallback.ocrText = QStringLiteral("tulip");

    // No junk: untouched, although it has fewer than 8 tags.
    PromptItem clean = prompt();
    clean.tagsRelation = {tag("design")};
    clean.textFilePath = files->saveText(QStringLiteral("lots of other words here"), clean.id);

    for (const PromptItem& p : {allJunk, mixed, full, shot, fallback, clean})
        ASSERT_TRUE(context().insertPrompt(p));

    QSignalSpy commits(container.get(), &AppModelContainer::changed);
    EXPECT_EQ(service->cleanupJunkTags(context()), 5);
    EXPECT_EQ(commits.count(), 1);

    const PromptItem a = stored(allJunk.id);
    EXPECT_EQ(canonicals(a), words.mid(0, 8));
    EXPECT_EQ(a.tagsStorage, words.mid(0, 8).join(u'\n'));

    const PromptItem m = stored(mixed.id);
    EXPECT_EQ(canonicals(m), QStringList({"Garden", "roses"}));
    EXPECT_EQ(m.tagsRelation.first().id, garden.id); // the same record, not a new one
    EXPECT_EQ(m.tagsStorage, QStringLiteral("Garden\nroses"));

    const PromptItem f = stored(full.id);
    EXPECT_EQ(f.tagsStorage, QStringLiteral("one1\ntwo2\nthr3\nfou4\nfiv5\nsix6\nsev7\neig8"));
    EXPECT_EQ(canonicals(f).size(), 8);

    EXPECT_EQ(canonicals(stored(shot.id)), QStringList({"photo"}));
    // "of" is too short to be junk and stays.
    EXPECT_EQ(canonicals(stored(fallback.id)), QStringList({"of", "tulip"}));
    EXPECT_EQ(canonicals(stored(clean.id)), QStringList({"design"}));

    EXPECT_EQ(service->cleanupJunkTags(context()), 0);
}

TEST_F(DataMigration, DictionaryTranslationsAreFilledIn)
{
    TagEntity russian = tag(QString::fromUtf8("дизайн"), {{"ru", QString::fromUtf8("дизайн")}, {"de", ""}});
    TagEntity damaged = tag(QString::fromUtf8("код"));
    damaged.setTranslationsData(QStringLiteral("{not json"));
    TagEntity unknown = tag("gardening", {{"en", "gardening"}});
    TagEntity complete = tag("design", {{"ru", QString::fromUtf8("дизайн")}, {"en", "design"}, {"de", "Design"},
                                        {"fr", "design"}, {"es", QString::fromUtf8("diseño")}, {"it", "design"}});
    PromptItem p = prompt();
    p.tagsRelation = {russian, damaged, unknown, complete};
    ASSERT_TRUE(context().insertPrompt(p));

    EXPECT_EQ(service->enrichTagTranslations(context()), 2);
    QHash<QUuid, TagEntity> byId;
    const auto all = context().fetchAllTags();
    for (const TagEntity& t : *all)
        byId.insert(t.id, t);
    EXPECT_EQ(byId[russian.id].translations().value("de"), "Design");
    EXPECT_EQ(byId[russian.id].translations().value("en"), "design");
    EXPECT_EQ(byId[russian.id].translations().value("ru"), QString::fromUtf8("дизайн"));
    // Only the values the dictionary supplies; its own name is not among them.
    EXPECT_EQ(byId[damaged.id].translations(),
              (TagEntity::Translations{{"en", "code"}, {"de", "code"}, {"fr", "code"},
                                       {"es", QString::fromUtf8("código")}, {"it", "codice"}}));
    EXPECT_EQ(byId[unknown.id].translationsData(), unknown.translationsData());
    EXPECT_EQ(byId[complete.id].translationsData(), complete.translationsData());

    // A Cyrillic dictionary tag is not rewritten at every launch.
    QSignalSpy commits(container.get(), &AppModelContainer::changed);
    EXPECT_EQ(service->enrichTagTranslations(context()), 0);
    EXPECT_EQ(commits.count(), 0);
}

TEST_F(DataMigration, OldLibraryMigratesOnceAndLosesNothing)
{
    // An old library: image prompts typed as text, display-name categories,
    // tags only as lines, junk tags, orphan records.
    PromptItem a = prompt(QString::fromUtf8("Код"));
    a.imageFilePath = QStringLiteral("/data/a.jpg");
    a.tagsStorage = QString::fromUtf8("swift\nthe\nДля");
    a.textFilePath = files->saveText(QStringLiteral("swift code swift compiler"), a.id);
    PromptItem b = prompt("Design");
    b.tagsStorage = QStringLiteral("figma\nlayout");
    PromptItem c = prompt("my own");
    c.captureTypeRaw = "screenshot";
    c.imageFilePath = QStringLiteral("/data/c.jpg");
    c.tagsRelation = {tag(QString::fromUtf8("дизайн"), {{"ru", QString::fromUtf8("дизайн")}})};
    PromptItem gone = prompt();
    gone.tagsRelation = {tag("orphan1"), tag("orphan2")};
    for (const PromptItem& p : {a, b, c, gone})
        ASSERT_TRUE(context().insertPrompt(p));
    ASSERT_TRUE(context().deletePrompts({gone.id}));

    auto nonJunkNames = [&] {
        QMap<QUuid, QStringList> names;
        const auto prompts = context().fetchAllPrompts();
        for (const PromptItem& p : *prompts) {
            QStringList list = p.tagsRelation.isEmpty() ? p.tagsStorage.split(u'\n', Qt::SkipEmptyParts) : canonicals(p);
            QStringList good;
            for (const QString& n : list) {
                if (!SmartTagEngine::isJunkTag(n))
                    good << n.toLower();
            }
            names.insert(p.id, good);
        }
        return names;
    };
    const QMap<QUuid, QStringList> before = nonJunkNames();

    service->runStartupMigrations(context());

    const std::optional<QList<PromptItem>> after = context().fetchAllPrompts();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->size(), 3); // no prompt removed
    const QMap<QUuid, QStringList> names = nonJunkNames();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        for (const QString& n : it.value())
            EXPECT_TRUE(names.value(it.key()).contains(n)) << n.toStdString();
    }
    const PromptItem ma = stored(a.id);
    EXPECT_EQ(ma.captureTypeRaw, "textWithScreenshot");
    EXPECT_EQ(ma.category, "code");
    EXPECT_EQ(canonicals(ma), QStringList({"swift", "code", "compiler"}));
    EXPECT_EQ(stored(b.id).category, "design");
    EXPECT_EQ(canonicals(stored(b.id)), QStringList({"figma", "layout"}));
    EXPECT_EQ(stored(c.id).captureTypeRaw, "screenshot");
    EXPECT_EQ(stored(c.id).category, "my own");
    EXPECT_EQ(stored(c.id).tagsRelation.first().translations().value("de"), "Design");
    // The orphans and the junk records are gone.
    const auto remaining = context().fetchAllTags();
    for (const TagEntity& t : *remaining) {
        EXPECT_TRUE(t.promptId.has_value()) << t.canonical.toStdString();
        EXPECT_FALSE(SmartTagEngine::isJunkTag(t.canonical)) << t.canonical.toStdString();
    }

    // A second launch finds nothing to do, even when it looks again.
    ASSERT_TRUE(context().setMetaValue(QStringLiteral("startup_migrations_clean"), QString()));
    const auto tagsBefore = context().fetchAllTags();
    const std::optional<qint64> serialBefore = context().writeSerial();
    ASSERT_TRUE(serialBefore);
    EXPECT_TRUE(service->runStartupMigrations(context()));
    EXPECT_EQ(context().writeSerial(), serialBefore); // no prompt or tag written
    const auto tagsAfter = context().fetchAllTags();
    ASSERT_EQ(tagsAfter->size(), tagsBefore->size());
    for (qsizetype i = 0; i < tagsAfter->size(); ++i) {
        EXPECT_EQ((*tagsAfter)[i].id, (*tagsBefore)[i].id);
        EXPECT_EQ((*tagsAfter)[i].translationsData(), (*tagsBefore)[i].translationsData());
    }
}

// Records this build writes are in shape: an ordinary capture or edit never
// makes the next launch run the steps, even when what it wrote is a shape
// they would change (a category typed as an old display name stays).
TEST_F(DataMigration, OrdinaryWritesNeverMakeTheStepsRunAgain)
{
    PromptItem kept = prompt();
    kept.tagsRelation = {tag("layout")};
    ASSERT_TRUE(context().insertPrompt(kept));
    EXPECT_TRUE(service->runStartupMigrations(context()));
    EXPECT_FALSE(service->runStartupMigrations(context()));

    const struct {
        const char* write;
        std::function<bool()> run;
    } writes[] = {
        {"a capture", [&] { return context().insertPrompt(prompt(QStringLiteral("Travel"))); }},
        {"an edit",
         [&] {
             PromptItem p = stored(kept.id);
             p.category = QString::fromUtf8("Дизайн");
             return context().updatePrompt(p);
         }},
        {"new tags", [&] { return context().replaceTags(kept.id, {tag("the")}); }},
        {"a tag rename",
         [&] {
             TagEntity t = stored(kept.id).tagsRelation.value(0);
             t.canonical = QStringLiteral("renamed");
             return context().updateTag(t);
         }},
        {"a delete", [&] {
             PromptItem p = prompt();
             return context().insertPrompt(p) && context().deletePrompts({p.id});
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.write);
        ASSERT_TRUE(w.run());
        EXPECT_FALSE(service->runStartupMigrations(context()));
    }
    EXPECT_EQ(stored(kept.id).category, QString::fromUtf8("Дизайн"));
}

// Any input of the steps that differs from the one they last completed under
// makes the next launch run them, and they bring the library to shape.
TEST_F(DataMigration, TheStepsRunAgainWhenOneOfTheirInputsChanged)
{
    const int schema = StoreSchema::latestVersion();
    const QString digest = MigrationDataDigest::current();
    const int steps = DataMigrationService::kStepsRevision;
    const struct {
        const char* input;
        QString lastMark;
    } cases[] = {
        {"the steps' rules", DataMigrationService::inputsMark(steps - 1, schema, digest)},
        {"the schema", DataMigrationService::inputsMark(steps, schema - 1, digest)},
        {"the junk lists or dictionary", DataMigrationService::inputsMark(steps, schema, QStringLiteral("0123abcd"))},
        {"a restored backup", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        PromptItem legacy = prompt(QString::fromUtf8("Код"));
        ASSERT_TRUE(context().insertPrompt(legacy));
        ASSERT_TRUE(context().setMetaValue(DataMigrationService::completionKey, c.lastMark));
        QSet<QUuid> changed;
        EXPECT_TRUE(service->runStartupMigrations(context(), &changed));
        EXPECT_EQ(stored(legacy.id).category, "code");
        EXPECT_EQ(changed, QSet<QUuid>{legacy.id});
        EXPECT_FALSE(service->runStartupMigrations(context()));
    }
    // The current inputs are the ones recorded.
    EXPECT_EQ(context().metaValue(DataMigrationService::completionKey),
              DataMigrationService::inputsMark(steps, schema, digest));
}

// The steps read and write a page at a time: a library of several pages is
// brought to shape whole, and exactly the prompts changed are reported.
TEST_F(DataMigration, StepsWorkThroughALibraryOfSeveralPages)
{
    const int count = 2 * StorePages::pageSize + 37;
    QSet<QUuid> legacy;
    QSet<QUuid> images;
    ASSERT_TRUE(context().transaction([&] {
        for (int i = 0; i < count; ++i) {
            PromptItem p = prompt(i % 97 == 0 ? QString::fromUtf8("Еда") : QStringLiteral("general"));
            if (i % 131 == 5) {
                p.imageFilePath = QStringLiteral("/data/x.jpg");
                images.insert(p.id);
            }
            if (i % 97 == 0)
                legacy.insert(p.id);
            if (!context().insertPrompt(p))
                return false;
        }
        return true;
    }));
    QSet<QUuid> changed;
    EXPECT_TRUE(service->runStartupMigrations(context(), &changed));
    EXPECT_EQ(changed, legacy + images);
    for (const PromptItem& p : QList<PromptItem>(context().fetchAllPrompts().value())) {
        EXPECT_EQ(p.category, legacy.contains(p.id) ? QStringLiteral("food") : QStringLiteral("general"));
        EXPECT_EQ(p.captureTypeRaw, images.contains(p.id) ? "textWithScreenshot" : "text");
    }
}

TEST_F(DataMigration, AFailedStepIsTriedAgainAtTheNextLaunch)
{
    PromptItem legacy = prompt(QString::fromUtf8("Код"));
    ASSERT_TRUE(context().insertPrompt(legacy));

    // Another connection makes the category step's write fail.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("Kestrum/store.sqlite"))).constData(), &db),
              SQLITE_OK);
    auto exec = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
    ASSERT_EQ(exec("CREATE TRIGGER refuse BEFORE UPDATE ON prompt_item BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);

    EXPECT_TRUE(service->runStartupMigrations(context()));
    EXPECT_EQ(stored(legacy.id).category, QString::fromUtf8("Код"));
    // Nothing was written, but the library is not in shape: the next launch looks again.
    EXPECT_TRUE(service->runStartupMigrations(context()));

    ASSERT_EQ(exec("DROP TRIGGER refuse"), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_TRUE(service->runStartupMigrations(context()));
    EXPECT_EQ(stored(legacy.id).category, "code");
    EXPECT_FALSE(service->runStartupMigrations(context()));
}

// A run asked to stop (the application quits) ends between batches and
// counts as unfinished: the next launch runs the steps again.
TEST_F(DataMigration, AStoppedRunIsTakenUpAgainAtTheNextLaunch)
{
    const int count = StorePages::pageSize + 10;
    QList<QUuid> ids;
    ASSERT_TRUE(context().transaction([&] {
        for (int i = 0; i < count; ++i) {
            PromptItem p = prompt(QStringLiteral("Travel"));
            ids.append(p.id);
            if (!context().insertPrompt(p))
                return false;
        }
        return true;
    }));
    QSet<QUuid> changed;
    // Stops once the first page of categories is written.
    EXPECT_TRUE(service->runStartupMigrations(context(), &changed,
                                              [&] { return changed.size() >= StorePages::pageSize; }));
    EXPECT_EQ(changed.size(), StorePages::pageSize);
    EXPECT_EQ(stored(ids.last()).category, "Travel");

    changed.clear();
    EXPECT_TRUE(service->runStartupMigrations(context(), &changed));
    EXPECT_EQ(changed.size(), 10);
    EXPECT_EQ(stored(ids.last()).category, "travel");
    EXPECT_FALSE(service->runStartupMigrations(context()));
}
