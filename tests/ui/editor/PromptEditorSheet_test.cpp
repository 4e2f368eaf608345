/*
 * Drives the editor sheet through its public methods and real input events, then compares the
 * draft, the stored record and the bytes of the text file. The sheet helper loads the prompt's
 * text and shows the sheet; createPrompt() then saves, closing the sheet on success and leaving it
 * open on failure. Translation runs against the fixture's fake translator, and store failures are
 * forced with a database trigger. Edits to the draft reach the file on saving, whereas choosing a
 * source is written at once.
 */
#include "EditorUiFixture.h"

#include "ui/editor/DetailPressButton.h"
#include "ui/editor/EditorCategorySection.h"
#include "ui/editor/FormatToolbarButton.h"
#include "ui/editor/MarkdownEditorController.h"
#include "ui/editor/PromptEditorSheet.h"
#include "ui/editor/PromptBodyView.h"
#include "ui/editor/PromptEditorTextView.h"
#include "core/l10n/L10n.h"
#include "ui/library/PlainText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace kestrum::test {
namespace {

using Mode = PromptEditorSheet::PreviewMode;

class PromptEditorSheetTest : public EditorUiFixture {
protected:
    // A prompt without a text file, such as a bare screenshot, gets no text at all rather than an
    // empty one. The sheet is shown because later checks ask for its visibility and send it keys.
    std::unique_ptr<PromptEditorSheet> sheet(bool editing, const PromptItem& p)
    {
        std::optional<QString> text;
        if (p.textFilePath)
            text = files->loadText(*p.textFilePath);
        auto s = std::make_unique<PromptEditorSheet>(editing, p, text, services());
        s->show();
        return s;
    }
};

TEST_F(PromptEditorSheetTest, SavingWithoutEditsKeepsTheFileByteForByte)
{
    // Windows line ends, mixed bullet markers, a raw tag and an emoji with a skin tone are what
    // parsing and writing the Markdown again would tend to normalise or break.
    const QByteArray bytes("# Plan\r\n\r\n- one\r\n* two\r\n> quote\r\n---\r\n`code` **b** *i* ~~s~~ <b>x</b> 👍🏽\r\n");
    const PromptItem p = store(PromptCaptureType::text, bytes, {"keep"});
    auto s = sheet(true, p);
    EXPECT_EQ(s->controller()->markdown(), QString::fromUtf8(bytes));
    ASSERT_TRUE(s->createPrompt());
    EXPECT_EQ(fileBytes(*p.textFilePath), bytes);
    // A successful save closes the sheet; the store failure test below checks the opposite case.
    EXPECT_FALSE(s->isVisible());
}

TEST_F(PromptEditorSheetTest, ReturnAndBoldGoIntoTheSavedMarkdown)
{
    const PromptItem p = store(PromptCaptureType::text, "make word bold");
    auto s = sheet(true, p);
    PromptEditorTextView* view = s->textView();
    // find() returns a cursor with the match selected, and that selection is what toggleBold()
    // wraps.
    QTextCursor c = view->document()->find(QStringLiteral("word"));
    view->setTextCursor(c);
    s->controller()->toggleBold();
    EXPECT_EQ(s->draft(), QStringLiteral("make **word** bold"));
    // The cursor is taken again from the view, because the bold markers have changed the document
    // since the search.
    c = view->textCursor();
    c.movePosition(QTextCursor::End);
    view->setTextCursor(c);
    QTest::keyClick(view, Qt::Key_Return);
    // Qt's text editors put a line separator, not a new paragraph, on Shift+Return. It has to
    // reach the draft as an ordinary newline too, so the two keys give two newlines before the z.
    QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral("z"));
    EXPECT_EQ(s->draft(), QStringLiteral("make **word** bold\n\nz"));
    ASSERT_TRUE(s->createPrompt());
    EXPECT_EQ(fileBytes(*p.textFilePath), QByteArray("make **word** bold\n\nz"));
}

TEST_F(PromptEditorSheetTest, PasteTakesPlainTextOnly)
{
    const PromptItem p = store(PromptCaptureType::text, "x");
    auto s = sheet(true, p);
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>rich</b>"));
    data->setText(QStringLiteral("<b>rich</b>\r\nnext"));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    QTextCursor c = s->textView()->textCursor();
    c.movePosition(QTextCursor::End);
    s->textView()->setTextCursor(c);
    s->textView()->paste();
    // The tags arrive as literal characters, which shows that the plain text was taken and not the
    // HTML. The pasted CR LF becomes a single newline.
    EXPECT_EQ(s->draft(), QStringLiteral("x<b>rich</b>\nnext"));
}

