/*
 * Checks that the index kept beside the capture library gives the same answers as computing them
 * from the whole library. Writer applies edits, deletes, tag changes and writes from second
 * connections to an IndexFixture, and after them expectEquivalent() compares both ways of
 * answering for a list of probe texts. Further tests look at how the index keeps up: it follows
 * logged changes prompt by prompt, reads the library again when the log has gaps or is too long,
 * and waits for open transactions to end. The rebuilt signal is how the tests tell a full read
 * from a followed change.
 */
#include "IndexFixture.h"

#include <QSignalSpy>
#include <functional>
#include <random>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// The order matters in two ways: random runs turn numbers into these values, and failure traces
// print the number, so editText shows as 4. A new value put in the middle changes what the fixed
// seeds produce.
enum class Op {
    insertText,
    insertSameTime,
    insertScreenshot,
    insertTextWithScreenshot,
    editText,
    // Writes the text file directly, past the file store, so that a cached copy of the text goes
    // stale.
    editOutside,
    deletePrompt,
    restore,
    archive,
    changeCategory,
    changeCaptureType,
    renameTag,
    retag,
    // The foreign operations write through a second connection to the same store, so the fixture's
    // own ModelContext does not carry them out.
    foreignInsert,
    foreignArchive,
    foreignDelete,
    switchLanguage,
    insertTagLines,
    insertOddTags,
};
// Counts from the last value, so an operation added after insertOddTags must replace it here or
// random runs never choose it.
constexpr int kOpCount = int(Op::insertOddTags) + 1;

// The accented and the plain "resume" stand side by side, so folding accents in one computation
// but not in the other would show. One text has a Windows line break, which its probe below writes
// as a plain one.
const QStringList kTexts{QStringLiteral("Plan a garden"), QStringLiteral("Write an email to the team"),
                         QString::fromUtf8("Résumé of the meeting"), QStringLiteral("Resume of the meeting"),
                         QStringLiteral("Line one\r\nline two"), QStringLiteral("Budget for spring")};
// The stored texts in other letter cases, with white space around or another line break, and one
// text that no operation stores, for the answer without a duplicate.
const QStringList kProbes{QStringLiteral("PLAN A GARDEN"), QStringLiteral(" write an email to the team\n"),
                          QString::fromUtf8("résumé of the meeting"), QStringLiteral("resume of the MEETING"),
                          QStringLiteral("line one\nLINE two"), QStringLiteral("budget for spring"),
                          QStringLiteral("never stored")};
// "design" and "Design" differ only in case, so one prompt can carry both, and the last tag is
// outside Latin script.
const QStringList kTags{QStringLiteral("design"), QStringLiteral("Design"), QStringLiteral("rust"),
                        QStringLiteral("ab"), QStringLiteral("travel"), QStringLiteral("budget"),
                        QString::fromUtf8("кошка")};
const QStringList kCategories{QStringLiteral("code"), QStringLiteral("writing"), QStringLiteral("design")};

// Applies writes of every kind to the library of an IndexFixture.
class Writer {
public:
    // The seed fixes the draws, so a failing run can be repeated with the same build. The fixture
    // is held by reference and must outlive the writer.
    Writer(IndexFixture& f, unsigned seed)
        : m_f(f)
        , m_random(seed)
    {
    }

