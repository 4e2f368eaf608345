/*
 * Exercises the quick-look view and the manager that owns its window, against a real store and
 * real files. A view is opened by prompt id and loads in the background; header buttons are then
 * found by symbol and clicked, and the result is read from the store, the files or the view's
 * signals. Further tests change the store, a picture or a source name behind an open view and
 * check that it closes or reloads. Failures are forced by removing files or adding a database
 * trigger.
 */
#include "EditorUiFixture.h"

#include "core/capture/ScreenshotAnnotation.h"
#include "core/editor/EditorRenames.h"
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/store/ImageChangeNotifier.h"
#include "ui/editor/PhotoPanel.h"
#include "ui/editor/PromptBodyView.h"
#include "ui/editor/PromptEditorSheet.h"
#include "ui/editor/QuickLookManager.h"
#include "ui/editor/QuickLookView.h"
#include "ui/library/CardGhostCopyButton.h"
#include "ui/library/CardToolbarIconButton.h"
#include "ui/library/StarRatingView.h"
#include "core/l10n/KestrumTheme.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>

namespace kestrum::test {
namespace {

class QuickLookViewTest : public EditorUiFixture {
protected:
    // The event loop runs until loading is over, whether or not the files were found. A view that
    // never finishes is reported here, but the test goes on with it.
    std::unique_ptr<QuickLookView> open(const QUuid& id)
    {
        auto view = std::make_unique<QuickLookView>(id, services());
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->hasLoaded(); }));
        return view;
    }

    void click(QuickLookView& view, const QString& symbol)
    {
        // The assertion leaves this helper and not the test, so a missing button is reported by
        // its symbol and the checks that follow still run.
        auto* button = qobject_cast<QAbstractButton*>(view.headerButton(symbol));
        ASSERT_TRUE(button) << symbol.toStdString();
        button->click();
    }

    // The result is dereferenced unchecked, so use this for prompts that still exist; deleted ones
    // are checked with fetchPrompt() directly.
    PromptItem fetch(const QUuid& id) { return *container->mainContext().fetchPrompt(id); }
};

TEST_F(QuickLookViewTest, LoadsTextAndPictureAndPicksTheLayoutByType)
{
    const PromptItem text = store(PromptCaptureType::text, "# Title\nbody **bold**");
    auto view = open(text.id);
    EXPECT_EQ(view->fullText(), QStringLiteral("# Title\nbody **bold**"));
    EXPECT_FALSE(view->photoPanel());
    ASSERT_TRUE(view->body());
    // The body holds rendered text: the heading and bold markers are gone, while fullText() above
    // keeps them.
    EXPECT_EQ(view->body()->toPlainText(), QStringLiteral("Title\nbody bold"));
    EXPECT_TRUE(view->headerButton("pencil"));

    const PromptItem photo = store(PromptCaptureType::textWithScreenshot, "caption");
    auto photoView = open(photo.id);
    ASSERT_TRUE(photoView->photoPanel());
    EXPECT_EQ(photoView->photoPanel()->state(), PhotoPanel::State::shown);
    // The size is that of the picture store() writes, so this is the full image and not a scaled
    // one.
    EXPECT_EQ(photoView->fullImage().size(), QSize(640, 400));

    const PromptItem shot = store(PromptCaptureType::screenshot, QByteArray());
    auto shotView = open(shot.id);
    EXPECT_TRUE(shotView->photoPanel());
    // A bare screenshot has no text to edit, mark as favourite or show as source. It offers the
    // button for adding text instead.
    EXPECT_FALSE(shotView->headerButton("pencil"));
    EXPECT_FALSE(shotView->headerButton("heart"));
    EXPECT_FALSE(shotView->headerButton("curlybraces"));
    EXPECT_TRUE(shotView->headerButton("text.badge.plus"));
    EXPECT_TRUE(shotView->headerButton("trash"));
}

