/*
 * Runs prompt saves against a real store and real files, with the title, category, language and
 * tag ranking services replaced by fixed answers. A test stores a prompt, sets the answers it
 * needs, builds a request and passes it to save; then it compares the result, the text file and
 * the freshly fetched record. Edits and creations follow different rules for tags and category,
 * and both must leave file and record as they were when the store refuses the update. Failures are
 * planted with failPromptUpdates, and a test that goes on afterwards has to drop the trigger
 * itself.
 */
#include "EditorStoreFixture.h"

#include "core/capture/ScreenshotAnnotation.h"
#include "support/TestFiles.h"

#include <QFileInfo>

namespace kestrum::test {
namespace {

class PromptEditorSaveTest : public EditorStoreFixture {
protected:
    PromptEditorSave::Services services()
    {
        // The lambdas read the fixture's fields when they are called, so a test can set an answer
        // at any time before save. rankCandidates hands over the whole list, which leaves any
        // limit on the number of tags to the saver.
        PromptEditorSave::Services s;
        s.generateTitle = [](const QString& text) { return QStringLiteral("T:") + text.left(5); };
        s.keywordCategory = [this](const QString& folded) -> std::optional<QString> {
            foldedSeen = folded;
            return keywordAnswer;
        };
        s.semanticCategory = [this](const QString&) -> std::optional<QString> { return semanticAnswer; };
        s.detectLanguage = [](const QString&) { return QStringLiteral("en"); };
        s.rankCandidates = [this](const QString&, const QString&) { return ranked; };
        s.createTagEntity = [](const QString& name) { return makeTag(name); };
        return s;
    }

    PromptSaveResult save(const PromptSaveRequest& request)
    {
        // A new saver per call: whatever carries over from one save to the next must have gone
        // through the store or the files.
        PromptEditorSave saver(context(), *files, services());
        return saver.save(request);
    }

