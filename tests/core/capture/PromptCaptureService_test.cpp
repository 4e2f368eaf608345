/*
 * Drives the capture service from end to end and checks what it leaves in the store and in the
 * data folder, for plain text, text with a selected screen region, and screenshots. Each capture
 * ends in one outcome, after which the tests read back prompts, tag rows and files through the
 * fixture. Failure tests block a single step and compare the state before and after. Many expected
 * titles, categories and tags are asked from the services themselves, so these checks cover how
 * the parts are joined and not fixed wording.
 */
#include "CaptureFixture.h"

#include "core/capture/ScreenshotAnnotation.h"
#include "core/language/NLPService.h"
#include "core/l10n/L10n.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;
using test::CaptureFixture;
using test::solidImage;

namespace {

const CaptureOutcome kSavedText = CaptureOutcome::saved(PromptCaptureType::text);

// Opens without text mode, so a stored "\r\n" would show up in the comparison. A file that can't
// be read gives a marker instead of an empty string, so it can't pass for an empty file.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
}

} // namespace

TEST(PromptCaptureText, TrimmedTextIsStoredOnceWithItsAnalysis)
{
    CaptureFixture f;
    const QString raw = QStringLiteral("  \n Garden design for the city garden\r\nwith trees  \n");
    const QString trimmed = QStringLiteral("Garden design for the city garden\r\nwith trees");
    // Set before the capture, because the new prompt takes its id from here and the path of its
    // file follows from the id.
    f.nextId = QUuid::createUuid();

    ASSERT_EQ(f.captureText(raw), kSavedText);
    const QList<PromptItem> prompts = f.prompts();
    ASSERT_EQ(prompts.size(), 1);
    const PromptItem& p = prompts.first();
    EXPECT_EQ(p.id, f.nextId);
    EXPECT_EQ(p.captureTypeRaw, "text");
    EXPECT_EQ(p.title, NLPService::generateTitle(trimmed));
    EXPECT_FALSE(p.title.isEmpty());
    EXPECT_EQ(p.category, f.categorizer.categorize(trimmed));
    EXPECT_EQ(p.clickCount, 1);
    EXPECT_EQ(p.rating, 0);
    EXPECT_FALSE(p.isFavorite);
    EXPECT_FALSE(p.isArchived);
    EXPECT_EQ(p.currentVersionNumber, 1);
    EXPECT_EQ(p.sourceApp, "Text Editor");
    EXPECT_EQ(p.sourceBundleIdentifier, QString("org.example.editor"));
    EXPECT_FALSE(p.imageFilePath.has_value());
    EXPECT_FALSE(p.ocrText.has_value());
    EXPECT_FALSE(p.annotationData.has_value());
    EXPECT_TRUE(p.createdAt.isValid());

    // The file holds the trimmed text with normalised line ends.
    ASSERT_EQ(p.textFilePath, f.files.textFilePath(p.id));
    EXPECT_EQ(fileText(*p.textFilePath), "Garden design for the city garden\nwith trees");

    // Tags as the engine proposes them for the trimmed text, once as text and once as records.
    const QStringList expectedTags = f.engine.analyzeTags(trimmed, TagLibraryContext::fromPrompts({}));
    // Guards the comparisons below: with no tags proposed, both sides would be empty and the
    // checks would prove nothing.
    ASSERT_FALSE(expectedTags.isEmpty());
    EXPECT_EQ(p.tagsStorage, expectedTags.join('\n'));
    QStringList canonical;
    for (const TagEntity& t : p.tagsRelation)
        canonical << t.canonical;
    EXPECT_EQ(canonical, expectedTags);
    // The library was empty before, so every proposed tag had to add one row.
    EXPECT_EQ(f.tagRows(), expectedTags.size());
}

