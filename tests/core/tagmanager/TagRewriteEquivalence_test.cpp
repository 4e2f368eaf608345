#include "TagLibraryFixture.h"
#include "core/library/SameText.h"
#include "core/librarywindow/LibraryRows.h"
#include "core/librarywindow/LibraryRowsEdit.h"
#include "core/store/Database.h"
#include "core/store/ModelContext.h"
#include "core/store/Statement.h"
#include "core/tagmanager/TagOperations.h"
#include "core/tagmanager/TagWriteJob.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace kestrum;
using kestrum::test::PromptSpec;
using kestrum::test::TagLibraryFixture;

// Named: the test programs are built as one unit per folder.
namespace tag_rewrite {

// The rename and delete as they were written first: each owning prompt
// fetched whole and its relation and tag lines rewritten one by one. The
// statements over sets of records must leave the same store.
namespace reference {

QHash<QUuid, TagEntity> storedRecords(ModelContext& context, const QList<QUuid>& ids)
{
    QHash<QUuid, TagEntity> stored;
    const QList<TagEntity> all = context.fetchAllTags().value();
    for (const TagEntity& tag : all) {
        if (ids.contains(tag.id))
            stored.insert(tag.id, tag);
    }
    return stored;
}

QList<QUuid> owners(const QHash<QUuid, TagEntity>& records, const QList<QUuid>& ids)
{
    QList<QUuid> result;
    for (const QUuid& id : ids) {
        const auto it = records.constFind(id);
        if (it != records.constEnd() && it->promptId && !result.contains(*it->promptId))
            result.append(*it->promptId);
    }
    return result;
}

bool rewritePrompt(ModelContext& context, const QUuid& promptId, const QList<TagEntity>& relation)
{
    if (!context.replaceTags(promptId, relation))
        return false;
    QStringList names;
    for (const TagEntity& tag : relation)
        names.append(tag.canonical);
    Statement st = context.database().prepare("UPDATE prompt_item SET tags_storage = ? WHERE id = ?");
    st.bind(1, names.join(u'\n'));
    st.bindUuid(2, promptId);
    return st.run();
}

std::optional<QList<QUuid>> rename(ModelContext& context, const QList<QUuid>& recordIds, const QString& name,
                                   const QString& language, QList<QUuid>* droppedIds)
{
    const QHash<QUuid, TagEntity> records = storedRecords(context, recordIds);
    const auto relabel = [&](TagEntity tag) {
        tag.canonical = name;
        tag.setTranslations({{language, name}});
        return tag;
    };
    const QList<QUuid> promptIds = owners(records, recordIds);
    QSet<QUuid> linked;
    QList<QUuid> dropped;
    for (const QUuid& promptId : promptIds) {
        const PromptItem prompt = context.fetchPrompt(promptId).value();
        bool holdsName = false;
        for (const TagEntity& tag : prompt.tagsRelation) {
            if (!records.contains(tag.id) && sameTagName(tag.canonical, name))
                holdsName = true;
        }
        QList<TagEntity> relation;
        for (const TagEntity& tag : prompt.tagsRelation) {
            if (!records.contains(tag.id)) {
                relation.append(tag);
                continue;
            }
            linked.insert(tag.id);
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
    for (const TagEntity& tag : records) {
        if (!linked.contains(tag.id) && !context.updateTag(relabel(tag)))
            return std::nullopt;
    }
    if (!context.deleteTags(dropped))
        return std::nullopt;
    *droppedIds = dropped;
    return promptIds;
}

std::optional<QList<QUuid>> remove(ModelContext& context, const QList<QUuid>& recordIds)
{
    const QHash<QUuid, TagEntity> records = storedRecords(context, recordIds);
    const QList<QUuid> promptIds = owners(records, recordIds);
    for (const QUuid& promptId : promptIds) {
        const PromptItem prompt = context.fetchPrompt(promptId).value();
        QList<TagEntity> kept;
        for (const TagEntity& tag : prompt.tagsRelation) {
            if (!records.contains(tag.id))
                kept.append(tag);
        }
        if (!rewritePrompt(context, promptId, kept))
            return std::nullopt;
    }
    if (!context.deleteTags(records.keys()))
        return std::nullopt;
    return promptIds;
}

} // namespace reference

// Every column of a table, one line a row, in a fixed order.
QStringList dump(Database& db, const char* sql)
{
    QStringList lines;
    Statement st = db.prepare(sql);
    while (st.step() == Statement::Step::Row)
        lines.append(st.text(0));
    return lines;
}

// What a rewrite leaves in the store that anything reads.
struct StoreState {
    QStringList tags;
    QStringList prompts;
    QStringList changedPrompts; // logged since the write began
    qint64 serialRaise = 0;

    bool operator==(const StoreState&) const = default;
};

qint64 serial(Database& db)
{
    Statement st = db.prepare("SELECT value FROM store_meta WHERE key = 'write_serial'");
    return st.step() == Statement::Step::Row ? st.integer(0) : -1;
}

qint64 lastChange(Database& db)
{
    Statement st = db.prepare("SELECT coalesce(max(seq), 0) FROM prompt_change");
    return st.step() == Statement::Step::Row ? st.integer(0) : -1;
}

StoreState stateSince(Database& db, qint64 serialBefore, qint64 changeBefore)
{
    StoreState state;
    state.tags = dump(db, "SELECT id || '|' || canonical || '|' || translations_data || '|' || created_at || '|' "
                          "|| color_hex || '|' || coalesce(prompt_id, '-') || '|' || position "
                          "FROM tag_entity ORDER BY id");
    state.prompts = dump(db, "SELECT id || '|' || title || '|' || category || '|' || source_app || '|' || "
                             "tags_storage || '|' || tags_relation_set || '|' || is_archived "
                             "FROM prompt_item ORDER BY id");
    Statement changed = db.prepare("SELECT DISTINCT prompt_id FROM prompt_change WHERE seq > ? ORDER BY 1");
    changed.bind(1, changeBefore);
    while (changed.step() == Statement::Step::Row)
        state.changedPrompts.append(changed.text(0));
    // How often the serial went up is not kept: only that it did.
    state.serialRaise = serial(db) > serialBefore ? 1 : 0;
    return state;
}

QList<LibraryRecord> rowsById(QList<LibraryRecord> rows)
{
    std::sort(rows.begin(), rows.end(), [](const LibraryRecord& a, const LibraryRecord& b) { return a.id < b.id; });
    return rows;
}

} // namespace tag_rewrite

using namespace tag_rewrite;

class TagRewriteEquivalenceTest : public TagLibraryFixture {
protected:
    // Records with these exact stored names (letter case and normal form count).
    QList<QUuid> recordsStoredAs(const QStringList& names)
    {
        QList<QUuid> ids;
        const QList<TagEntity> all = context().fetchAllTags().value();
        for (const TagEntity& tag : all) {
            for (const QString& name : names) {
                if (tag.canonical == name)
                    ids.append(tag.id);
            }
        }
        return ids;
    }