    // Carries out one write. An operation that finds no fitting prompt does nothing, so any order
    // of operations is allowed, even on an empty library. A failed ASSERT only returns from the
    // function it stands in, which is why callers that must stop wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void apply(Op op)
    {
        switch (op) {
        case Op::insertText:
            insert(PromptCaptureType::text, false);
            break;
        case Op::insertSameTime:
            insert(PromptCaptureType::text, true);
            break;
        case Op::insertScreenshot:
            insert(PromptCaptureType::screenshot, false);
            break;
        case Op::insertTextWithScreenshot:
            insert(PromptCaptureType::textWithScreenshot, false);
            break;
        case Op::editText:
            if (const std::optional<PromptItem> p = pickWithText()) {
                // Only the text is saved and this operation updates no prompt, so the index cannot
                // rely on a changed prompt row to notice the new text.
                ASSERT_TRUE(m_f.files.saveText(text(), p->id));
            }
            break;
        case Op::editOutside:
            if (const std::optional<PromptItem> p = pickWithText())
                writeOutside(*p->textFilePath, text().toUtf8());
            break;
        case Op::deletePrompt:
            if (const std::optional<PromptItem> p = pick()) {
                ASSERT_TRUE(m_f.context().deletePrompts({p->id})) << m_f.context().lastError().toStdString();
                // The text has to be loaded before deleteFiles() below removes it, or a later
                // restore would have nothing to put back. A prompt without a text file is kept
                // with an empty text.
                m_deleted.append(Deleted{*p, p->textFilePath ? m_f.files.loadText(*p->textFilePath) : std::nullopt});
                m_f.files.deleteFiles(p->id);
            }
            break;
        case Op::restore:
            if (!m_deleted.isEmpty()) {
                // As a backup restore: the same id, text and (orphaned) tag records.
                const Deleted d = m_deleted.takeAt(qsizetype(m_random() % m_deleted.size()));
                if (d.text) {
                    // The file is written before the prompt is inserted, so the index never sees
                    // the restored prompt without its text.
                    ASSERT_TRUE(m_f.files.saveText(*d.text, d.prompt.id));
                }
                ASSERT_TRUE(m_f.context().insertPrompt(d.prompt)) << m_f.context().lastError().toStdString();
            }
            break;
        case Op::archive:
            // Flips the flag, so a second archive on the same prompt brings it back and both
            // directions are tried.
            update([](PromptItem& p) { p.isArchived = !p.isArchived; });
            break;
        case Op::changeCategory:
            update([this](PromptItem& p) { p.category = pickOf(kCategories); });
            break;
        case Op::changeCaptureType:
            update([this](PromptItem& p) {
                // "Screenshot" differs from "screenshot" only in its capital, so the index and the
                // full computation must read raw types alike. The files stay as they are, so a
                // prompt may claim a type that does not match what it has.
                p.captureTypeRaw = pickOf({QStringLiteral("text"), QStringLiteral("screenshot"),
                                           QStringLiteral("Screenshot"), QStringLiteral("textWithScreenshot")});
            });
            break;
        case Op::renameTag:
            if (std::optional<PromptItem> p = pickWithTags()) {
                // A copy of one of the prompt's tag records is changed and saved under its old id.
                // The prompt itself is not written and its tag lines keep the old name, so the
                // index must connect the change to the prompts that use the tag.
                TagEntity tag = p->tagsRelation[qsizetype(m_random() % p->tagsRelation.size())];
                const QString name = pickOf(kTags) + QStringLiteral("x");
                // The added x keeps new names apart from the unchanged pool, yet two tags can
                // still meet: "design" and "Design" both end up with the canonical name "designx".
                tag.canonical = name.toLower();
                tag.setTranslations({{QStringLiteral("en"), name}});
                ASSERT_TRUE(m_f.context().updateTag(tag));
            }
            break;
        case Op::retag:
            if (std::optional<PromptItem> p = pick()) {
                const QStringList names = tags();
                p->tagsStorage = names.join(QLatin1Char('\n'));
                // The tag records and the tag lines change in one transaction, so the index never
                // sees one without the other. If either write fails, the lambda returns false and
                // neither is kept.
                ASSERT_TRUE(m_f.context().transaction([&] {
                    return m_f.context().replaceTags(p->id, IndexFixture::tagRecords(names))
                           && m_f.context().updatePrompt(*p);
                }));
            }
            break;
        case Op::foreignInsert:
            foreign([this](ModelContext& other) {
                EXPECT_TRUE(other.insertPrompt(m_f.makePrompt(text(), PromptCaptureType::text, pickOf(kCategories),
                                                              tags())));
            });
            break;
        case Op::foreignArchive:
            if (const std::optional<PromptItem> p = pick())
                foreign([&](ModelContext& other) {
                    // The prompt is read through the fixture but the changed copy is written
                    // through the other connection.
                    PromptItem changed = *p;
                    changed.isArchived = !changed.isArchived;
                    EXPECT_TRUE(other.updatePrompt(changed));
                });
            break;
        case Op::foreignDelete:
            // Only the database entry goes. The text file stays behind and the prompt is not
            // remembered for restore, unlike with deletePrompt.
            if (const std::optional<PromptItem> p = pick())
                foreign([&](ModelContext& other) { EXPECT_TRUE(other.deletePrompts({p->id})); });
            break;
        case Op::switchLanguage:
            // Changes no prompt or tag, yet the answers may change because tags have names per
            // language. The draw can also repeat the current language, which must then change
            // nothing.
            UserDefaults::shared().setValue(QStringLiteral("appLanguage"),
                                            pickOf({QStringLiteral("de"), QStringLiteral("en")}));
            break;
        case Op::insertTagLines: {
            // As older libraries kept tags: lines only, no tag records.
            PromptItem p = m_f.makePrompt(text(), PromptCaptureType::text, pickOf(kCategories), {});
            // Builds lines such as "rust", a single space, "travel". The blank line and a possible
            // repeated name must be treated by the index as the full computation treats them.
            p.tagsStorage = (tags() << QStringLiteral(" ") << pickOf(kTags)).join(QLatin1Char('\n'));
            ASSERT_TRUE(m_f.context().insertPrompt(p)) << m_f.context().lastError().toStdString();
            break;
        }
        case Op::insertOddTags: {
            PromptItem p = m_f.makePrompt(text(), PromptCaptureType::text, pickOf(kCategories), {});
            // Gives the prompt one to three odd tags, never none.
            for (unsigned n = 1 + m_random() % 3; n > 0; --n)
                p.tagsRelation.append(oddTag());
            ASSERT_TRUE(m_f.context().insertPrompt(p)) << m_f.context().lastError().toStdString();
            break;
        }
        }
    }