TEST_F(PromptEditorSheetTest, PreviewModesSyncTheDraftAndDisableFormatting)
{
    const PromptItem p = store(PromptCaptureType::text, "**a**");
    auto s = sheet(true, p);
    s->setPreviewMode(Mode::rawMarkdown);
    // Formatting works on the editor's cursor, so its buttons are closed in a preview; translation
    // works on the whole draft and stays open.
    for (FormatToolbarButton* b : s->formatButtons())
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(s->translateButton()->isEnabled());
    s->setPreviewMode(Mode::editor);
    for (FormatToolbarButton* b : s->formatButtons())
        EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(s->draft(), QStringLiteral("**a**"));
}

TEST_F(PromptEditorSheetTest, PreviewTextIsSelectedByDraggingAndAClickGoesBackToTheEditor)
{
    const PromptItem p = store(PromptCaptureType::text, "words to select in the preview");
    auto s = sheet(true, p);
    // A move event names no button of its own but has to carry the held left button, or the text
    // widgets would not treat it as part of a drag.
    auto send = [](QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    // Each mode is paired with the widget that displays it. The second round starts from the
    // editor, because the first one ends with the click that goes back there.
    const auto views = {std::pair<Mode, QAbstractScrollArea*>{Mode::rawMarkdown, s->findChild<QPlainTextEdit*>()},
                        {Mode::rendered, s->findChild<PromptBodyView*>()}};
    for (const auto& [mode, view] : views) {
        ASSERT_TRUE(view);
        s->setPreviewMode(mode);
        ASSERT_TRUE(view->isVisible());
        QWidget* viewport = view->viewport();
        const QPointF from(4, 10);
        const QPointF to(120, 10);
        send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Four equal steps of 29 pixels take x from 4 through 33, 62 and 91 to 120.
        for (int i = 1; i <= 4; ++i)
            send(viewport, QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
        send(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
        // The release that ends a drag must not count as a click, otherwise the selection would be
        // lost with the preview.
        EXPECT_EQ(s->previewMode(), mode);
        const QString selected = mode == Mode::rawMarkdown
            ? static_cast<QPlainTextEdit*>(view)->textCursor().selectedText()
            : static_cast<PromptBodyView*>(view)->textCursor().selectedText();
        EXPECT_FALSE(selected.isEmpty()) << int(mode);

        // Press and release at one point with no move between them make a plain click.
        send(viewport, QEvent::MouseButtonPress, to, Qt::LeftButton, Qt::LeftButton);
        send(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        // Polled rather than checked once, so a switch that comes a little after the release is
        // accepted.
        QTRY_COMPARE(s->previewMode(), Mode::editor);
    }
}

TEST_F(PromptEditorSheetTest, AStoreFailureKeepsTheSheetOpenWithItsTextAndTheFileAsBefore)
{
    const PromptItem p = store(PromptCaptureType::text, "before");
    auto s = sheet(true, p);
    s->setDraft(QStringLiteral("after"));
    // The trigger comes after the prompt is stored and the sheet is open. It aborts updates of
    // prompt rows, so the save fails in the database while the text file itself could still be
    // written.
    execSql("CREATE TRIGGER injected BEFORE UPDATE ON prompt_item BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    EXPECT_FALSE(s->createPrompt());
    EXPECT_TRUE(s->conversionError());
    EXPECT_TRUE(s->findChild<QLabel*>(QStringLiteral("conversionFailed"))->isVisibleTo(s.get()));
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->draft(), QStringLiteral("after"));
    // File and record have to stay in step: when the update fails, the file must hold the old text
    // again or still.
    EXPECT_EQ(fileBytes(*p.textFilePath), QByteArray("before"));
}

TEST_F(PromptEditorSheetTest, AnEditSheetOpenedBeforeTheTextLoadedTakesItWhenItArrives)
{
    const PromptItem p = store(PromptCaptureType::text, "loaded later");
    // No text means not loaded yet, which differs from an empty prompt. Saving stays closed
    // meanwhile, so the empty draft cannot replace the stored text.
    PromptEditorSheet s(true, p, std::nullopt, services());
    EXPECT_EQ(s.draft(), QString());
    EXPECT_FALSE(s.saveButton()->isEnabled());
    s.fullTextLoaded(QStringLiteral("loaded later"));
    EXPECT_EQ(s.draft(), QStringLiteral("loaded later"));
    EXPECT_TRUE(s.saveButton()->isEnabled());
}

TEST_F(PromptEditorSheetTest, TranslationRefusesTheSameLanguageAndReplacesTheDraftOnSuccess)
{
    const PromptItem p = store(PromptCaptureType::text, "Hello there");
    translator.setAvailability("en", "es", TranslationAvailability::Installed);
    // The fake answers for this exact text and pair, so the draft must reach the translator
    // unchanged for Hola to come back.
    translator.setTranslation("en", "es", "Hello there", "Hola");
    auto s = sheet(true, p);
    s->setTranslateTarget(AppLanguage::en);
    s->translatePrompt();
    EXPECT_TRUE(s->infoLineIsFailure());
    EXPECT_EQ(s->infoLine(), L10n::text(QStringLiteral("translateSameLanguage"), AppLanguage::en));
    // The refusal comes before any call to the translator.
    EXPECT_TRUE(translator.calls().isEmpty());

    s->setTranslateTarget(AppLanguage::es);
    s->translatePrompt();
    // The result arrives later, so the draft is polled until it changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->draft() == QStringLiteral("Hola"); }));
    EXPECT_FALSE(s->infoLineIsFailure());
    EXPECT_EQ(s->infoLine(), QStringLiteral("Translated to Español"));

    // A pair the translator never does is reported as unsupported; one it
    // knows but cannot do here as a failed translation.
    translator.setAvailability("en", "it", TranslationAvailability::Supported);
    // German has no availability set in the fake, while Italian is marked as supported but not
    // installed. That difference selects the message.
    const struct {
        AppLanguage target;
        QString line;
    } refused[] = {
        {AppLanguage::de, QStringLiteral("This language pair is not supported: the prompt cannot be translated into Deutsch.")},
        {AppLanguage::it, L10n::text(QStringLiteral("translateFailed"), AppLanguage::en)},
    };
    for (const auto& r : refused) {
        s->setTranslateTarget(r.target);
        s->translatePrompt();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s->infoLineIsFailure(); }));
        EXPECT_EQ(s->infoLine(), r.line);
        // A refused translation leaves the draft from the last successful one in place.
        EXPECT_EQ(s->draft(), QStringLiteral("Hola"));
    }
}

TEST_F(PromptEditorSheetTest, CreateConvertsTheScreenshotAndUsesTheTemplate)
{
    PromptItem p = store(PromptCaptureType::screenshot, QByteArray());
    // Recognised words are stored before the sheet opens, because the template is built from them
    // and its button depends on them.
    p.ocrText = QStringLiteral("Recognised words on the screen.");
    ASSERT_TRUE(container->mainContext().updatePrompt(p));
    auto s = sheet(false, p);
    // A new prompt has no draft yet, so there is nothing to save until the template or the user
    // supplies text.
    EXPECT_FALSE(s->saveButton()->isEnabled());
    ASSERT_TRUE(s->generateButton()->isEnabled());
    s->generateButton()->click();
    EXPECT_TRUE(s->draft().startsWith(QStringLiteral("## ")));
    EXPECT_TRUE(s->draft().contains(QStringLiteral("Recognised words on the screen.")));
    s->categories()->toggleCategory(QStringLiteral("writing"));
    ASSERT_TRUE(s->createPrompt());
    const PromptItem after = *container->mainContext().fetchPrompt(p.id);
    // Saving text for a bare screenshot turns it into the type that has both. The tag checked
    // below is the one the fixture's ranking returns.
    EXPECT_EQ(after.captureTypeRaw, QStringLiteral("textWithScreenshot"));
    EXPECT_EQ(after.category, QStringLiteral("writing"));
    EXPECT_EQ(after.tagsStorage, QStringLiteral("alpha"));
    EXPECT_TRUE(QFile::exists(files->textFilePath(p.id)));
}

TEST_F(PromptEditorSheetTest, TheTemplateButtonIsClosedWithoutRecognisedText)
{
    // This screenshot differs from the one in the test above by having no recognised words, which
    // is enough to close the button.
    const PromptItem p = store(PromptCaptureType::screenshot, QByteArray());
    auto s = sheet(false, p);
    EXPECT_FALSE(s->generateButton()->isEnabled());
    EXPECT_EQ(s->generateButton()->toolTip(),
              PlainText::toolTip(L10n::text(QStringLiteral("genUnavailableNoText"), AppLanguage::en)));
}

TEST_F(PromptEditorSheetTest, ChoosingASourceIsSavedAtOnceAndSurvivesCancel)
{
    const PromptItem p = store(PromptCaptureType::text, "t");
    store(PromptCaptureType::text, "u");
    auto s = sheet(true, p);
    s->categories()->chooseSource(QStringLiteral("Browser"));
    // Rejecting drops the draft but cannot take back the source, which was written when it was
    // chosen.
    s->reject();
    EXPECT_EQ(container->mainContext().fetchPrompt(p.id)->sourceApp, QStringLiteral("Browser"));
    // The contrast to the source: a chosen category waits for a save, so the record keeps the
    // category that store() gave it.
    s->categories()->chooseCategory(QStringLiteral("design"));
    EXPECT_EQ(container->mainContext().fetchPrompt(p.id)->category, QStringLiteral("code"));
}

} // namespace
} // namespace kestrum::test