TEST_F(QuickLookViewTest, MissingFilesGiveAnEmptyTextAndAStillPlaceholder)
{
    PromptItem p = store(PromptCaptureType::textWithScreenshot, "x");
    // The record still points to both files when the view opens. The load has to end all the same,
    // with empty text and a placeholder.
    QFile::remove(*p.textFilePath);
    QFile::remove(*p.imageFilePath);
    auto view = open(p.id);
    EXPECT_EQ(view->fullText(), QString());
    EXPECT_EQ(view->photoPanel()->state(), PhotoPanel::State::unavailable);
}

TEST_F(QuickLookViewTest, RawToggleShowsTheSource)
{
    const PromptItem p = store(PromptCaptureType::text, "**bold**");
    auto view = open(p.id);
    click(*view, "curlybraces");
    EXPECT_TRUE(view->showsRawPrompt());
    EXPECT_EQ(view->body()->toPlainText(), QStringLiteral("**bold**"));
    auto* raw = qobject_cast<CardToolbarIconButton*>(view->headerButton("curlybraces"));
    ASSERT_TRUE(raw);
    // The accent colour marks the toggle as switched on.
    EXPECT_EQ(raw->glyphColor(), KestrumTheme::accent());
}

TEST_F(QuickLookViewTest, ActionsAreSavedAtOnce)
{
    const PromptItem p = store(PromptCaptureType::text, "copy me");
    auto view = open(p.id);
    click(*view, "heart");
    EXPECT_TRUE(fetch(p.id).isFavorite);
    // The symbol changes with the state, so a button has to be looked up again after each click:
    // heart becomes heart.fill, and archivebox becomes tray.and.arrow.up.
    EXPECT_TRUE(view->headerButton("heart.fill"));
    click(*view, "archivebox");
    EXPECT_TRUE(fetch(p.id).isArchived);
    click(*view, "tray.and.arrow.up");
    EXPECT_FALSE(fetch(p.id).isArchived);

    view->rating()->star(3)->click(); // the current rating clears it
    EXPECT_EQ(fetch(p.id).rating, 0);
    view->rating()->star(5)->click();
    EXPECT_EQ(fetch(p.id).rating, 5);

    ASSERT_TRUE(view->copyPrompt());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copy me"));
    // store() starts the count at 3, so one copy makes it 4.
    EXPECT_EQ(fetch(p.id).clickCount, p.clickCount + 1);
}

TEST_F(QuickLookViewTest, ActionsAndEditorSavesReadOnlyTheirPromptIntoTheLibraryRows)
{
    const PromptItem p = store(PromptCaptureType::text, "copy me");
    const PromptItem other = store(PromptCaptureType::text, "stays as it is");
    LibraryRowsSource source(container->mainContext(), container.get(), *defaults);
    // The loader passed in below counts reads of the whole library and then does the real load.
    // The counter is atomic, so counting holds on whatever thread the loader runs.
    std::atomic<int> wholeReads = 0;
    source.rows().setLoader([&wholeReads](const QString& path, const QString& language) {
        ++wholeReads;
        return LibraryRowsLoader::load(path, language);
    });
    source.request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.hasRows() && !source.rows().isLoading(); }, 10000));
    // The first fill is the one whole read allowed; the count has to stay at 1 through all the
    // actions below.
    ASSERT_EQ(wholeReads, 1);
    QuickLookServices s = services();
    // The fixture leaves this unset. With it, the view's actions can report the changed prompt to
    // the rows directly.
    s.libraryRows = &source;
    auto view = std::make_unique<QuickLookView>(p.id, s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasLoaded(); }));

    // The actions share one view and build on each other, so their order matters: deletion comes
    // last because it removes the prompt the others need.
    const struct {
        const char* what;
        std::function<void()> act;
    } table[] = {
        {"favourite", [&] { click(*view, "heart"); }},
        {"archive", [&] { click(*view, "archivebox"); }},
        {"rating", [&] { view->rating()->star(5)->click(); }},
        {"copy", [&] { ASSERT_TRUE(view->copyPrompt()); }},
        {"editor save",
         [&] {
             view->startEditingPrompt();
             PromptEditorSheet* sheet = view->editorSheet();
             ASSERT_TRUE(sheet);
             sheet->setDraft(QStringLiteral("copy me, edited"));
             ASSERT_TRUE(sheet->createPrompt());
         }},
        {"delete", [&] { ASSERT_TRUE(view->deletePrompt()); }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        row.act();
        EXPECT_FALSE(source.rows().isRefreshing());
        // Delivering posted events gives a queued whole read the chance to start and be counted
        // before the check.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(wholeReads, 1);
        // The rows show what a whole read shows.
        LibraryRowsSource fresh(container->mainContext(), nullptr, *defaults);
        // A second source reads everything at once and serves as the reference, so a row patched
        // wrongly by a single-prompt read shows up here.
        fresh.rows().readNow();
        EXPECT_TRUE(source.records() == fresh.records());
    }
    EXPECT_FALSE(container->mainContext().fetchPrompt(p.id));
    EXPECT_EQ(source.records().size(), 1);
    EXPECT_EQ(source.records().constFirst().id, other.id);
}