    // The remainder lies between 0 and kOpCount - 1, so every result is a declared operation.
    Op randomOp() { return Op(m_random() % kOpCount); }

private:
    // What a restore needs: the prompt as it was before the deletion and its text, which is empty
    // if there was no text file or it could not be loaded.
    struct Deleted {
        PromptItem prompt;
        std::optional<QString> text;
    };

    // The list must not be empty, since the remainder would divide by zero; all lists passed here
    // are fixed and filled.
    QString pickOf(const QStringList& list) { return list[qsizetype(m_random() % list.size())]; }
    QString text()
    {
        // The same texts again, in other letter cases and with white space around.
        QString t = pickOf(kTexts);
        // One draw in four gives upper case, one in four adds white space, and the remaining half
        // leave the text as it is. This makes duplicates that only a normalised comparison finds.
        switch (m_random() % 4) {
        case 0: return t.toUpper();
        case 1: return QStringLiteral("  ") + t + QStringLiteral("\n");
        default: return t;
        }
    }
    // A tag record whose stored translations miss the language, are empty or
    // are no valid translations at all.
    TagEntity oddTag()
    {
        // In order: no JSON at all, an empty object, an array in place of an object, a number in
        // place of a name, German only, an escaped slash that reads as "design/ux", and an empty
        // German name beside an English one.
        static const QStringList data{QStringLiteral("not json"), QStringLiteral("{}"),
                                      QStringLiteral("[\"design\"]"), QStringLiteral("{\"en\":5}"),
                                      QStringLiteral("{\"de\":\"Reise\"}"), QStringLiteral("{\"en\":\"design\\/ux\"}"),
                                      QStringLiteral("{\"de\":\"\",\"en\":\"Travel\"}")};
        TagEntity tag(QUuid::createUuid(), pickOf({QStringLiteral("travel"), QStringLiteral("design"),
                                                   QStringLiteral("budget")}),
                      {}, QDateTime::currentDateTimeUtc(), {});
        // Stores the string as it is, which setTranslations() could not do since it takes
        // languages and names.
        tag.setTranslationsData(pickOf(data));
        return tag;
    }
    QStringList tags()
    {
        QStringList names;
        // Draws zero to three names with repeats allowed, so prompts without tags and with the
        // same tag twice both occur.
        for (unsigned n = m_random() % 4; n > 0; --n)
            names.append(pickOf(kTags));
        return names;
    }
    void insert(PromptCaptureType type, bool sameTime)
    {
        ASSERT_TRUE(m_f.context().insertPrompt(m_f.makePrompt(text(), type, pickOf(kCategories), tags(), sameTime)));
    }
    // Chooses among the prompts as they are stored now, so changes from other connections are seen
    // and a deleted prompt is not picked. With no match it returns nothing before the remainder
    // could divide by zero.
    std::optional<PromptItem> pickWhere(const std::function<bool(const PromptItem&)>& fits)
    {
        QList<PromptItem> candidates;
        for (const PromptItem& p : m_f.prompts())
            if (fits(p))
                candidates.append(p);
        if (candidates.isEmpty())
            return std::nullopt;
        return candidates[qsizetype(m_random() % candidates.size())];
    }
    std::optional<PromptItem> pick()
    {
        return pickWhere([](const PromptItem&) { return true; });
    }
    std::optional<PromptItem> pickWithText()
    {
        return pickWhere([](const PromptItem& p) { return p.textFilePath.has_value(); });
    }
    std::optional<PromptItem> pickWithTags()
    {
        return pickWhere([](const PromptItem& p) { return !p.tagsRelation.isEmpty(); });
    }
    // Changes a copy of a random prompt and then saves it; with an empty library the change is not
    // called.
    void update(const std::function<void(PromptItem&)>& change)
    {
        if (std::optional<PromptItem> p = pick()) {
            change(*p);
            ASSERT_TRUE(m_f.context().updatePrompt(*p));
        }
    }
    void foreign(const std::function<void(ModelContext&)>& write)
    {
        std::unique_ptr<Database> db = m_f.otherConnection();
        ASSERT_TRUE(db);
        // Declared after the connection it refers to, so it is destroyed first. Both are gone when
        // this function returns, and nothing of the second connection lasts beyond its one write.
        ModelContext other(*db);
        write(other);
    }

