/*
 * Brings stored prompts and tags from older shapes into the current one. runStartupMigrations
 * compares a mark of its inputs with the stored one and, when they differ, runs the steps in a
 * fixed order; they share a Run through m_run, which holds the failure flag, the stop test and the
 * set of changed prompts. The steps judge records first and queue writes, which runWrites commits
 * in batches, each write checking that its record is still as judged. The mark is stored only
 * after a pass without failure, so an interrupted pass starts over next time.
 */
#include "DataMigrationService.h"

#include "MigrationDataDigest.h"
#include "StorePages.h"
#include "TagTranslationEnrichment.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/StoreSchema.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagText.h"

#include <QLoggingCategory>

namespace kestrum {

Q_LOGGING_CATEGORY(lcMigrations, "kestrum.migrations")

// What one runStartupMigrations() call gathers across its steps.
struct DataMigrationService::Run {
    // Set by a failed batch, a failed read or a stop, and not cleared within a run, so one failed
    // step keeps the mark from being stored even when later steps succeed.
    bool failed = false;
    // Belongs to the caller and may be null when the ids are not wanted.
    QSet<QUuid>* changedPrompts = nullptr;
    std::function<bool()> stop;

    // Between batches: whether to go on. Stopping counts as a failure.
    bool goOn()
    {
        if (stop && stop()) {
            failed = true;
            return false;
        }
        return true;
    }
};

namespace {

// Limits only the refilling: a prompt that keeps more than eight names of its own loses none of
// them.
constexpr qsizetype kMaxTags = 8;
// Prompts whose tags are rebuilt per transaction: each reads its text and
// ranks candidates before the transaction, so only the writes wait in it.
constexpr qsizetype kJunkBatch = 50;

// One planned change: `apply` runs inside the batch's transaction, checks
// the record is still as it was judged and writes; it returns the number of
// records it changed (0: gone or changed meanwhile) or -1 on a failure.
struct PlannedWrite {
    // Empty for a tag record that belongs to no prompt; its write is counted, but no prompt is
    // reported as changed.
    std::optional<QUuid> promptId;
    std::function<int()> apply;
};

// Writes a batch in one transaction and empties it. Returns how many records
// changed; on a failure nothing of the batch is written and `failed` is set.
int runWrites(ModelContext& context, QList<PlannedWrite>& writes, bool& failed, QSet<QUuid>* changed)
{
    if (writes.isEmpty())
        return 0;
    // The ids wait here until the commit, so a batch that was rolled back reports no prompt.
    QList<QUuid> touched;
    int count = 0;
    const bool committed = context.transaction([&] {
        for (const PlannedWrite& write : std::as_const(writes)) {
            const int n = write.apply();
            // One failed write gives up the whole batch. A result of 0 only adds nothing, so a
            // record that was altered meanwhile does not cost the others their writes.
            if (n < 0)
                return false;
            count += n;
            if (n > 0 && write.promptId)
                touched.append(*write.promptId);
        }
        return true;
    });
    // Emptied whether or not the batch was committed, so a failed batch is not tried again along
    // with the next page.
    writes.clear();
    if (!committed) {
        failed = true;
        qCWarning(lcMigrations) << "a batch of a launch step was rolled back:" << context.lastError();
        return 0;
    }
    if (changed) {
        for (const QUuid& id : std::as_const(touched))
            changed->insert(id);
    }
    return count;
}

// Reads `sql` page by page (rowid > ?1 … LIMIT ?2); `plan` adds the writes
// a row needs, and each page's writes are committed before the next page.
template<typename RunState>
int writeInPages(ModelContext& context, RunState& run, const char* sql,
                 const std::function<bool(const Statement&, QList<PlannedWrite>&)>& plan)
{
    // Shared by the two callbacks: the row callback fills it and the page callback empties it
    // through runWrites.
    QList<PlannedWrite> writes;
    int changed = 0;
    const bool read = StorePages::forEach(
        context.database(), sql, [&](const Statement& row) { return plan(row, writes); },
        [&] {
            // A failed batch does not end the paging by itself. goOn looks only at the stop test,
            // so later pages still get their writes while the run stays marked as failed.
            changed += runWrites(context, writes, run.failed, run.changedPrompts);
            return run.goOn();
        });
    // An incomplete read fails the run, but the count of what earlier pages committed is still
    // returned.
    run.failed = run.failed || !read;
    return changed;
}

// Runs a fixed UPDATE with its values bound by `bind`; rows changed or -1.
int runUpdate(Database& db, const char* sql, const std::function<void(Statement&)>& bind)
{
    Statement st = db.prepare(sql);
    bind(st);
    // Changing 0 rows is a normal result: the callers repeat in the WHERE clause the state they
    // read, so a record altered since then matches nothing. Only a statement that fails gives -1,
    // which makes runWrites give up the batch.
    return st.run() ? int(db.changes()) : -1;
}

// The comparison folds case for all of Unicode, so it works for Cyrillic names as well.
bool containsIgnoringCase(const QStringList& names, const QString& name)
{
    for (const QString& n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList canonicalsOf(const QList<TagEntity>& tags)
{
    QStringList names;
    for (const TagEntity& tag : tags)
        names.append(tag.canonical);
    return names;
}

// Used with canonicalsOf to compare a relation with its earlier state in cleanupJunkTags: ids
// reveal replaced records and names reveal renamed ones. Both lists keep the relation's order, so
// a reordering counts as a change too.
QList<QUuid> idsOf(const QList<TagEntity>& tags)
{
    QList<QUuid> ids;
    for (const TagEntity& tag : tags)
        ids.append(tag.id);
    return ids;
}

} // namespace

DataMigrationService& DataMigrationService::shared()
{
    static DataMigrationService service(SmartTagEngine::shared(), FileStorageManager::shared());
    return service;
}

// An empty dataDigest means that the digest is computed here; one that is passed in is taken as it
// is and becomes part of the mark.
DataMigrationService::DataMigrationService(SmartTagEngine& engine, FileStorageManager& files, QString dataDigest)
    : m_engine(engine)
    , m_files(files)
    , m_dataDigest(dataDigest.isEmpty() ? MigrationDataDigest::current() : std::move(dataDigest))
{
}

// Leads from older display names, Russian and English, to the keys stored now; "Код" and "Code"
// both give "code". The lookup is exact, so case and blanks count. No value is also a key of the
// map, so a category that has been converted is not converted again.
const QHash<QString, QString>& DataMigrationService::legacyCategoryMap()
{
    static const QHash<QString, QString> kMap{
        {QStringLiteral("Девушки"), QStringLiteral("girls")},
        {QStringLiteral("Код"), QStringLiteral("code")},
        {QStringLiteral("Дизайн"), QStringLiteral("design")},
        {QStringLiteral("Тексты"), QStringLiteral("writing")},
        {QStringLiteral("Маркетинг"), QStringLiteral("marketing")},
        {QStringLiteral("Фото и видео"), QStringLiteral("image_video")},
        {QStringLiteral("Обучение"), QStringLiteral("education")},
        {QStringLiteral("Бизнес"), QStringLiteral("business")},
        {QStringLiteral("Веб"), QStringLiteral("web")},
        {QStringLiteral("Путешествия"), QStringLiteral("travel")},
        {QStringLiteral("Еда"), QStringLiteral("food")},
        {QStringLiteral("Здоровье"), QStringLiteral("health")},
        {QStringLiteral("Общее"), QStringLiteral("general")},
        {QStringLiteral("Image & Video"), QStringLiteral("image_video")},
        {QStringLiteral("Code"), QStringLiteral("code")},
        {QStringLiteral("Design"), QStringLiteral("design")},
        {QStringLiteral("Writing"), QStringLiteral("writing")},
        {QStringLiteral("Marketing"), QStringLiteral("marketing")},
        {QStringLiteral("Education"), QStringLiteral("education")},
        {QStringLiteral("Business"), QStringLiteral("business")},
        {QStringLiteral("Web"), QStringLiteral("web")},
        {QStringLiteral("Travel"), QStringLiteral("travel")},
        {QStringLiteral("Food"), QStringLiteral("food")},
        {QStringLiteral("Health"), QStringLiteral("health")},
        {QStringLiteral("General"), QStringLiteral("general")},
    };
    return kMap;
}

// Steps 3, schema 12 and the digest "ab" give "steps 3; schema 12; data ab". The arg call with
// several strings fills all places at once, so a percent sign inside the digest is not taken for a
// placeholder.
QString DataMigrationService::inputsMark(int stepsRevision, int schemaVersion, const QString& dataDigest)
{
    return QStringLiteral("steps %1; schema %2; data %3")
        .arg(QString::number(stepsRevision), QString::number(schemaVersion), dataDigest);
}

bool DataMigrationService::forgetCompletion(ModelContext& context)
{
    // Whether the key then reads as absent or as empty, it differs from what inputsMark builds,
    // which begins with "steps", so the next startup runs the steps again.
    return context.setMetaValue(QLatin1String(completionKey), QString());
}

bool DataMigrationService::runStartupMigrations(ModelContext& context, QSet<QUuid>* changedPrompts,
                                                const std::function<bool()>& stop)
{
    // The steps only undo shapes that older builds wrote or that data this
    // build judges by has since redefined; once they completed under the same
    // inputs, records written since are in shape already.
    const QString mark =
        inputsMark(kStepsRevision, StoreSchema::currentVersion(context.database()), m_dataDigest);
    const std::optional<QString> lastClean = context.metaValue(QLatin1String(completionKey));
    // A change in the step revision, the schema version or the data digest alters the string and
    // brings back all the steps, not just the one it concerns. A missing mark does the same.
    const bool scan = !lastClean || *lastClean != mark;
    if (scan) {
        Run run;
        run.changedPrompts = changedPrompts;
        run.stop = stop;
        // The steps reach this stack object through m_run, so the pointer has to be reset before
        // `run` goes out of scope.
        m_run = &run;
        // The order matters. migrateLegacyTags builds relations from the old text first,
        // cleanupJunkTags then judges them, and the translations come last so that they also reach
        // tag records the two steps before have just written.
        for (auto step : {&DataMigrationService::migrateImageCaptureTypes, &DataMigrationService::migrateLegacyCategories,
                          &DataMigrationService::migrateLegacyTags, &DataMigrationService::cleanupJunkTags,
                          &DataMigrationService::enrichTagTranslations}) {
            if (!run.goOn())
                break;
            (this->*step)(context);
        }
        m_run = nullptr;
        // A failed step leaves the mark as it was, so the next launch tries again.
        if (!run.failed)
            context.setMetaValue(QLatin1String(completionKey), mark);
    }
    // Runs with or without a scan, and after a failed pass as well; only a stop request skips it.
    if (!stop || !stop())
        SmartTagEngine::cleanupOrphanTags(context);
    // Tells whether a scan was due, not whether it succeeded: a failed or stopped pass returns
    // true as well.
    return scan;
}

int DataMigrationService::migrateImageCaptureTypes(ModelContext& context)
{
    // Stands in when the step is called outside runStartupMigrations. A failure is then noted only
    // in this local object and the caller sees just the count. The other steps do the same.
    Run local;
    Run& run = m_run ? *m_run : local;
    Database& db = context.database();
    // A raw type other than the two image ones reads as "text".
    return writeInPages(
        context, run, "SELECT rowid, id FROM prompt_item WHERE rowid > ?1 AND image_file_path IS NOT NULL"
            " AND capture_type_raw NOT IN ('textWithScreenshot', 'screenshot') ORDER BY rowid LIMIT ?2",
        [&](const Statement& row, QList<PlannedWrite>& writes) {
            const QUuid id = row.uuid(1);
            // The UPDATE repeats the conditions of the page query, because the prompt may lose its
            // image or get an image type between the read and the transaction. It then matches no
            // row and counts as 0.
            writes.append({id, [&db, id] {
                               return runUpdate(db,
                                                "UPDATE prompt_item SET capture_type_raw = 'textWithScreenshot'"
                                                " WHERE id = ? AND image_file_path IS NOT NULL"
                                                " AND capture_type_raw NOT IN ('textWithScreenshot', 'screenshot')",
                                                [&id](Statement& st) { st.bindUuid(1, id); });
                           }});
            return true;
        });
}

int DataMigrationService::migrateLegacyCategories(ModelContext& context)
{
    Run local;
    Run& run = m_run ? *m_run : local;
    Database& db = context.database();
    return writeInPages(
        context, run, "SELECT rowid, id, category FROM prompt_item WHERE rowid > ?1 ORDER BY rowid LIMIT ?2",
        [&](const Statement& row, QList<PlannedWrite>& writes) {
            const QString category = row.text(2);
            const auto key = legacyCategoryMap().constFind(category);
            // A category that is not an old display name, such as "code", needs no write and stays
            // as it is.
            if (key == legacyCategoryMap().constEnd())
                return true;
            const QUuid id = row.uuid(1);
            // The old value is part of the WHERE clause, so a category picked after the read is
            // not overwritten: "Код" becomes "code" only while the row still says "Код".
            writes.append({id, [&db, id, category, to = key.value()] {
                               return runUpdate(db, "UPDATE prompt_item SET category = ? WHERE id = ? AND category = ?",
                                                [&](Statement& st) {
                                                    st.bind(1, to);
                                                    st.bindUuid(2, id);
                                                    st.bind(3, category);
                                                });
                           }});
            return true;
        });
}

int DataMigrationService::migrateLegacyTags(ModelContext& context)
{
    Run local;
    Run& run = m_run ? *m_run : local;
    Database& db = context.database();
    return writeInPages(
        context, run, // Only a relation that was never set: an empty one is the user's.
            "SELECT rowid, id, tags_storage FROM prompt_item WHERE rowid > ?1 AND NOT tags_relation_set"
            " AND tags_storage <> '' ORDER BY rowid LIMIT ?2",
        [&](const Statement& row, QList<PlannedWrite>& writes) {
            // Each line holds one tag name, so "code", a line of blanks and "web" give two
            // records.
            const QString storage = row.text(2);
            QList<TagEntity> records;
            for (const QString& piece : storage.split(u'\n', Qt::SkipEmptyParts)) {
                // A line of blanks would give a record with an empty name.
                if (TagText::trimmed(piece).isEmpty())
                    continue;
                records.append(m_engine.createTagEntity(piece));
            }
            // Storage made up of blank lines alone plans no write. The relation stays unset, since
            // an empty one would read as the user's own choice.
            if (records.isEmpty())
                return true;
            const QUuid id = row.uuid(1);
            // The write runs after this row callback has returned, so the row's values and the
            // records are captured by copy.
            writes.append({id, [&db, &context, id, storage, records] {
                               // Both the unset relation and the exact storage text must still
                               // hold. No matching row means that the prompt is gone or altered
                               // and counts as 0, while a database error gives -1 and ends the
                               // batch.
                               Statement still = db.prepare("SELECT 1 FROM prompt_item WHERE id = ?"
                                                            " AND NOT tags_relation_set AND tags_storage = ?");
                               still.bindUuid(1, id);
                               still.bind(2, storage);
                               const Statement::Step step = still.step();
                               if (step == Statement::Step::Error)
                                   return -1;
                               if (step == Statement::Step::Done)
                                   return 0;
                               return context.replaceTags(id, records) ? 1 : -1;
                           }});
            return true;
        });
}

int DataMigrationService::cleanupJunkTags(ModelContext& context)
{
    Run local;
    Run& run = m_run ? *m_run : local;
    Database& db = context.database();

    // First the prompts that may hold a junk tag, from the names alone: those
    // of linked tag records, and the lines of prompts without a relation.
    QHash<QString, bool> junk;
    // The same names recur across prompts, so each verdict is remembered and isJunkTag runs once
    // per spelling. The key is case-sensitive: "Web" and "web" are judged separately.
    const auto isJunk = [&junk](const QString& name) {
        auto it = junk.constFind(name);
        if (it == junk.constEnd())
            it = junk.insert(name, SmartTagEngine::isJunkTag(name));
        return it.value();
    };
    // Keeps the order in which prompts were found, while `seen` drops repeats: a prompt with three
    // junk tags turns up three times in the first query.
    QList<QUuid> candidates;
    QSet<QUuid> seen;
    const auto note = [&](const QUuid& id) {
        if (!seen.contains(id)) {
            seen.insert(id);
            candidates.append(id);
        }
    };
    bool read = StorePages::forEach(
        db,
        "SELECT rowid, prompt_id, canonical FROM tag_entity WHERE rowid > ?1 AND prompt_id IS NOT NULL"
        " ORDER BY rowid LIMIT ?2",
        [&](const Statement& row) {
            if (isJunk(row.text(2)))
                note(row.uuid(1));
            return true;
        });
    // Not tried when the first read failed, since the step gives up in that case anyway.
    read = read
        && StorePages::forEach(
               db,
               "SELECT rowid, id, tags_storage FROM prompt_item WHERE rowid > ?1 AND NOT tags_relation_set"
               " AND tags_storage <> '' ORDER BY rowid LIMIT ?2",
               [&](const Statement& row) {
                   for (const QString& name : row.text(2).split(u'\n', Qt::SkipEmptyParts)) {
                       // One junk name makes the prompt a candidate, so the remaining lines need
                       // no look; planJunkCleanup judges all the names again.
                       if (isJunk(name)) {
                           note(row.uuid(1));
                           break;
                       }
                   }
                   return true;
               });
    if (!read) {
        // A partial list of candidates is not worked on. The failed run leaves the mark unset, so
        // a later startup scans again from the beginning.
        run.failed = true;
        return 0;
    }

    // Then each of them whole, planned outside a transaction (its text is
    // read and ranked) and written in batches if it is still as judged.
    int changed = 0;
    QList<PlannedWrite> writes;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QUuid id = candidates[i];
        const std::optional<PromptItem> before = context.fetchPrompt(id);
        if (!before) {
            // The prompt is missing either because it was deleted since the scan or because it
            // could not be read. lastError tells the two apart, and only a read error fails the
            // run.
            run.failed = run.failed || !context.lastError().isEmpty();
            continue;
        }
        std::optional<std::pair<PromptItem, QList<TagEntity>>> plan = planJunkCleanup(*before);
        if (plan) {
            // `judged` is a copy of the prompt as it was when the plan was made, kept so that the
            // write can compare it with the record found inside the transaction.
            writes.append({id, [&context, id, judged = *before, plan = std::move(*plan)] {
                               std::optional<PromptItem> now = context.fetchPrompt(id);
                               if (!now)
                                   return context.lastError().isEmpty() ? 0 : -1;
                               if (now->tagsStorage != judged.tagsStorage
                                   || now->hasTagsRelation() != judged.hasTagsRelation()
                                   || idsOf(now->tagsRelation) != idsOf(judged.tagsRelation)
                                   || canonicalsOf(now->tagsRelation) != canonicalsOf(judged.tagsRelation))
                                   return 0; // the user changed its tags meanwhile
                               // Only the tag text comes from the plan. The other fields are
                               // written back as just read, so an edit made to them since the
                               // judging is kept.
                               now->tagsStorage = plan.first.tagsStorage;
                               // The conditional covers both calls: if either fails the result is
                               // -1 and the batch is given up, so the tag text and the relation do
                               // not drift apart.
                               return context.updatePrompt(*now) && context.replaceTags(id, plan.second) ? 1 : -1;
                           }});
        }
        if (writes.size() >= kJunkBatch || i + 1 == candidates.size()) {
            changed += runWrites(context, writes, run.failed, run.changedPrompts);
            if (!run.goOn())
                break;
        }
    }
    return changed;
}

// Works on its own copy of the prompt and writes nothing to the store. It returns that copy with
// its new tag text and the relation to go with it, or nothing when no name is junk. The names that
// pass stay in order, free places up to kMaxTags are filled from the prompt's text, and existing
// records are reused for names that remain.
std::optional<std::pair<PromptItem, QList<TagEntity>>> DataMigrationService::planJunkCleanup(PromptItem prompt)
{
    QStringList names;
    // A relation that has been set decides even when it is empty; the tag text is read only for a
    // prompt that never had one.
    if (prompt.hasTagsRelation()) {
        for (const TagEntity& tag : std::as_const(prompt.tagsRelation))
            names.append(tag.canonical);
    } else {
        names = prompt.tagsStorage.split(u'\n', Qt::SkipEmptyParts);
    }
    if (names.isEmpty())
        return std::nullopt;
    QStringList kept;
    for (const QString& name : std::as_const(names)) {
        if (!SmartTagEngine::isJunkTag(name))
            kept.append(name);
    }
    // Equal sizes mean that nothing was dropped, so a prompt without junk is not topped up even
    // when it has fewer than eight tags.
    if (kept.size() == names.size())
        return std::nullopt;

    std::optional<QString> stored;
    // A screenshot's text file is passed over and ocrText is used instead. For other prompts
    // ocrText is the fallback when no text was loaded; the test is for presence, so a loaded text
    // that is empty is not replaced.
    if (prompt.captureType() != PromptCaptureType::screenshot && prompt.textFilePath)
        stored = m_files.loadText(*prompt.textFilePath);
    const QString text = stored ? *stored : prompt.ocrText.value_or(QString());
    if (!text.isEmpty() && kept.size() < kMaxTags) {
        const QString language = m_engine.detectLanguage(text);
        // Eight names of which two were junk leave six, so at most two candidates are added.
        // Looking at up to eight leaves spares for those that repeat a kept name.
        const QStringList candidates = m_engine.rankCandidates(text, language).mid(0, kMaxTags);
        for (const QString& candidate : candidates) {
            if (kept.size() >= kMaxTags)
                break;
            if (!containsIgnoringCase(kept, candidate))
                kept.append(candidate);
        }
    }

    QList<TagEntity> relation;
    QStringList covered;
    // Reusing a record keeps its id and translations. Two records whose names differ only in case
    // both stay, as `covered` is not consulted here.
    for (const TagEntity& tag : std::as_const(prompt.tagsRelation)) {
        if (containsIgnoringCase(kept, tag.canonical)) {
            relation.append(tag);
            covered.append(tag.canonical);
        }
    }
    // Gives a record to each kept name that has none yet. As `covered` grows in the loop, "Code"
    // and "code" among the kept names lead to one new record, not two.
    for (const QString& name : std::as_const(kept)) {
        if (containsIgnoringCase(covered, name))
            continue;
        relation.append(m_engine.createTagEntity(name));
        covered.append(name);
    }
    prompt.tagsStorage = kept.join(u'\n');
    return std::make_pair(std::move(prompt), std::move(relation));
}

int DataMigrationService::enrichTagTranslations(ModelContext& context)
{
    Run local;
    Run& run = m_run ? *m_run : local;
    Database& db = context.database();
    // Two lookups in a row: `reverse` takes a lower-case name to its English form, and `multi`
    // takes that form to its translations by language.
    const auto& reverse = SmartTagEngine::reverseIndex();
    const auto& multi = SmartTagEngine::multiLangMap();
    return writeInPages(
        context, run, "SELECT rowid, id, canonical, translations_data, prompt_id FROM tag_entity WHERE rowid > ?1"
                " ORDER BY rowid LIMIT ?2",
        [&](const Statement& row, QList<PlannedWrite>& writes) {
            const QString canonical = row.text(2);
            // Only dictionary tags get anything here.
            const auto english = reverse.constFind(canonical.toLower());
            if (english == reverse.constEnd())
                return true;
            const auto entry = multi.constFind(english.value());
            if (entry == multi.constEnd())
                return true;
            // A temporary record that serves only to decode the stored translations; it is not
            // saved itself.
            TagEntity tag;
            tag.canonical = canonical;
            tag.setTranslationsData(row.text(3));
            const QString before = tag.translationsData();
            TagEntity::Translations dict = tag.translations();
            const bool cyrillicName = TagText::containsCyrillic(canonical);
            bool touched = false;
            for (const QString& language : SmartTagEngine::supportedLanguages()) {
                const QString current = dict.value(language);
                // A filled entry is left alone unless the name has Cyrillic letters and the entry
                // has none. That also catches proper ones: "код" with "code" under English is
                // looked up again, and if the dictionary gives "code" once more, the comparison
                // with `current` below skips it.
                if (!current.isEmpty() && !(cyrillicName && !TagText::containsCyrillic(current)))
                    continue;
                const QString value = language == QLatin1String("en") ? english.value() : entry->value(language);
                // A translation equal to the tag's own name adds nothing. The comparison is
                // case-sensitive, so a tag named "Code" can still get "code".
                if (value.isEmpty() || value == canonical)
                    continue;
                // Writing a value that is already there would rewrite the
                // store for nothing.
                if (value == current)
                    continue;
                dict.insert(language, value);
                touched = true;
            }
            if (!touched)
                return true;
            const QString after = TagEntity::encode(dict);
            // The name and the translations must still be as they were read; a tag that was
            // renamed or given other translations meanwhile matches no row and keeps what it has.
            writes.append({row.optionalUuid(4), [&db, id = row.uuid(1), canonical, before, after] {
                               return runUpdate(db,
                                                "UPDATE tag_entity SET translations_data = ? WHERE id = ?"
                                                " AND canonical = ? AND translations_data = ?",
                                                [&](Statement& st) {
                                                    st.bind(1, after);
                                                    st.bindUuid(2, id);
                                                    st.bind(3, canonical);
                                                    st.bind(4, before);
                                                });
                           }});
            return true;
        });
}

void DataMigrationService::enrichTagTranslationsWithAI(AppModelContainer& container, std::function<void()> finished)
{
    // Lives on the heap because the work may outlast this call, and it is released by the handler
    // below.
    auto* run = new TagTranslationEnrichment(container, m_engine);
    // Connected before start(), so a finish signalled from within start() is not missed. The
    // callback may be empty. deleteLater puts the destruction off until control is back in the
    // event loop, as the object is still emitting its signal here.
    QObject::connect(run, &TagTranslationEnrichment::finished, run, [run, finished = std::move(finished)] {
        if (finished)
            finished();
        run->deleteLater();
    });
    run->start();
}

} // namespace kestrum