    void addLibrary()
    {
        const QString composed = QString::fromUtf8("caf\xc3\xa9");
        const QString decomposed = QString::fromUtf8("cafe\xcc\x81");
        addPrompt({tag("design", {{"en", "Design"}, {"ru", QString::fromUtf8("дизайн")}}), tag("poetry")});
        addPrompt({tag("poetry"), tag("verse"), tag("other")});               // holds the new name already
        addPrompt({tag("Verse"), tag("x"), tag("poetry")});                   // in another case, before it
        addPrompt({tag("a"), tag(composed), tag("b")}, {.archived = true});
        addPrompt({tag(decomposed), tag("c")}, {.type = "screenshot"});
        addPrompt({tag(composed), tag(decomposed)});                          // both forms, one prompt
        addPrompt({tag("poetry"), tag("Poetry"), tag("z")});                  // two records of the set
        addPrompt({tag("design", {{"de", "Entwurf"}}), tag("Design")});
        addOrphan(tag("poetry"));
        addOrphan(tag(composed));
        // Positions with a gap, as a record deleted on its own leaves them.
        const PromptItem gapped = addPrompt({tag("g1"), tag("gone"), tag("poetry"), tag("g2")});
        EXPECT_TRUE(context().deleteTags(recordsStoredAs({"gone"})));
        addPrompt({tag("untouched"), tag("d")});
        Q_UNUSED(gapped);
    }
};

TEST_F(TagRewriteEquivalenceTest, SetStatementsLeaveWhatPerPromptRewritesLeft)
{
    const QString composed = QString::fromUtf8("caf\xc3\xa9");
    const QString decomposed = QString::fromUtf8("cafe\xcc\x81");
    // Records picked by exact stored name; an empty `to` deletes them.
    struct Case {
        QStringList records;
        QString to;
        const char* language;
    };
    const Case cases[] = {
        {{"poetry", "Poetry"}, "verse", "en"},            // onto a name some prompts hold (any case)
        {{"poetry"}, "poetry", "en"},                      // the same name: translations only
        {{"design", "Design"}, "design", "de"},            // another case, a tag with translations
        {{"design"}, QString::fromUtf8("дизайн"), "ru"},   // onto its own translation
        {{composed}, "latte", "en"},                       // one normal form renamed apart
        {{decomposed}, composed, "en"},                    // onto the other normal form: the same name
        {{"poetry"}, "g2", "fr"},                          // a prompt with a gap in its positions
        {{"poetry", "Poetry"}, QString(), "en"},
        {{composed}, QString(), "en"},
        {{"Verse", "x"}, QString(), "en"},
        {{"nothing stored"}, "new", "en"},
    };
    addLibrary();
    Database& db = context().database();
    for (const Case& c : cases) {
        const QString label = c.records.join(',') + " -> " + (c.to.isEmpty() ? "(delete)" : c.to);
        const QList<QUuid> ids = recordsStoredAs(c.records);
        const QString language = QString::fromLatin1(c.language);

        // Each write inside a transaction that is rolled back after its
        // state was taken, so both start from the same store.
        const auto run = [&](const std::function<bool()>& write, StoreState& state) {
            const qint64 serialBefore = serial(db);
            const qint64 changeBefore = lastChange(db);
            EXPECT_FALSE(context().transaction([&] {
                EXPECT_TRUE(write()) << label.toStdString();
                state = stateSince(db, serialBefore, changeBefore);
                return false;
            }));
        };

        StoreState old;
        QList<QUuid> oldPrompts;
        QList<QUuid> oldDropped;
        run(
            [&] {
                const std::optional<QList<QUuid>> prompts =
                    c.to.isEmpty() ? reference::remove(context(), ids)
                                   : reference::rename(context(), ids, c.to, language, &oldDropped);
                oldPrompts = prompts.value_or(QList<QUuid>{});
                return prompts.has_value();
            },
            old);

        StoreState now;
        QList<QUuid> nowPrompts;
        QList<QUuid> nowDropped;
        QList<LibraryRecord> rows = LibraryRows("en").rows(context().fetchAllPrompts().value());
        QList<LibraryRecord> read;
        run(
            [&] {
                QList<TagOperations::PromptTags> written;
                const std::optional<QList<QUuid>> prompts =
                    c.to.isEmpty() ? TagOperations::removeRecords(context(), ids, &written)
                                   : TagOperations::renameRecords(context(), ids, c.to, language, &nowDropped,
                                                                  &written);
                nowPrompts = prompts.value_or(QList<QUuid>{});
                // The rows take the known change; a whole read gives the same.
                LibraryRowsEdit edit;
                TagWriteJob::retagRows(written, "en", edit);
                QHash<QUuid, qsizetype> positions;
                for (qsizetype i = 0; i < rows.size(); ++i)
                    positions.insert(rows[i].id, i);
                QHash<QUuid, QByteArray> annotations;
                edit.apply(rows, positions, annotations);
                read = LibraryRows("en").rows(context().fetchAllPrompts().value());
                return prompts.has_value();
            },
            now);

        EXPECT_EQ(now.tags, old.tags) << label.toStdString();
        EXPECT_EQ(now.prompts, old.prompts) << label.toStdString();
        EXPECT_EQ(now.changedPrompts, old.changedPrompts) << label.toStdString();
        EXPECT_EQ(now.serialRaise, old.serialRaise) << label.toStdString();
        EXPECT_EQ(nowPrompts, oldPrompts) << label.toStdString();
        EXPECT_EQ(nowDropped, oldDropped) << label.toStdString();
        EXPECT_EQ(rowsById(rows), rowsById(read)) << label.toStdString();
        // The case changed something, except where nothing was named.
        EXPECT_EQ(now.changedPrompts.isEmpty(), c.records == QStringList{"nothing stored"}) << label.toStdString();
    }
}