TEST_F(QuickLookViewTest, CopyWithoutTheTextFileFailsAndCountsNothing)
{
    // In the second round the view has already loaded the text when the file goes. Copying must
    // still fail then, rather than use what the view remembers.
    for (bool goneBeforeOpening : {true, false}) {
        const PromptItem p = store(PromptCaptureType::text, "the prompt");
        std::unique_ptr<QuickLookView> view;
        if (!goneBeforeOpening)
            view = open(p.id);
        QFile::remove(*p.textFilePath);
        // The cached text goes with the file, or a read could still be answered from the cache.
        files->removeCachedText(*p.textFilePath);
        if (goneBeforeOpening)
            view = open(p.id);
        // A known clipboard text makes it visible if a failed copy overwrites or clears it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        auto* copy = qobject_cast<CardGhostCopyButton*>(view->headerButton("doc.on.doc"));
        ASSERT_TRUE(copy);
        copy->click();
        EXPECT_TRUE(copy->isShowingFailure()) << goneBeforeOpening;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        EXPECT_EQ(fetch(p.id).clickCount, p.clickCount);
    }
}

TEST_F(QuickLookViewTest, DeleteAsksAndRemovesRecordAndFilesOnlyWhenConfirmed)
{
    const PromptItem p = store(PromptCaptureType::textWithScreenshot, "bye");
    auto view = open(p.id);
    QSignalSpy dismissed(view.get(), &QuickLookView::dismissRequested);

    confirmAnswer = false;
    EXPECT_FALSE(view->deletePrompt());
    // The count shows that the question was asked and refused, not skipped.
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(container->mainContext().fetchPrompt(p.id));
    EXPECT_TRUE(QFile::exists(*p.textFilePath));

    confirmAnswer = true;
    EXPECT_TRUE(view->deletePrompt());
    EXPECT_FALSE(container->mainContext().fetchPrompt(p.id));
    EXPECT_FALSE(QFile::exists(*p.textFilePath));
    EXPECT_FALSE(QFile::exists(*p.imageFilePath));
    // At least one request, since the deletion itself and the store's change may each ask to
    // close.
    EXPECT_GE(dismissed.size(), 1);
    const std::optional<QList<PromptItem>> all = container->mainContext().fetchAllPrompts();
    ASSERT_TRUE(all);
    EXPECT_TRUE(std::none_of(all->begin(), all->end(), [&](const PromptItem& x) { return x.id == p.id; }));
}