    IndexFixture& m_f;
    std::mt19937 m_random;
    // Belongs to the writer, not to the library: only deletions made through deletePrompt can be
    // restored.
    QList<Deleted> m_deleted;
};

struct Sequence {
    const char* name;
    QList<Op> ops;
};

} // namespace

TEST(CaptureLibraryIndex, AnswersAsTheFullComputationsAfterEachWrite)
{
    // Each list begins with inserts, because the later operations pick from existing prompts and
    // would otherwise do nothing.
    const Sequence sequences[] = {
        {"inserts of every type, ties included",
         {Op::insertText, Op::insertText, Op::insertSameTime, Op::insertScreenshot, Op::insertTextWithScreenshot,
          Op::insertText, Op::insertSameTime}},
        {"edits in the application and outside it",
         {Op::insertText, Op::insertText, Op::editText, Op::editOutside, Op::editOutside, Op::editText}},
        {"delete and restore",
         {Op::insertText, Op::insertText, Op::insertText, Op::deletePrompt, Op::deletePrompt, Op::restore,
          Op::restore}},
        {"archive, category and type changes",
         {Op::insertText, Op::insertText, Op::archive, Op::changeCategory, Op::changeCaptureType, Op::archive,
          Op::changeCaptureType}},
        {"tag renames and new tags",
         {Op::insertText, Op::insertText, Op::renameTag, Op::retag, Op::renameTag, Op::switchLanguage,
          Op::renameTag}},
        {"tags as lines and odd translations, read again after another connection wrote",
         {Op::insertTagLines, Op::insertOddTags, Op::insertOddTags, Op::insertOddTags, Op::foreignInsert,
          Op::switchLanguage, Op::insertTagLines, Op::retag, Op::foreignArchive, Op::switchLanguage}},
        {"another connection writing",
         {Op::insertText, Op::foreignInsert, Op::foreignArchive, Op::insertText, Op::foreignDelete,
          Op::foreignInsert, Op::editText}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Each sequence gets a fresh library and a writer with the same seed, so a failure does
        // not depend on the sequences before it.
        IndexFixture f;
        Writer writer(f, 7);
        for (const Op op : sequence.ops) {
            SCOPED_TRACE(int(op));
            ASSERT_NO_FATAL_FAILURE(writer.apply(op));
            // Comparing after every single write ties a difference to the operation named in the
            // trace.
            ASSERT_NO_FATAL_FAILURE(f.expectEquivalent(kProbes));
        }
    }
}

TEST(CaptureLibraryIndex, AnswersAsTheFullComputationsAfterRandomWrites)
{
    for (unsigned seed : {11u, 12u, 13u, 14u}) {
        SCOPED_TRACE(seed);
        IndexFixture f;
        Writer writer(f, seed);
        // Six texts to begin with, so that the first random edits and deletes have something to
        // work on.
        for (int i = 0; i < 6; ++i)
            writer.apply(Op::insertText);
        for (int step = 0; step < 40; ++step) {
            const Op op = writer.randomOp();
            SCOPED_TRACE(int(op));
            ASSERT_NO_FATAL_FAILURE(writer.apply(op));
            // Several writes between look-ups, as between two captures.
            if (step % 3 == 2) {
                // Runs after steps 2, 5 and so on up to 38, so the index has to take in three
                // writes at a time.
                ASSERT_NO_FATAL_FAILURE(f.expectEquivalent(kProbes));
            }
        }
        // Step 39 comes after the last comparison in the loop, so its write is checked only here.
        f.expectEquivalent(kProbes);
    }
}

TEST(CaptureLibraryIndex, ATextEditedOutsideTheApplicationIsMatchedByItsNewContent)
{
    IndexFixture f;
    const PromptItem p = f.makePrompt(QStringLiteral("Alpha"), PromptCaptureType::text, "code", {});
    ASSERT_TRUE(f.context().insertPrompt(p));
    // This look-up makes the index take in the old text before the file changes, so the test
    // cannot pass merely because "Alpha" was never read.
    ASSERT_EQ(f.indexedDuplicate(QStringLiteral("alpha")), p.id);

    // Neither the database nor the file store is told, so the index has to find the change in the
    // file itself.
    writeOutside(*p.textFilePath, "Beta\r\n");
    EXPECT_EQ(f.indexedDuplicate(QStringLiteral("BETA")), p.id);
    EXPECT_EQ(f.indexedDuplicate(QStringLiteral("alpha")), std::nullopt);
    // The line break is ignored only when texts are compared; loading returns the file's content
    // unchanged.
    EXPECT_EQ(f.files.loadText(*p.textFilePath), QStringLiteral("Beta\r\n")) << "the stale cached text was dropped";
}

TEST(CaptureLibraryIndex, LookUpsInsideAnOpenTransactionWaitForItsEnd)
{
    IndexFixture f;
    // Without this the first full read could pick up the prompts below after the commit, and the
    // test would say nothing about following a transaction.
    f.indexedContext(); // the first read is done
    const PromptItem kept = f.makePrompt(QStringLiteral("kept"), PromptCaptureType::text, "code", {"design"});
    const PromptItem dropped = f.makePrompt(QStringLiteral("dropped"), PromptCaptureType::text, "code", {"rust"});
    // Stays empty until the callback has run, which tells "not answered yet" from "answered, no
    // duplicate".
    std::optional<bool> duplicateOfDropped;
    QFuture<TagLibraryContext> future;
    ASSERT_TRUE(f.context().transaction([&] {
        EXPECT_TRUE(f.context().insertPrompt(kept));
        // A savepoint that is rolled back: its prompt never existed.
        EXPECT_FALSE(f.context().transaction([&] {
            EXPECT_TRUE(f.context().insertPrompt(dropped));
            // Returning false rolls back the inner transaction only; the outer one goes on and
            // commits the kept prompt.
            return false;
        }));
        f.index->whenCurrent(
            [&] { duplicateOfDropped = f.index->findDuplicate(QStringLiteral("dropped")).has_value(); });
        // The future is only stored here. Waiting for it inside the transaction would block the
        // thread that still has to commit.
        future = f.index->libraryContext();
        EXPECT_FALSE(duplicateOfDropped.has_value()) << "answered before the commit";
        return true;
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished() && duplicateOfDropped.has_value(); }, 60000));
    // A cancelled future also counts as finished but holds no result, so this is checked before
    // result() is called.
    ASSERT_EQ(future.resultCount(), 1);
    // One prompt and one use of "design" show that the kept prompt was counted once and that
    // nothing of the rolled back one, its "rust" tag included, got in.
    EXPECT_EQ(future.result().promptCount(), 1);
    EXPECT_EQ(future.result().tagUsages(), (QHash<QString, qint64>{{"design", 1}}));
    EXPECT_FALSE(*duplicateOfDropped);
    EXPECT_EQ(f.indexedDuplicate(QStringLiteral("KEPT")), kept.id);
}

TEST(CaptureLibraryIndex, ReadingTheLibraryAddsNoTextToTheFileStoresCache)
{
    struct Row {
        const char* name;
        // What the index reads: the texts it hashes or compares.
        std::function<void(IndexFixture&)> read;
    };
    const Row rows[] = {
        {"the read at launch", [](IndexFixture& f) { f.indexedContext(); }},
        {"a read after the whole library changed elsewhere",
         [](IndexFixture& f) {
             f.indexedContext();
             std::unique_ptr<Database> other = f.otherConnection();
             // Touches every prompt without changing any text. The look-up before it completes the
             // first read, so the one after it has to deal with a library changed elsewhere.
             ASSERT_TRUE(other && other->exec("UPDATE prompt_item SET rating = 1"));
             f.indexedContext();
         }},
        {"the duplicate test among prompts with the same text",
         [](IndexFixture& f) { EXPECT_TRUE(f.indexedDuplicate(QStringLiteral("plan a GARDEN")).has_value()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IndexFixture f;
        QStringList paths;
        for (const QString& text : {QStringLiteral("Plan a garden"), QStringLiteral("Plan a garden"),
                                    QStringLiteral("Budget for spring")}) {
            const PromptItem p = f.makePrompt(text, PromptCaptureType::text, "code", {"design"});
            ASSERT_TRUE(f.context().insertPrompt(p));
            paths.append(*p.textFilePath);
            // Creating the prompt may leave its text in the cache. It is removed here so that a
            // text found there at the end can only have come from the index's reading.
            f.files.removeCachedText(*p.textFilePath);
        }

        row.read(f);

        // The texts were read (the duplicate is found above) but not kept.
        for (const QString& path : std::as_const(paths))
            EXPECT_EQ(f.files.cachedText(path), std::nullopt) << path.toStdString();
    }
}

namespace {

// Counts the rows of the change log that have not been deleted yet. A count query gives one row
// even for an empty table, so any other step result is an error.
qint64 loggedEntries(IndexFixture& f)
{
    Statement st = f.context().database().prepare("SELECT count(*) FROM prompt_change");
    EXPECT_EQ(st.step(), Statement::Step::Row) << st.errorMessage().toStdString();
    return st.integer(0);
}

// Runs `write` on a connection of its own to the fixture's store.
void otherWrites(IndexFixture& f, const std::function<void(ModelContext&, Database&)>& write)
{
    std::unique_ptr<Database> db = f.otherConnection();
    ASSERT_TRUE(db);
    ModelContext other(*db);
    // Passes the raw connection as well, so that a write can be plain SQL as well as a
    // ModelContext call.
    write(other, *db);
}

} // namespace

// Renames, deletes and edits made on worker connections are applied prompt by
// prompt, as this connection's own writes are.
TEST(CaptureLibraryIndex, FollowsWritesOfOtherConnectionsWithoutReadingTheLibraryAgain)
{
    IndexFixture f;
    Writer writer(f, 21);
    for (int i = 0; i < 5; ++i)
        writer.apply(Op::insertText);
    f.expectEquivalent(kProbes); // the read at launch is done
    // Made after the first read, so any signal it counts is a further full read.
    QSignalSpy rebuilt(f.index.get(), &CaptureLibraryIndex::rebuilt);

    // The writes run in this order on one library and build on each other. The fixed positions up
    // to 2 need at least three prompts, which the five inserts above provide.
    const struct {
        const char* write;
        std::function<void(ModelContext&, Database&)> run;
    } writes[] = {
        {"a tag renamed",
         [&](ModelContext& other, Database&) {
             // Renames the first tag found and returns at once. The seed has to give at least one
             // prompt a tag; otherwise the test fails here instead of passing without a rename.
             const QList<PromptItem> prompts = f.prompts();
             for (const PromptItem& p : prompts)
                 for (TagEntity tag : p.tagsRelation) {
                     tag.canonical = QStringLiteral("renamed");
                     tag.setTranslations({{QStringLiteral("en"), QStringLiteral("Renamed")}});
                     ASSERT_TRUE(other.updateTag(tag));
                     return;
                 }
             FAIL() << "no prompt has tags";
         }},
        {"a category renamed",
         [&](ModelContext&, Database& db) {
             // One statement changes every prompt that shares the chosen category. It goes past
             // ModelContext, so the index must learn of it without help from that class.
             ASSERT_TRUE(db.exec("UPDATE prompt_item SET category = 'renamed'"
                                " WHERE category = (SELECT category FROM prompt_item LIMIT 1)"));
         }},
        {"tags replaced",
         [&](ModelContext& other, Database&) {
             // Only the tag records change; the prompt is not updated and keeps its old tag lines.
             ASSERT_TRUE(other.replaceTags(f.prompts()[1].id, IndexFixture::tagRecords({"travel", "budget"})));
         }},
        {"a prompt archived",
         [&](ModelContext& other, Database&) {
             PromptItem p = f.prompts()[2];
             p.isArchived = true;
             ASSERT_TRUE(other.updatePrompt(p));
         }},
        {"a prompt deleted",
         [&](ModelContext& other, Database&) { ASSERT_TRUE(other.deletePrompts({f.prompts()[0].id})); }},
        {"a prompt added",
         [&](ModelContext& other, Database&) {
             ASSERT_TRUE(other.insertPrompt(
                 f.makePrompt(QStringLiteral("Plan a garden"), PromptCaptureType::text, "code", {"design"})));
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.write);
        ASSERT_NO_FATAL_FAILURE(otherWrites(f, w.run));
        ASSERT_NO_FATAL_FAILURE(f.expectEquivalent(kProbes));
        // Equal answers alone would also come from reading everything again, so the missing signal
        // is what proves the change was followed.
        EXPECT_EQ(rebuilt.count(), 0) << "the library was read again";
    }

    // Many small writes: the applied entries are deleted as they go.
    for (int i = 0; i < 40; ++i) {
        ASSERT_NO_FATAL_FAILURE(writer.apply(Op::foreignInsert));
        // Looking up after every insert lets the index apply each change at once, so the log is
        // worked off in small steps.
        f.indexedContext();
    }
    ASSERT_NO_FATAL_FAILURE(f.expectEquivalent(kProbes));
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_LT(loggedEntries(f), 64);
}

TEST(CaptureLibraryIndex, ReadsTheLibraryAgainWhenTheChangeLogCannotBeFollowed)
{
    const struct {
        const char* log;
        std::function<void(IndexFixture&)> write;
    } cases[] = {
        {"entries deleted before they were applied",
         [](IndexFixture& f) {
             otherWrites(f, [&](ModelContext& other, Database& db) {
                 ASSERT_TRUE(other.insertPrompt(
                     f.makePrompt(QStringLiteral("Budget for spring"), PromptCaptureType::text, "code", {"rust"})));
                 // Removes the only trace of the insert from the log, so an index that trusted an
                 // empty log would miss the new prompt.
                 ASSERT_TRUE(db.exec("DELETE FROM prompt_change"));
             });
         }},
        {"entries deleted before they were applied, later ones kept",
         [](IndexFixture& f) {
             otherWrites(f, [&](ModelContext& other, Database& db) {
                 ASSERT_TRUE(other.insertPrompt(
                     f.makePrompt(QStringLiteral("Budget for spring"), PromptCaptureType::text, "code", {"rust"})));
                 // Leaves a gap followed by a later entry. Applying just that entry would update
                 // the first prompt and miss the inserted one, so the gap itself has to be
                 // noticed.
                 ASSERT_TRUE(db.exec("DELETE FROM prompt_change"));
                 PromptItem p = f.prompts()[0];
                 p.category = QStringLiteral("writing");
                 ASSERT_TRUE(other.updatePrompt(p));
             });
         }},
        {"more entries than are applied one by one",
         [](IndexFixture& f) {
             otherWrites(f, [&](ModelContext&, Database& db) {
                 // One transaction makes all entries visible together. With four prompts the 700
                 // rounds alone note 2800 entries, and a failed statement returns false and undoes
                 // them all.
                 ASSERT_TRUE(db.transaction([&] {
                     // Each round notes every prompt once.
                     for (int round = 0; round < 700; ++round)
                         if (!db.exec("UPDATE prompt_item SET rating = rating + 1"))
                             return false;
                     // The rounds change only ratings; this last update archives prompts, a change
                     // the comparison afterwards can be sensitive to.
                     return db.exec("UPDATE prompt_item SET is_archived = 1 WHERE category = 'code'");
                 }));
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        IndexFixture f;
        Writer writer(f, 5);
        for (int i = 0; i < 4; ++i)
            writer.apply(Op::insertText);
        f.expectEquivalent(kProbes);
        QSignalSpy rebuilt(f.index.get(), &CaptureLibraryIndex::rebuilt);

        ASSERT_NO_FATAL_FAILURE(c.write(f));
        ASSERT_NO_FATAL_FAILURE(f.expectEquivalent(kProbes));
        // Exactly one full read: the several look-ups of the comparison share it and do not each
        // start their own.
        EXPECT_EQ(rebuilt.count(), 1);
        EXPECT_LT(loggedEntries(f), 64) << "the entries the full read holds were deleted";

        // From the new read on, writes are followed again.
        ASSERT_NO_FATAL_FAILURE(writer.apply(Op::foreignArchive));
        ASSERT_NO_FATAL_FAILURE(f.expectEquivalent(kProbes));
        // The count stays at one, so the foreign write after the full read was taken from the log.
        EXPECT_EQ(rebuilt.count(), 1);
    }
}

// The launch makes the index before its own writes: the library is read
// only when prepared (or first looked up), and a look-up after prepare()
// finds the index current without reading again.
TEST(CaptureLibraryIndex, ReadsTheLibraryWhenPreparedNotWhenMade)
{
    IndexFixture f;
    Writer writer(f, 7);
    for (int i = 0; i < 3; ++i)
        writer.apply(Op::insertText);
    // Replaces the fixture's index with one that has not been looked up yet, over a library that
    // already holds three prompts.
    f.index = std::make_unique<CaptureLibraryIndex>(f.context(), f.files);
    QSignalSpy rebuilt(f.index.get(), &CaptureLibraryIndex::rebuilt);
    EXPECT_FALSE(f.index->isRebuilding());
    // Gives a read queued by the constructor the chance to run, so that the zero below means that
    // none was asked for.
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 0);

    f.index->prepare();
    // prepare() returns while the read is still going on. Its end is reported through the signal,
    // which the wait below lets arrive by running the event loop.
    EXPECT_TRUE(f.index->isRebuilding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 60000));
    EXPECT_FALSE(f.index->isRebuilding());
    f.expectEquivalent(kProbes);
    // Still the one read from prepare(): the look-ups of the comparison found the index current.
    EXPECT_EQ(rebuilt.count(), 1);
}