    std::optional<QString> keywordAnswer;
    std::optional<QString> semanticAnswer;
    // The text the keyword lookup was given, kept so that a test can check how it was folded.
    QString foldedSeen;
    QStringList ranked;
};

// Follows one edit through all its inputs. The first selected id becomes the category, and the
// second one leaves no trace in the tags. Of the custom names, "Work" is added as "work",
// "writing" is left out because it is the main category, and "UX" is already there as "ux". The
// pending name is trimmed and added last, which gives design, ux, work, later.
TEST_F(PromptEditorSaveTest, EditWritesTextAndMainCategoryKeepsTagsAndAddsTypedCategories)
{
    const PromptItem p = storePrompt(PromptCaptureType::text, "old text", {"design", "ux"});
    PromptSaveRequest r;
    r.promptId = p.id;
    r.isEditing = true;
    r.draft = QStringLiteral("\n  new **text**  \n\n");
    r.openedText = QStringLiteral("old text");
    r.selectedCategoryIDs = {QStringLiteral("writing"), QStringLiteral("ignored")};
    r.customCategories = {QStringLiteral("Work"), QStringLiteral("writing"), QStringLiteral("UX")};
    r.pendingCategoryName = QStringLiteral("  Later ");

    const PromptSaveResult result = save(r);
    ASSERT_TRUE(result.saved) << context().lastError().toStdString();
    EXPECT_EQ(result.savedText, QStringLiteral("new **text**"));
    EXPECT_EQ(fileBytes(p.id), QByteArray("new **text**"));
    const PromptItem after = *context().fetchPrompt(p.id);
    EXPECT_EQ(after.category, QStringLiteral("writing"));
    EXPECT_EQ(canonicals(after), (QStringList{"design", "ux", "work", "later"}));
    EXPECT_EQ(after.tagsStorage, QStringLiteral("design\nux\nwork\nlater"));
    // The title service would have answered "T:new *", so an equal title shows that an edit does
    // not generate a new one.
    EXPECT_EQ(after.title, p.title);
    EXPECT_EQ(after.captureTypeRaw, p.captureTypeRaw);
    EXPECT_EQ(result.customCategories.last(), QStringLiteral("Later"));
}

TEST_F(PromptEditorSaveTest, EditWithoutTagRecordsMakesThemFromTheStoredNames)
{
    PromptItem p = storePrompt(PromptCaptureType::text, "x");
    // The names exist only as text here, with no tag records behind them. The empty entry between
    // the two line feeds must not turn into a tag.
    p.tagsStorage = QStringLiteral("alpha\n\nbeta");
    ASSERT_TRUE(context().updatePrompt(p));
    // The values are positional: id, editing flag, draft, opened text, selected ids, custom names,
    // pending name, annotation.
    PromptSaveRequest r{p.id, true, QStringLiteral("y"), QStringLiteral("x"), {}, {}, {}, std::nullopt};
    ASSERT_TRUE(save(r).saved);
    const PromptItem after = *context().fetchPrompt(p.id);
    EXPECT_EQ(canonicals(after), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(after.category, QStringLiteral("code")); // nothing chosen: kept
}

// When draft and opened text are equal, neither trimming nor line-ending conversion may reach the
// file. These bytes hold CRLF, trailing blanks and closing newlines, each of which a normal edit
// would change. The category is still saved, so an unchanged text does not mean that nothing is
// stored.
TEST_F(PromptEditorSaveTest, AnUneditedDraftLeavesTheFileByteForByte)
{
    const QByteArray bytes("# Head\r\n\r\n- item  \r\ntrailing\n\n");
    const PromptItem p = storePrompt(PromptCaptureType::text, bytes, {"a"});
    const QString opened = QString::fromUtf8(bytes);
    PromptSaveRequest r{p.id, true, opened, opened, {QStringLiteral("design")}, {}, {}, std::nullopt};
    const PromptSaveResult result = save(r);
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(fileBytes(p.id), bytes);
    EXPECT_EQ(result.savedText, opened);
    EXPECT_EQ(context().fetchPrompt(p.id)->category, QStringLiteral("design"));
}

// A lone CR counts as a line end just like CRLF, so "two\rthree" becomes two lines; line breaks at
// both ends are trimmed away.
TEST_F(PromptEditorSaveTest, EditedTextIsTrimmedAndStoredWithLineFeeds)
{
    const PromptItem p = storePrompt(PromptCaptureType::text, "a");
    PromptSaveRequest r{p.id, true, QStringLiteral("\r\none\r\ntwo\rthree\n\n"), QStringLiteral("a"), {}, {}, {}, {}};
    ASSERT_TRUE(save(r).saved);
    EXPECT_EQ(fileBytes(p.id), QByteArray("one\ntwo\nthree"));
}

// An edit has an old file to bring back, while a creation has none and must not leave one behind.
// The record is compared field by field, because a half-applied save could show up in any one of
// them.
TEST_F(PromptEditorSaveTest, AFailedTransactionLeavesFileRecordAndTagsAsBefore)
{
    for (const bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "edit" : "create");
        const QByteArray before("before\r\ntext");
        const PromptItem p = editing ? storePrompt(PromptCaptureType::text, before, {"keep", "these"})
                                     : storePrompt(PromptCaptureType::screenshot, QByteArray(), {"shot"});
        failPromptUpdates();
        PromptSaveRequest r{p.id, editing, QStringLiteral("brand new"), QString::fromUtf8(before),
                            {QStringLiteral("writing")}, {QStringLiteral("Extra")}, {}, std::nullopt};
        ranked = {QStringLiteral("brand")};
        const PromptSaveResult result = save(r);
        EXPECT_FALSE(result.saved);

        if (editing)
            EXPECT_EQ(fileBytes(p.id), before);
        else
            EXPECT_FALSE(QFile::exists(files->textFilePath(p.id)));
        // The cache is checked separately from the file: fileBytes reads the disk directly and
        // would not notice the refused text still being held in memory.
        EXPECT_FALSE(files->cachedText(files->textFilePath(p.id)).has_value());
        const PromptItem after = *context().fetchPrompt(p.id);
        EXPECT_EQ(after.category, p.category);
        EXPECT_EQ(after.textFilePath, p.textFilePath);
        EXPECT_EQ(after.captureTypeRaw, p.captureTypeRaw);
        EXPECT_EQ(after.tagsStorage, p.tagsStorage);
        EXPECT_EQ(canonicals(after), canonicals(p));

        // Nothing stays pending: a later immediate change saves only itself.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath("store.sqlite")).constData(), &db), SQLITE_OK);
        // The trigger has to go before the update below can succeed, and before the second pass
        // creates a trigger of the same name.
        sqlite3_exec(db, "DROP TRIGGER injected_failure", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        PromptItem rated = *context().fetchPrompt(p.id);
        rated.rating = 4;
        ASSERT_TRUE(context().updatePrompt(rated));
        const PromptItem later = *context().fetchPrompt(p.id);
        EXPECT_EQ(later.category, p.category);
        EXPECT_EQ(later.captureTypeRaw, p.captureTypeRaw);
    }
}

// The existing record is changed, not copied: the store still holds one prompt, with its image
// path and source application kept and the old tag "shot away" by the new list. The keyword
// "Design" is skipped as a duplicate without using up a place, so five tags leave room for k1, k2
// and k3.
TEST_F(PromptEditorSaveTest, CreateConvertsTheScreenshotPromptInPlace)
{
    ScreenshotAnnotation annotation;
    annotation.keywords = {"k1", "Design", "k2", "k3", "k4", "k5"};
    const PromptItem p = storePrompt(PromptCaptureType::screenshot, QByteArray(), {"old"});
    ranked = {"code", "design", "r3"};
    PromptSaveRequest r{p.id, false, QStringLiteral("  Fix the parser  "), std::nullopt,
                        {QStringLiteral("code"), QStringLiteral("DESIGN"), QStringLiteral("ux")},
                        {QStringLiteral("Work"), QStringLiteral("work")}, QString(), annotation};
    ASSERT_TRUE(save(r).saved);

    const std::optional<QList<PromptItem>> all = context().fetchAllPrompts();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 1);
    const PromptItem after = *context().fetchPrompt(p.id);
    EXPECT_EQ(after.captureTypeRaw, QStringLiteral("textWithScreenshot"));
    // Made from the trimmed text: with the two leading blanks the first five characters would have
    // given "T:  Fix".
    EXPECT_EQ(after.title, QStringLiteral("T:Fix t"));
    EXPECT_EQ(after.category, QStringLiteral("code"));
    // 3 ranked + "ux" + "work" (DESIGN and the second work are there already),
    // then keywords while fewer than 8.
    EXPECT_EQ(canonicals(after), (QStringList{"code", "design", "r3", "ux", "work", "k1", "k2", "k3"}));
    EXPECT_EQ(after.imageFilePath, p.imageFilePath);
    EXPECT_EQ(after.sourceApp, p.sourceApp);
    EXPECT_EQ(fileBytes(p.id), QByteArray("Fix the parser"));
    EXPECT_EQ(after.textFilePath, files->textFilePath(p.id));
}

// The limits apply to different sources. Seven ranked names are cut to five, then the four extras
// are all added, making nine. Since that is already past eight, the keyword "kw" finds no room.
// "main" becomes the category and does not appear among the tags.
TEST_F(PromptEditorSaveTest, CreateTakesTheFirstFiveRankedAndExtrasBeyondTheKeywordLimit)
{
    ScreenshotAnnotation annotation;
    annotation.keywords = {"kw"};
    const PromptItem p = storePrompt(PromptCaptureType::screenshot, QByteArray());
    ranked = {"r1", "r2", "r3", "r4", "r5", "r6", "r7"};
    PromptSaveRequest r{p.id, false, QStringLiteral("text"), std::nullopt,
                        {QStringLiteral("main"), "e1", "e2"}, {"e3", "e4"}, QString(), annotation};
    ASSERT_TRUE(save(r).saved);
    EXPECT_EQ(canonicals(*context().fetchPrompt(p.id)),
              (QStringList{"r1", "r2", "r3", "r4", "r5", "e1", "e2", "e3", "e4"}));
}

// Without a selection the keyword answer comes first, then the semantic one, then "general". The
// first case offers both answers, so it shows which of them wins. The lookup receives lower-case
// text without accents: "Débogage RAPIDE" arrives as "debogage rapide".
TEST_F(PromptEditorSaveTest, CreateWithoutAChoiceInfersTheCategory)
{
    struct Case {
        std::optional<QString> keyword, semantic;
        QString expected;
    };
    const Case cases[] = {{QString("code"), QString("web"), "code"},
                          {std::nullopt, QString("web"), "web"},
                          {std::nullopt, std::nullopt, "general"}};
    for (const Case& c : cases) {
        const PromptItem p = storePrompt(PromptCaptureType::screenshot, QByteArray());
        keywordAnswer = c.keyword;
        semanticAnswer = c.semantic;
        PromptSaveRequest r{p.id, false, QStringLiteral("Débogage RAPIDE"), std::nullopt, {}, {}, {}, std::nullopt};
        ASSERT_TRUE(save(r).saved);
        EXPECT_EQ(context().fetchPrompt(p.id)->category, c.expected);
        EXPECT_EQ(foldedSeen, QStringLiteral("debogage rapide"));
    }
}

// Covers two ways for a save to end early. A draft of nothing but white space does not empty the
// stored text, and a prompt deleted while its editor was open does not get a text file that no
// record points to.
TEST_F(PromptEditorSaveTest, NothingIsWrittenForABlankDraftOrAPromptDeletedMeanwhile)
{
    const PromptItem p = storePrompt(PromptCaptureType::text, "keep");
    PromptSaveRequest blank{p.id, true, QStringLiteral(" \n\t "), QStringLiteral("keep"), {}, {}, {}, {}};
    EXPECT_FALSE(save(blank).saved);
    EXPECT_EQ(fileBytes(p.id), QByteArray("keep"));

    const PromptItem gone = storePrompt(PromptCaptureType::screenshot, QByteArray());
    ASSERT_TRUE(context().deletePrompts({gone.id}));
    PromptSaveRequest late{gone.id, false, QStringLiteral("text"), std::nullopt, {}, {}, {}, {}};
    EXPECT_FALSE(save(late).saved);
    EXPECT_FALSE(QFile::exists(files->textFilePath(gone.id)));
}

// The name where the text belongs is taken by something that is not a regular file. A successful
// save puts a new file there, and a refused one leaves the name empty, as there was no earlier
// text file to bring back. The outside file must keep both its content and its 0640 mode, since a
// write or a mode change through the link would show in one of them.
TEST_F(PromptEditorSaveTest, ASaveReplacesALinkOrFifoAtTheTextsNameAndNeverWritesThroughIt)
{
    QTemporaryDir outside;
    const QString outsideFile = outside.filePath("diary.txt");
    writeAll(outsideFile, "outside text");
    ASSERT_TRUE(QFile::setPermissions(outsideFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    struct Case {
        const char* name;
        bool link; // else a FIFO
        bool storeRefuses;
    };
    const Case cases[] = {
        {"link, saved", true, false},
        {"link, store refuses", true, true},
        {"FIFO, saved", false, false},
        {"FIFO, store refuses", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PromptItem p = storePrompt(PromptCaptureType::text, "was here");
        const QString path = files->textFilePath(p.id);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(c.link ? QFile::link(outsideFile, path) : makeFifo(path));
        if (c.storeRefuses)
            failPromptUpdates();

        PromptSaveRequest r{p.id, true, QStringLiteral("new words"), QStringLiteral("was here"), {}, {}, {}, {}};
        // Opening a FIFO for writing blocks until a reader appears, so the watchdog must be in
        // place before the save starts; released() then tells whether the save got stuck.
        FifoWatchdog watchdog(path);
        const PromptSaveResult result = save(r);
        EXPECT_FALSE(watchdog.released()) << "the save waited on a FIFO";
        EXPECT_EQ(result.saved, !c.storeRefuses);
        if (c.storeRefuses) {
            // exists follows links and is false for one whose target is gone, so isSymLink is
            // needed as well to prove that the name is free.
            EXPECT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
        } else {
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            EXPECT_TRUE(QFileInfo(path).isFile());
            EXPECT_EQ(permissionBits(path), 0600u);
            EXPECT_EQ(fileBytes(p.id), QByteArray("new words"));
        }
        EXPECT_EQ(readAll(outsideFile), "outside text");
        EXPECT_EQ(permissionBits(outsideFile), 0640u);

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath("store.sqlite")).constData(), &db), SQLITE_OK);
        // IF EXISTS, because the cases in which the store accepts the save did not create the
        // trigger.
        sqlite3_exec(db, "DROP TRIGGER IF EXISTS injected_failure", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

} // namespace
} // namespace kestrum::test