TEST(PromptCaptureText, DuplicatesIgnoreCaseAndOuterSpaceOnly)
{
    CaptureFixture f;
    ASSERT_EQ(f.captureText(QStringLiteral("Hello\nWorld")), kSavedText);

    struct Case {
        const char* text;
        CaptureOutcome expected;
    };
    // The first three equal the stored text once outer space, case and line ends are evened out.
    // An accent or a space inside the text makes it a different one, so the last two are saved,
    // which gives 1 + 2 = 3 prompts.
    const Case cases[] = {
        {"  hello\nworld \n", CaptureOutcome::duplicate()},
        {"HELLO\r\nWORLD", CaptureOutcome::duplicate()}, // stored with "\n"
        {"\t Hello\nWorld\n\n", CaptureOutcome::duplicate()},
        {"héllo\nworld", kSavedText},
        {"Hello\n World", kSavedText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.captureText(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(f.prompts().size(), 3);
}

TEST(PromptCaptureText, CapturesStartedTogetherStoreEachTextOnce)
{
    // Their files are written off the main thread; the next capture's
    // duplicate test still waits for the one before to be stored.
    CaptureFixture f;
    const QStringList texts{"Plan the garden", "PLAN THE GARDEN", "Budget for spring", " budget for spring\n",
                            "Notes on the meeting", "notes on the MEETING"};
    QList<CaptureOutcome> outcomes;
    // All six are started before any is waited for. They form three pairs that differ only in case
    // or outer space, so the second of a pair is a duplicate only if the first is already stored
    // when it is compared. That must leave three saved, three duplicates and three files.
    for (const QString& text : texts)
        f.service->captureText(text, f.source(), [&](CaptureOutcome o) { outcomes.append(o); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == texts.size(); }, 180000));
    EXPECT_EQ(outcomes.count(kSavedText), 3);
    EXPECT_EQ(outcomes.count(CaptureOutcome::duplicate()), 3);
    EXPECT_EQ(f.prompts().size(), 3);
    EXPECT_EQ(f.dataFiles().size(), 3);
}

TEST(PromptCaptureText, AnEditedTextIsComparedByItsNewContent)
{
    CaptureFixture f;
    f.nextId = QUuid::createUuid();
    ASSERT_EQ(f.captureText(QStringLiteral("Old words")), kSavedText);
    const QUuid id = f.nextId;
    f.nextId = QUuid::createUuid();
    // This match needs the old content to be read and compared before the rewrite, so anything
    // kept about the file is out of date afterwards.
    ASSERT_EQ(f.captureText(QStringLiteral("old WORDS")), CaptureOutcome::duplicate());

    // Rewritten in place, as editing a prompt does: same path, new content.
    ASSERT_EQ(f.files.saveText(QStringLiteral("New words"), id), f.files.textFilePath(id));
    EXPECT_EQ(f.captureText(QStringLiteral("new words")), CaptureOutcome::duplicate());
    // The old words are no longer in any file, so they count as new again.
    EXPECT_EQ(f.captureText(QStringLiteral("Old words")), kSavedText);
    EXPECT_EQ(f.prompts().size(), 2);
}

TEST(PromptCaptureText, OnlyReadableTextPromptsMakeADuplicate)
{
    CaptureFixture f;
    // Inserts rows directly, past the service, to get combinations of type, path and file that the
    // captures in these tests don't produce. A failed ASSERT in here leaves only the lambda: the
    // failure is recorded, but the test goes on.
    auto store = [&](const QString& type, const QString& text, bool withFile, bool fileExists) {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.captureTypeRaw = type;
        p.createdAt = QDateTime::currentDateTimeUtc();
        if (withFile) {
            p.textFilePath = fileExists ? *f.files.saveText(text, p.id) : f.files.textFilePath(p.id);
        }
        ASSERT_TRUE(f.context().insertPrompt(p)) << f.context().lastError().toStdString();
    };
    store("screenshot", "shot text", true, true);
    store("textWithScreenshot", "photo text", true, true);
    store("text", "no file", false, false);
    store("text", "missing file", true, false);
    store("bogus", "odd type", true, true);

    // The first two have the words in a file but are not text prompts. The next two are text
    // prompts, one without a path and one whose path leads to no file. None of them can match, so
    // all four are saved.
    EXPECT_EQ(f.captureText("Shot text"), kSavedText);
    EXPECT_EQ(f.captureText("photo text"), kSavedText);
    EXPECT_EQ(f.captureText("no file"), kSavedText);
    EXPECT_EQ(f.captureText("missing file"), kSavedText);
    // An unknown stored type reads as text.
    EXPECT_EQ(f.captureText("ODD TYPE"), CaptureOutcome::duplicate());
}

TEST(PromptCaptureText, APromptFileThatIsAFifoOrALinkNeitherBlocksNorMatches)
{
    CaptureFixture f;
    QTemporaryDir outside;
    const QString outsideFile = outside.filePath("words.txt");
    test::writeAll(outsideFile, "linked words");
    QStringList fifos;
    // Puts something other than a plain file at the path a prompt's text would have, then stores a
    // prompt that points to it.
    auto store = [&](bool fifo) {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.captureTypeRaw = QStringLiteral("text");
        p.createdAt = QDateTime::currentDateTimeUtc();
        p.textFilePath = f.files.textFilePath(p.id);
        if (fifo) {
            ASSERT_TRUE(test::makeFifo(*p.textFilePath));
            fifos.append(*p.textFilePath);
        } else {
            ASSERT_TRUE(QFile::link(outsideFile, *p.textFilePath));
        }
        ASSERT_TRUE(f.context().insertPrompt(p)) << f.context().lastError().toStdString();
    };
    store(true);
    store(false);
    store(true);

    // Each capture compares its text with every stored one; none may wait.
    test::FifoWatchdog first(fifos[0]), second(fifos[1]);
    EXPECT_EQ(f.captureText("piped words"), kSavedText);
    // The link's target holds exactly these words, yet the capture is saved, because a linked file
    // is not taken as a prompt's text. The same words right after are a duplicate of the prompt
    // just saved, which has a plain file.
    EXPECT_EQ(f.captureText("linked words"), kSavedText);
    EXPECT_EQ(f.captureText("linked words"), CaptureOutcome::duplicate());
    EXPECT_FALSE(first.released() || second.released()) << "a capture waited on a FIFO";
    // Nothing was written through the link into the file outside the data folder.
    EXPECT_EQ(test::readAll(outsideFile), "linked words");
}

TEST(PromptCaptureText, BlankTextFailsAfterTheCallAndStoresNothing)
{
    CaptureFixture f;
    for (const char* text : {"", "   ", " \n\t\r\n "})
        EXPECT_EQ(f.captureText(QString::fromUtf8(text)), CaptureOutcome::failed()) << '"' << text << '"';
    EXPECT_TRUE(f.prompts().isEmpty());
    EXPECT_TRUE(f.dataFiles().isEmpty());
}

TEST(PromptCaptureText, WithoutAStoreNothingIsLeft)
{
    CaptureFixture f;
    // All three kinds of capture are tried without a store. The region is set so that the second
    // one has a picture and fails for want of a store, not of a selection.
    f.service->setModelContext(nullptr);
    EXPECT_EQ(f.captureText("Some prompt text"), CaptureOutcome::failed());
    f.region = solidImage(300, 200);
    EXPECT_EQ(f.captureWithScreenshot("Some prompt text"), CaptureOutcome::failed());
    EXPECT_EQ(f.captureImage(solidImage(300, 200)), CaptureOutcome::failed());
    EXPECT_TRUE(f.dataFiles().isEmpty());
    EXPECT_TRUE(f.prompts().isEmpty());
}

// Each failure ends `failed` and leaves no prompt row, no tag row and no
// file, and the library stored before is untouched.
class PromptCaptureFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(PromptCaptureFailure, LeavesNothingBehind)
{
    CaptureFixture f;
    // Gives the library a prompt, tags and a file of its own, so that cleaning up too much would
    // show just as well as leaving something behind.
    ASSERT_EQ(f.captureText(QStringLiteral("An earlier garden prompt")), kSavedText);
    const QList<PromptItem> before = f.prompts();
    const qsizetype tagsBefore = f.tagRows();
    const QStringList filesBefore = f.dataFiles();
    ASSERT_GT(tagsBefore, 0);

    const QString failure = QString::fromLatin1(GetParam());
    // Fixed before the blocking folder is made, since the folder has to sit at the very path that
    // follows from this id.
    f.nextId = QUuid::createUuid();
    QDir data(f.files.baseDirectory());
    // A folder where the file should go makes its write fail.
    if (failure == "text") {
        ASSERT_TRUE(data.mkdir(QFileInfo(f.files.textFilePath(f.nextId)).fileName()));
    } else if (failure == "image") {
        ASSERT_TRUE(data.mkdir(QFileInfo(f.files.imageFilePath(f.nextId)).fileName()));
    } else if (failure == "prompt row") {
        f.failInsertsInto("prompt_item");
    } else if (failure == "commit") {
        f.failCommits();
    } else {
        // The remaining parameter, "tag row".
        f.failInsertsInto("tag_entity");
    }
    // Taken once the obstacle is in place. For "text" and "image" the list holds the blocking
    // folder too; for the other cases it equals the list taken before.
    const QStringList blockers = f.dataFiles();

    // Without a region the capture would end at the selection and never reach the step that is
    // meant to fail.
    f.region = solidImage(320, 240, Qt::darkBlue);
    const std::optional<CaptureOutcome> outcome =
        f.captureWithScreenshot(QStringLiteral("Garden design for the city garden"));
    EXPECT_EQ(outcome, CaptureOutcome::failed());
    EXPECT_EQ(f.prompts().size(), before.size());
    EXPECT_EQ(f.prompts().first().id, before.first().id);
    EXPECT_EQ(f.tagRows(), tagsBefore);
    EXPECT_EQ(f.dataFiles(), blockers); // only what the test put there
    for (const QString& name : f.dataFiles())
        EXPECT_TRUE(filesBefore.contains(name) || QFileInfo(data.filePath(name)).isDir()) << name.toStdString();

    // A text capture fails the same way where it writes.
    if (failure != "image") {
        // The id is still the same, so a folder at the text path is in the way here too. The
        // "image" case is left out because a plain text capture writes no picture and would
        // succeed.
        EXPECT_EQ(f.captureText(QStringLiteral("Garden design for the city garden")), CaptureOutcome::failed());
    }
    EXPECT_EQ(f.tagRows(), tagsBefore);
    EXPECT_EQ(f.dataFiles(), blockers);
}

INSTANTIATE_TEST_SUITE_P(Failures, PromptCaptureFailure,
                         ::testing::Values("text", "image", "prompt row", "tag row", "commit"));

TEST(PromptCaptureRegion, TextWithRegionStoresTheImageAndItsText)
{
    CaptureFixture f(std::make_shared<FakeTextRecognizer>(QStringList{"  Line one of the region", "line two  "}));
    ASSERT_EQ(f.captureText(QStringLiteral("Garden design")), kSavedText);
    f.region = solidImage(1600, 900, Qt::gray);

    // No duplicate test for this kind: the same text is stored again.
    EXPECT_EQ(f.captureWithScreenshot(QStringLiteral("  Garden design ")),
              CaptureOutcome::saved(PromptCaptureType::textWithScreenshot));
    EXPECT_EQ(f.selections, 1);
    const QList<PromptItem> prompts = f.prompts();
    ASSERT_EQ(prompts.size(), 2);
    const PromptItem& p = prompts.last();
    EXPECT_EQ(p.captureTypeRaw, "textWithScreenshot");
    EXPECT_EQ(p.title, NLPService::generateTitle("Garden design"));
    EXPECT_EQ(p.category, f.categorizer.categorize("Garden design"));
    // The first prompt with these tags is already in the library by now, and the proposal still
    // comes out the same.
    EXPECT_EQ(p.tagsStorage, prompts.first().tagsStorage);
    // The spaces before the first line and after the second are gone, and the two lines are joined
    // by a line break.
    EXPECT_EQ(p.ocrText, QString("Line one of the region\nline two"));
    EXPECT_FALSE(p.annotationData.has_value());
    ASSERT_TRUE(p.textFilePath && p.imageFilePath);
    EXPECT_EQ(fileText(*p.textFilePath), "Garden design");
    const QImage stored(*p.imageFilePath);
    // The scale is 800 / 1600 = 0.5, so the height becomes 900 x 0.5 = 450 and the proportions
    // hold.
    EXPECT_EQ(stored.size(), QSize(800, 450)); // shrunk to 800 on the longer side
    EXPECT_EQ(QImageReader(*p.imageFilePath).format(), "jpeg");
}

TEST(PromptCaptureRegion, BlankTextOrNoRegionFails)
{
    CaptureFixture f;
    f.region = solidImage(200, 100);
    EXPECT_EQ(f.captureWithScreenshot(QStringLiteral(" \n ")), CaptureOutcome::failed());
    EXPECT_EQ(f.selections, 0); // no selection was shown

    f.region.reset(); // the user cancelled
    EXPECT_EQ(f.captureWithScreenshot(QStringLiteral("Some text")), CaptureOutcome::failed());
    // A null picture is treated like a cancelled selection. Both attempts got as far as the
    // selection, so the count ends at 2, while the blank text above added nothing to it.
    f.region = QImage();
    EXPECT_EQ(f.captureWithScreenshot(QStringLiteral("Some text")), CaptureOutcome::failed());
    EXPECT_EQ(f.selections, 2);
    EXPECT_TRUE(f.prompts().isEmpty());
    EXPECT_TRUE(f.dataFiles().isEmpty());
}

TEST(PromptCaptureScreenshot, WithoutTextItIsAnImage)
{
    CaptureFixture f(std::make_shared<FakeTextRecognizer>(), {}, 1);
    ASSERT_EQ(f.captureImage(solidImage(640, 480, Qt::red)), CaptureOutcome::saved(PromptCaptureType::screenshot));
    ASSERT_EQ(f.captureImage(solidImage(640, 480, Qt::red)), CaptureOutcome::saved(PromptCaptureType::screenshot));
    const QList<PromptItem> prompts = f.prompts();
    ASSERT_EQ(prompts.size(), 2); // no duplicate test for screenshots
    const PromptItem& p = prompts.first();
    EXPECT_EQ(p.captureTypeRaw, "screenshot");
    EXPECT_EQ(p.title, "Screenshot");
    EXPECT_EQ(p.category, "image_video");
    EXPECT_TRUE(p.tagsStorage.isEmpty());
    EXPECT_TRUE(p.tagsRelation.isEmpty());
    EXPECT_FALSE(p.ocrText.has_value());
    EXPECT_FALSE(p.textFilePath.has_value());
    ASSERT_TRUE(p.imageFilePath.has_value());
    EXPECT_EQ(QImage(*p.imageFilePath).size(), QSize(640, 480));
    EXPECT_EQ(f.tagRows(), 0);

    // A screenshot without any text still gets an annotation, with an image scene and with its
    // title and summary filled in for the source language.
    ASSERT_TRUE(p.annotationData.has_value());
    const std::optional<ScreenshotAnnotation> a = ScreenshotAnnotation::fromJson(*p.annotationData);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->generation, 3);
    EXPECT_EQ(a->sourceLanguage, "en");
    EXPECT_EQ(a->titles.value("en"), "Screenshot");
    EXPECT_EQ(a->summaries.value("en"), L10n::text("screenshotSummaryImage", AppLanguage::en));
    EXPECT_EQ(a->sourceApp, "Text Editor");
    EXPECT_EQ(a->categoryKey, "image_video");
    ASSERT_TRUE(a->scene.has_value());
    EXPECT_EQ(a->scene->kind, ScreenshotSceneKind::image);
}

TEST(PromptCaptureScreenshot, TextScreenshotGetsTagsSceneTitleAndOverride)
{
    // Reads like a comment thread, with names, dates and replies. The scene is expected to be
    // comments, and its category "web" must hold against the classifier's "sunset" at 0.9.
    const QStringList thread{"john_doe", "12/03/2023", "Great video, thanks for sharing!", "Anna", "13/03/2023",
                             "thanks", "youtube", "watch"};
    // A confident visual guess loses to the scene's own category.
    CaptureFixture f(std::make_shared<FakeTextRecognizer>(thread), {{"sunset", 0.9f}});
    ASSERT_EQ(f.captureImage(solidImage(500, 300)), CaptureOutcome::saved(PromptCaptureType::screenshot));
    const PromptItem p = f.prompts().value(0);
    EXPECT_EQ(p.category, "web");
    EXPECT_EQ(p.title, L10n::text("annTitleComments", AppLanguage::en));
    EXPECT_EQ(p.ocrText, thread.join('\n'));
    EXPECT_FALSE(p.tagsStorage.isEmpty());
    EXPECT_TRUE(p.tagsRelation.isEmpty()); // names only, no records
    const std::optional<ScreenshotAnnotation> a = ScreenshotAnnotation::fromJson(p.annotationData.value_or(""));
    ASSERT_TRUE(a.has_value());
    // The annotation repeats the tags and the recognised text of the prompt, so the two copies
    // must agree.
    EXPECT_EQ(a->keywords, p.tagsStorage.split('\n'));
    EXPECT_EQ(a->ocrText, p.ocrText);
    EXPECT_EQ(a->scene->kind, ScreenshotSceneKind::comments);
}

// Languages the reading finds before it ends are prepared for the tags.
TEST(PromptCaptureScreenshot, LanguagesFoundWhileReadingArePreparedForTheTags)
{
    CaptureFixture f(std::make_shared<FakeTextRecognizer>(QStringList{"Привет, мир"}, QStringList{"ru"}));
    f.tagger->addLanguage(QStringLiteral("ru"));
    ASSERT_EQ(f.captureImage(solidImage(500, 300)), CaptureOutcome::saved(PromptCaptureType::screenshot));
    // Preparing a language may go on apart from the capture, so it is waited for before the tagger
    // is asked.
    f.engine.waitForDone();
    EXPECT_EQ(f.tagger->prepared(), QStringList({"ru"}));
}

TEST(PromptCaptureScreenshot, ImageWithAZeroSideFails)
{
    CaptureFixture f;
    // Qt makes a null image when either side is zero, so all three are pictures without pixels.
    for (const QImage& image : {QImage(), QImage(0, 50, QImage::Format_RGB32), QImage(50, 0, QImage::Format_RGB32)})
        EXPECT_EQ(f.captureImage(image), CaptureOutcome::failed());
    EXPECT_TRUE(f.prompts().isEmpty());
    EXPECT_TRUE(f.dataFiles().isEmpty());
}

TEST(PromptCaptureScreenshot, ImageWriteFailureLeavesNothing)
{
    CaptureFixture f;
    f.nextId = QUuid::createUuid();
    QDir data(f.files.baseDirectory());
    ASSERT_TRUE(data.mkdir(QFileInfo(f.files.imageFilePath(f.nextId)).fileName()));
    EXPECT_EQ(f.captureImage(solidImage(100, 100)), CaptureOutcome::failed());
    EXPECT_TRUE(f.prompts().isEmpty());
    // The one entry is the blocking folder that the test made itself.
    EXPECT_EQ(f.dataFiles().size(), 1);
}

// The picture's file is written while the text is read; a store that then
// fails takes it away again, and the library stored before stays as it was.
class PromptCaptureScreenshotFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(PromptCaptureScreenshotFailure, LeavesNoPictureBehind)
{
    CaptureFixture f(std::make_shared<FakeTextRecognizer>(QStringList{"Garden design for the city garden"}));
    ASSERT_EQ(f.captureText(QStringLiteral("An earlier garden prompt")), kSavedText);
    const QList<PromptItem> before = f.prompts();
    const QStringList filesBefore = f.dataFiles();

    const QString failure = QString::fromLatin1(GetParam());
    if (failure == "prompt row")
        f.failInsertsInto("prompt_item");
    else if (failure == "commit")
        f.failCommits();
    else if (failure == "no store")
        f.service->setModelContext(nullptr);
    // Known in advance, so that the picture's path can be checked by name after the failure.
    f.nextId = QUuid::createUuid();
    bool ended = false;
    std::optional<CaptureOutcome> outcome;
    f.service->captureImage(solidImage(320, 240, Qt::darkBlue), CaptureFixture::source(), [&](CaptureOutcome o) {
        outcome = o;
        ended = true;
    });
    // Here the store is lost after the capture has started and before the event loop runs again,
    // so the loss falls in the middle of the work. With "no store" it was missing from the start.
    if (failure == "store goes away")
        f.service->setModelContext(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }));
    EXPECT_EQ(outcome, CaptureOutcome::failed());
    EXPECT_FALSE(QFileInfo::exists(f.files.imageFilePath(f.nextId)));
    EXPECT_EQ(f.dataFiles(), filesBefore);
    if (failure != "no store" && failure != "store goes away") {
        EXPECT_EQ(f.prompts().size(), before.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, PromptCaptureScreenshotFailure,
                         ::testing::Values("prompt row", "commit", "no store", "store goes away"));

TEST(PromptCaptureScreenshot, CategoryRule)
{
    // A fixed answer, so "by-text" in a result shows that the text decided and not the override,
    // the visual guess or the fallback.
    const auto categorize = [](const QString&) { return QStringLiteral("by-text"); };
    const QString text79(79, QLatin1Char('a'));
    const QString text80(80, QLatin1Char('a'));
    // Combining accents: 79 user-perceived characters in more code units.
    QString accented79;
    // Each round adds a letter and a combining accent, two code units, so the string has 158 units
    // but 79 characters. A rule that counted units would see more than 80 and give "by-text" where
    // "nature" is expected.
    for (int i = 0; i < 79; ++i)
        accented79 += QStringLiteral("e\u0301");
    struct Case {
        std::optional<QString> override;
        QString text;
        std::optional<QString> visual;
        double confidence;
        QString expected;
    };
    // An override wins whatever else is given. Empty text takes the visual guess even at 0.1, or
    // "image_video" when there is none. With short text the guess needs at least 0.55: 79
    // characters give "nature" at 0.55 but "by-text" at 0.54. From 80 characters on the text
    // decides, even against 0.9, as it does when there is no guess.
    const Case cases[] = {
        {"video", "", "nature", 0.9, "video"},
        {"code", text79, "nature", 0.9, "code"},
        {{}, "", {}, 0.0, "image_video"},
        {{}, "", "nature", 0.1, "nature"},
        {{}, text79, "nature", 0.55, "nature"},
        {{}, accented79, "nature", 0.55, "nature"},
        {{}, text79, "nature", 0.54, "by-text"},
        {{}, text80, "nature", 0.9, "by-text"},
        {{}, text79, {}, 0.9, "by-text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PromptCaptureService::screenshotCategory(c.override, c.text, c.visual, c.confidence, categorize),
                  c.expected)
            << c.text.size() << ' ' << c.confidence;
    }
}

// The library's tag statistics, kept by the index as writes happen, decide a
// screenshot's tags just as a full read of the library would.
TEST(PromptCaptureScreenshot, LibraryStatisticsShapeTheTags)
{
    const QStringList lines{"Garden design for the city garden", "with old trees and a small pond"};
    CaptureFixture f(std::make_shared<FakeTextRecognizer>(lines));
    const QString ocr = lines.join('\n');
    const QStringList alone = f.engine.analyzeTags(ocr, TagLibraryContext::fromPrompts({}));
    // The first proposal is taken below, so the list must not be empty.
    ASSERT_FALSE(alone.isEmpty());
    const QString common = alone.first();

    // The first proposal becomes too generic: in three categories, on every prompt.
    for (const QString category : {"code", "writing", "web"}) {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.captureTypeRaw = QStringLiteral("text");
        p.category = category;
        p.createdAt = QDateTime::currentDateTimeUtc();
        p.textFilePath = f.files.saveText(QStringLiteral("about ") + category, p.id);
        p.tagsStorage = common;
        TagEntity::Translations names;
        for (const QString language : {"ru", "en", "de", "fr", "es", "it"})
            names.insert(language, common);
        // The tag is stored both as text and as a record, the two forms a text capture leaves
        // behind, with the same name in all six languages.
        p.tagsRelation = {TagEntity(QUuid::createUuid(), common, names, p.createdAt, {})};
        ASSERT_TRUE(f.context().insertPrompt(p)) << f.context().lastError().toStdString();
    }
    const QStringList expected = f.engine.analyzeTags(ocr, TagLibraryContext::fromPrompts(f.prompts()));
    // If the library left the proposal unchanged, the comparison below would pass even for a
    // service that ignored the statistics.
    ASSERT_FALSE(expected.contains(common)) << "the library does not change the proposal";

    ASSERT_EQ(f.captureImage(solidImage(400, 300)), CaptureOutcome::saved(PromptCaptureType::screenshot));
    const QList<PromptItem> prompts = f.prompts();
    // Looked up by type, so the check does not depend on where the new prompt stands in the list.
    const auto shot = std::find_if(prompts.begin(), prompts.end(),
                                   [](const PromptItem& p) { return p.captureTypeRaw == "screenshot"; });
    ASSERT_NE(shot, prompts.end());
    EXPECT_EQ(shot->ocrText, ocr);
    // Splitting an empty string gives a list with one empty entry, not an empty list, so that case
    // is handled first.
    const QStringList stored = shot->tagsStorage.isEmpty() ? QStringList() : shot->tagsStorage.split('\n');
    EXPECT_EQ(stored, expected);

    // A screenshot-only prompt does not count, so the next one is tagged the same way.
    ASSERT_EQ(f.captureImage(solidImage(400, 300)), CaptureOutcome::saved(PromptCaptureType::screenshot));
    qsizetype shots = 0;
    // Both screenshots are compared with the same proposal: the tags stored with the first must
    // not have shifted those of the second.
    for (const PromptItem& p : f.prompts()) {
        if (p.captureTypeRaw != "screenshot")
            continue;
        ++shots;
        EXPECT_EQ(p.tagsStorage, expected.join('\n'));
    }
    // Makes sure the loop really compared two screenshots and did not pass by skipping everything.
    EXPECT_EQ(shots, 2);
}