TEST_F(QuickLookViewTest, AFailedDeleteKeepsEverythingAndSaysSo)
{
    const PromptItem p = store(PromptCaptureType::textWithScreenshot, "stay");
    auto view = open(p.id);
    // The trigger aborts the deletion of the row. The files must then stay as well, because the
    // surviving record still points to them.
    execSql("CREATE TRIGGER no_delete BEFORE DELETE ON prompt_item BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    QSignalSpy dismissed(view.get(), &QuickLookView::dismissRequested);
    EXPECT_FALSE(view->deletePrompt());
    EXPECT_TRUE(container->mainContext().fetchPrompt(p.id));
    EXPECT_EQ(fileBytes(*p.textFilePath), QByteArray("stay"));
    EXPECT_TRUE(QFile::exists(*p.imageFilePath));
    EXPECT_EQ(warnings.size(), 1);
    // The view stays open on a failure, with one warning as the sign of it.
    EXPECT_TRUE(dismissed.isEmpty());
}

TEST_F(QuickLookViewTest, APromptDeletedElsewhereClosesTheView)
{
    const PromptItem p = store(PromptCaptureType::text, "x");
    const PromptItem other = store(PromptCaptureType::text, "y");
    auto view = open(p.id);
    QSignalSpy dismissed(view.get(), &QuickLookView::dismissRequested);
    // The other prompt goes first, to show that the view reacts to its own id and not to deletions
    // in general.
    ASSERT_TRUE(container->mainContext().deletePrompts({other.id}));
    EXPECT_TRUE(dismissed.isEmpty());
    ASSERT_TRUE(container->mainContext().deletePrompts({p.id}));
    EXPECT_EQ(dismissed.size(), 1);
}

TEST_F(QuickLookViewTest, AnImageChangeReloadsOnlyItsOwnPrompt)
{
    const PromptItem p = store(PromptCaptureType::textWithScreenshot, "x");
    auto view = open(p.id);
    // Half the stored width and height, so the size alone tells the new picture from the old one.
    QImage blue(320, 200, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(*p.imageFilePath, "JPEG", 90));
    // Without this the reload could be served the old picture from the cache.
    files->removeCachedImage(*p.imageFilePath);

    // The spy starts after the first load, so it counts reloads. The notice for an unknown path is
    // sent first: if it caused a reload too, the count would show it.
    QSignalSpy loaded(view.get(), &QuickLookView::contentLoaded);
    ImageChangeNotifier::shared().notifyImageChanged(files->imageFilePath(QUuid::createUuid()));
    ImageChangeNotifier::shared().notifyImageChanged(*p.imageFilePath);
    ASSERT_TRUE(loaded.wait());
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(view->fullImage().size(), QSize(320, 200));
}

TEST_F(QuickLookViewTest, DoubleClickOnThePhotoAsksForTheViewer)
{
    const PromptItem p = store(PromptCaptureType::screenshot, QByteArray());
    auto view = open(p.id);
    QSignalSpy requested(view.get(), &QuickLookView::openPhotoRequested);
    view->resize(1000, 660);
    view->show();
    // A single click comes first, to prove that it opens nothing by itself.
    QTest::mouseClick(view->photoPanel(), Qt::LeftButton);
    EXPECT_TRUE(requested.isEmpty());
    QTest::mouseDClick(view->photoPanel(), Qt::LeftButton);
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested[0][0].toUuid(), p.id);
}

TEST_F(QuickLookViewTest, DownloadWritesTheStoredBytesOrNothingWhenCancelled)
{
    const PromptItem p = store(PromptCaptureType::textWithScreenshot, "x");
    auto view = open(p.id);
    view->downloadImage(); // cancelled: no path
    // The name comes from the stored title with its comma and exclamation mark removed. It is
    // offered even though the dialog is then cancelled.
    EXPECT_EQ(suggestedName, QStringLiteral("Review the build please.jpg"));
    chosenPhotoPath = dir.filePath("export.jpg");
    view->downloadImage();
    // Equal bytes mean that the stored file was copied and not encoded again, which would change a
    // JPEG.
    EXPECT_EQ(fileBytes(chosenPhotoPath), fileBytes(*p.imageFilePath));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(QuickLookViewTest, TheManagerReusesAnOpenWindowAndMakesANewOneAfterClose)
{
    const PromptItem a = store(PromptCaptureType::text, "a");
    const PromptItem b = store(PromptCaptureType::text, "b");
    QuickLookManager manager(services());
    manager.show(a.id);
    // Guarded pointers turn null when their widget is destroyed, which is how the end of the old
    // view and window is seen below.
    QPointer<QWidget> first = manager.window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QuickLookManager::defaultSize);
    first->resize(800, 400); // below the minimum: raised at the next show
    // The window's own minimum would stop it from shrinking to 800 by 400, so it is lifted before
    // the second resize. The next show() then has to bring the size back to at least 920 by 500.
    first->setMinimumSize(0, 0);
    first->resize(800, 400);
    QPointer<QuickLookView> firstView = manager.view();
    // Raw mode is set on the first view to prove that the view for the second prompt starts
    // without it, even though the window is reused.
    firstView->setShowRawPrompt(true);
    manager.show(b.id);
    EXPECT_EQ(manager.window(), first.data());
    EXPECT_GE(first->width(), 920);
    EXPECT_GE(first->height(), 500);
    ASSERT_TRUE(manager.view());
    EXPECT_EQ(manager.view()->promptId(), b.id);
    EXPECT_FALSE(manager.view()->showsRawPrompt());
    // The replaced view may be destroyed by a later event, so the loop has to run before the
    // pointer turns null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstView.isNull(); }));

    manager.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    manager.show(a.id);
    ASSERT_TRUE(manager.window());
    EXPECT_EQ(manager.window()->size(), QuickLookManager::defaultSize);
}

TEST_F(QuickLookViewTest, ANewWindowIsCentredAndKeepsItsTopLeftOnTheScreen)
{
    const PromptItem a = store(PromptCaptureType::text, "a");
    QuickLookManager manager(services());
    manager.show(a.id);
    ASSERT_TRUE(manager.window());
    // The available area leaves out panels and docks, so a centred window is measured against the
    // room that is really free.
    const QRect screen = manager.window()->screen()->availableGeometry();
    const QRect window = manager.window()->geometry();
    // Centred where it fits; where the screen is smaller, pinned to its top left.
    const int expectedX = std::max(screen.left(), screen.center().x() - window.width() / 2);
    // With 1040 free rows from 0 the centre is 519, so a window 700 high starts at 169. With 600
    // rows the sum is 299 - 350 = -51, and the maximum pins it to 0.
    const int expectedY = std::max(screen.top(), screen.center().y() - window.height() / 2);
    // One pixel either way allows for rounding when odd sizes are halved.
    EXPECT_LE(std::abs(window.left() - expectedX), 1);
    EXPECT_LE(std::abs(window.top() - expectedY), 1);
    EXPECT_TRUE(screen.contains(window.topLeft()));
}

TEST_F(QuickLookViewTest, AnOpenScreenshotDetailFollowsASourceRename)
{
    PromptItem p = store(PromptCaptureType::screenshot, QByteArray());
    // The source name is stored twice, in the record and inside the annotation, so a rename has to
    // reach the text this detail shows from either.
    ScreenshotAnnotation annotation;
    annotation.titles.insert("en", "A terminal");
    annotation.categoryKey = p.category;
    annotation.sourceApp = p.sourceApp; // written with the capture
    annotation.createdAt = p.createdAt;
    p.annotationData = annotation.toJson();
    ASSERT_TRUE(container->mainContext().updatePrompt(p));
    auto view = open(p.id);
    // The labels are collected again on each call, because a reload may replace them and old
    // pointers would dangle.
    const auto labelled = [&](const QString& text) {
        const QList<QLabel*> labels = view->findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* l) { return l->text() == text; });
    };
    // The old name has to be there first, or its absence at the end would prove nothing.
    ASSERT_TRUE(labelled("Terminal"));

    bool written = false;
    ASSERT_TRUE(EditorRenames::renameSource(*container, *defaults, p.id, "Terminal", "Console",
                                            [&](bool ok) { written = ok; }));
    // The return value above says that the rename was accepted; the callback reports the finished
    // write. It refers to a local variable, so the test waits for it before going on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return written; }, 10000));
    // Nothing tells the view to refresh here: it has to notice the change by itself, which may
    // take a few turns of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return labelled("Console"); }, 5000));
    EXPECT_FALSE(labelled("Terminal"));
}

} // namespace
} // namespace kestrum::test
