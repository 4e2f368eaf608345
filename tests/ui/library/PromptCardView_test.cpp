/*
 * Exercises the prompt card from construction to deletion: which controls each layout has, how
 * content arrives, and what clicks and new snapshots do. A card starts loading when it is shown,
 * reads its files on a background thread and gets the result back through the event loop. The
 * tests therefore either wait for the loaded signal or let all background work finish and then
 * deliver the posted events. A counter in the loader shows whether a step caused another read. The
 * prompt files and the counter belong to the fixture, so they have to outlive every load.
 */
#include "LibraryFixtures.h"
#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/KestrumTheme.h"
#include "core/store/PromptItem.h"
#include "support/BackgroundWork.h"
#include "ui/library/CardActionButton.h"
#include "ui/library/CardCategoryHeader.h"
#include "ui/library/CardGhostCopyButton.h"
#include "ui/library/CardImageView.h"
#include "ui/library/CardMetadataChip.h"
#include "ui/library/CardPreviewArea.h"
#include "ui/library/CardPreviewText.h"
#include "ui/library/CardTagRow.h"
#include "ui/library/CardToolbarIconButton.h"
#include "ui/library/PromptCardView.h"
#include "ui/library/StarRatingView.h"
#include "ui/theme/TagChip.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Every background load has run and what it posted back has been delivered.
void settle()
{
    // The order matters: only after the workers are done are all their results in the event queue,
    // and sendPostedEvents() then delivers them here. A check that nothing was loaded is valid
    // only after this.
    ASSERT_TRUE(test::waitForBackgroundWork(5000));
    QCoreApplication::sendPostedEvents();
}

// A test's own cards are destroyed before TearDown(), but a load they started may still be running
// and using the fixture.
class PromptCardViewTest : public testing::Test {
protected:
    // Background reads use the files and caches below: let them finish first.
    void TearDown() override { test::waitForBackgroundWork(10000); }

    // The card comes back sized but hidden, so nothing is loaded yet and a test can look at the
    // initial state or set up a spy first.
    std::unique_ptr<PromptCardView> card(const PromptCardData& data, PromptDisplayMode mode,
                                         PromptCardActions actions = {}, std::optional<QString> activeTag = {})
    {
        auto view = std::make_unique<PromptCardView>(data, AppLanguage::en, mode, std::move(actions), activeTag);
        FileStorageManager* store = &files.files();
        // The loader runs off the main thread, which is why the counter is atomic. It captures the
        // fixture, not the card, so it remains valid when the card is deleted in mid-load.
        view->setContentLoader([store, this](const auto& text, const auto& image) {
            ++loads;
            return PromptCardContent::load(*store, text, image);
        });
        view->resize(420, 300);
        return view;
    }

    // Shows the card and waits for its content.
    void showLoaded(PromptCardView& view)
    {
        // The spy is connected before show(), as showing starts the load. The signal also comes
        // when no file was found, so this works for missing content too.
        QSignalSpy loaded(&view, &PromptCardView::contentLoaded);
        view.show();
        ASSERT_TRUE(loaded.wait(5000));
    }

    LibraryFiles files;
    std::atomic<int> loads{0};
};

TEST_F(PromptCardViewTest, EachLayoutHasItsControls)
{
    const PromptCardData text = files.prompt(PromptCaptureType::text, "x");
    const PromptCardData photo = files.prompt(PromptCaptureType::textWithScreenshot, "x", samplePicture(40, 30, 0));
    const PromptCardData shot = files.prompt(PromptCaptureType::screenshot, QString(), samplePicture(40, 30, 1));

    const auto compactText = card(text, PromptDisplayMode::compact);
    // A control that the layout does not have is a null pointer in the parts, so the checks below
    // test presence, not visibility.
    const PromptCardParts& a = compactText->parts();
    EXPECT_EQ(compactText->cardLayout(), PromptCardLayout::compactText);
    EXPECT_TRUE(a.header && a.rating && a.preview && a.tags && a.copy && a.favorite && a.archive && a.remove);
    EXPECT_FALSE(a.image || a.ghostCopy || a.primary);

    const auto compactPhoto = card(photo, PromptDisplayMode::compact);
    EXPECT_TRUE(compactPhoto->parts().image);
    // With a picture, preview and picture share one fixed height of 72 pixels; the picture is a
    // square beside the text.
    EXPECT_EQ(compactPhoto->parts().image->size(), QSize(72, 72));
    EXPECT_EQ(compactPhoto->parts().preview->height(), 72);

    const auto compactShot = card(shot, PromptDisplayMode::compact);
    const PromptCardParts& c = compactShot->parts();
    // The compact screenshot card has its own set of controls: a primary button and an open button
    // in place of the copy button, and a square favourite button.
    EXPECT_TRUE(c.image && c.primary && c.open && c.favoriteSquare && c.typeChip && c.sourceChip && c.date);
    EXPECT_FALSE(c.preview || c.copy || c.rating);
    EXPECT_EQ(c.image->width(), 142);

    const auto comfortableText = card(text, PromptDisplayMode::comfortable);
    const PromptCardParts& d = comfortableText->parts();
    EXPECT_TRUE(d.ghostCopy && d.favorite && d.archive && d.remove && d.preview && d.tags);
    EXPECT_FALSE(d.copy || d.image);

    const auto comfortablePhoto = card(photo, PromptDisplayMode::comfortable);
    // The sample is 40 x 30, so a ratio of 1.0 shows that the layout sets the frame, not the
    // picture.
    EXPECT_DOUBLE_EQ(comfortablePhoto->parts().image->aspectRatio(), 1.0);

    const auto comfortableShot = card(shot, PromptDisplayMode::comfortable);
    const PromptCardParts& f = comfortableShot->parts();
    EXPECT_TRUE(f.image && f.rating && f.date && f.addPrompt && f.remove);
    EXPECT_FALSE(f.preview || f.favorite || f.ghostCopy);
    // Again a fixed frame, about 2.286, whatever the picture's own shape.
    EXPECT_NEAR(f.image->aspectRatio(), 16.0 / 7.0, 1e-9);
}

TEST_F(PromptCardViewTest, ShowsASpinnerUntilTheTextArrivesThenThePreview)
{
    // 99 and 100 characters lie on the two sides of the size limit: 99 gives base size 16, and 100
    // already gives 13.
    auto view = card(files.prompt(PromptCaptureType::text, QString(99, 'a')), PromptDisplayMode::compact);
    // The card reports loading even before it is shown, so it never flashes an empty preview
    // first.
    EXPECT_EQ(view->parts().preview->state(), CardPreviewArea::State::loading);
    showLoaded(*view);
    EXPECT_EQ(view->parts().preview->state(), CardPreviewArea::State::text);
    EXPECT_EQ(view->loadedText(), QString(99, 'a'));
    // Fewer than 100 characters: the larger base size.
    EXPECT_EQ(view->parts().preview->preview()->baseSize(), 16);

    auto longer = card(files.prompt(PromptCaptureType::text, QString(100, 'a')), PromptDisplayMode::compact);
    showLoaded(*longer);
    EXPECT_EQ(longer->parts().preview->preview()->baseSize(), 13);
}

TEST_F(PromptCardViewTest, AMissingTextFileShowsUnavailableNotAnEndlessSpinner)
{
    PromptCardData data = files.prompt(PromptCaptureType::text, QString());
    // The path belongs to a new id for which nothing was saved, so the prompt names a text file
    // that does not exist.
    data.textFilePath = files.files().textFilePath(QUuid::createUuid());
    auto view = card(data, PromptDisplayMode::comfortable);
    showLoaded(*view);
    EXPECT_EQ(view->parts().preview->state(), CardPreviewArea::State::unavailable);
    // loadedText() stays without a value, which keeps a missing file apart from an empty text.
    EXPECT_FALSE(view->loadedText());

    // A text prompt without any text file: the same.
    PromptCardData none = files.prompt(PromptCaptureType::text, QString());
    // Here textFilePath itself is unset, because prompt() writes nothing for a null string.
    auto bare = card(none, PromptDisplayMode::compact);
    showLoaded(*bare);
    EXPECT_EQ(bare->parts().preview->state(), CardPreviewArea::State::unavailable);
}

TEST_F(PromptCardViewTest, ContentIsLoadedOnceForTheCardsLife)
{
    auto view = card(files.prompt(PromptCaptureType::text, "hello"), PromptDisplayMode::compact);
    showLoaded(*view);
    // Three things could start a second load: being hidden, being shown again and an explicit
    // loadContent(). None may, once content is there.
    view->hide();
    view->show();
    view->loadContent();
    settle();
    EXPECT_EQ(loads.load(), 1);
}

TEST_F(PromptCardViewTest, NothingLoadedMeansANewLoadAtTheNextShowing)
{
    PromptCardData data = files.prompt(PromptCaptureType::text, QString());
    // The path is right but the file is not written yet, so the first load ends with nothing.
    data.textFilePath = files.files().textFilePath(data.id);
    auto view = card(data, PromptDisplayMode::compact);
    showLoaded(*view);
    ASSERT_EQ(loads.load(), 1);
    files.files().saveText("now here", data.id);
    // Hiding and showing again is the trigger: a card that got no content tries anew, whereas one
    // with content does not.
    view->hide();
    QSignalSpy loaded(view.get(), &PromptCardView::contentLoaded);
    view->show();
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(view->loadedText(), QString("now here"));
}

TEST_F(PromptCardViewTest, ARewrittenFileIsShownAfterTheNextSnapshot)
{
    // The first picture is 60 x 40 and the later one 90 x 30, so the loaded size alone tells which
    // file was read.
    PromptCardData data = files.prompt(PromptCaptureType::textWithScreenshot, "before", samplePicture(60, 40, 0));
    auto view = card(data, PromptDisplayMode::compact);
    showLoaded(*view);
    ASSERT_EQ(view->loadedText(), QString("before"));
    const QSize oldSize = view->loadedImage()->size();

    // Another writer replaces both files in place; the store then saves the record.
    ASSERT_TRUE(files.fileClockPassed(files.files().textFilePath(data.id)));
    // Both files need the wait. If a rewrite got the same modification time as the old file, the
    // card could take it for unchanged.
    ASSERT_TRUE(files.fileClockPassed(files.files().imageFilePath(data.id)));
    files.files().saveText("after", data.id);
    files.files().saveImage(samplePicture(90, 30, 2), data.id);
    QSignalSpy loaded(view.get(), &PromptCardView::contentLoaded);
    // The snapshot is the same as before, paths included, so only the files' own revision can tell
    // the card to load again.
    view->setData(data);
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(view->loadedText(), QString("after"));
    EXPECT_NE(view->loadedImage()->size(), oldSize);

    // An unchanged snapshot loads nothing.
    const int before = loads.load();
    // The files have not changed since the last load, and the count is compared only after
    // settle(), when any extra load would have been counted.
    view->setData(data);
    settle();
    EXPECT_EQ(loads.load(), before);
}

TEST_F(PromptCardViewTest, DestroyingACardWhileItsLoadIsPendingIsSafe)
{
    // The semaphore starts at zero, so the loader blocks until the test releases it. That makes
    // sure the card is destroyed while its load is still pending.
    QSemaphore gate;
    std::atomic<bool> finished{false};
    // Built directly and not with card(), because this test needs a loader of its own.
    auto view = std::make_unique<PromptCardView>(files.prompt(PromptCaptureType::text, "x"), AppLanguage::en,
                                                 PromptDisplayMode::compact, PromptCardActions{});
    FileStorageManager* store = &files.files();
    // The loader uses gate and finished by reference, so the test must not return before the load
    // has passed them; the wait below sees to that.
    view->setContentLoader([&, store](const auto& text, const auto& image) {
        gate.acquire();
        PromptCardContent content = PromptCardContent::load(*store, text, image);
        finished = true;
        return content;
    });
    view->show();
    ASSERT_TRUE(view->isLoading());
    // The card goes first and the worker is released afterwards; in the other order the load could
    // finish before the card is gone.
    view.reset();
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 5000));
    // The queued delivery runs now and must find no card.
    settle();
    SUCCEED();
}

TEST_F(PromptCardViewTest, ControlsCallTheirCallbacks)
{
    int opened = 0, copied = 0, favourited = 0, archived = 0;
    std::vector<int> ratings;
    QStringList tags;
    PromptCardActions actions;
    actions.onOpen = [&] { ++opened; };
    // This callback returns a bool. It reports success here, and the copy button is expected to
    // show its feedback below.
    actions.onCopy = [&] {
        ++copied;
        return true;
    };
    actions.onFavorite = [&] { ++favourited; };
    actions.onArchive = [&] { ++archived; };
    actions.onRatingChanged = [&](int r) { ratings.push_back(r); };
    actions.onTagSelected = [&](const QString& t) { tags << t; };
    PromptCardData data = files.prompt(PromptCaptureType::text, "body");
    // The starting rating matters for the star clicks: clicking star 3 again clears the rating to
    // 0, and star 5 then sets 5.
    data.rating = 3;
    data.tags = {"art", "work"};
    auto view = card(data, PromptDisplayMode::compact, actions);
    showLoaded(*view);
    const PromptCardParts& p = view->parts();

    QTest::mouseClick(p.copy, Qt::LeftButton);
    QTest::mouseClick(p.favorite, Qt::LeftButton);
    QTest::mouseClick(p.archive, Qt::LeftButton);
    QTest::mouseClick(p.rating->star(3), Qt::LeftButton);
    QTest::mouseClick(p.rating->star(5), Qt::LeftButton);
    // Clicks 2 pixels from the left and bottom edges, so the whole preview area has to react, not
    // just where the text stands.
    QTest::mouseClick(p.preview, Qt::LeftButton, {}, QPoint(2, p.preview->height() - 2));
    ASSERT_EQ(p.tags->chips().size(), 2);
    // The second chip is "work", so the callback must name the chip that was clicked.
    QTest::mouseClick(p.tags->chips().at(1), Qt::LeftButton);
    EXPECT_EQ(copied, 1);
    EXPECT_TRUE(p.copy->isShowingFeedback());
    EXPECT_EQ(favourited, 1);
    EXPECT_EQ(archived, 1);
    EXPECT_EQ(ratings, (std::vector<int>{0, 5}));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(tags, QStringList{"work"});
}

TEST_F(PromptCardViewTest, DeleteAsksFirstAndOnlyTheDestructiveButtonDeletes)
{
    int deleted = 0;
    PromptCardActions actions;
    actions.onDelete = [&] { ++deleted; };
    auto view = card(files.prompt(PromptCaptureType::text, "x"), PromptDisplayMode::comfortable, actions);
    showLoaded(*view);

    QTest::mouseClick(view->parts().remove, Qt::LeftButton);
    // The question is open without blocking: mouseClick() has already returned, and the box can be
    // inspected from here.
    QMessageBox* box = view->deleteConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete Prompt?");
    EXPECT_EQ(box->informativeText(), "The prompt and its files will be permanently deleted.");
    QPushButton* cancel = nullptr;
    QPushButton* remove = nullptr;
    // Buttons are found by role, since their order depends on the platform's style.
    for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == QMessageBox::RejectRole)
            cancel = qobject_cast<QPushButton*>(b);
        if (box->buttonRole(b) == QMessageBox::DestructiveRole)
            remove = qobject_cast<QPushButton*>(b);
    }
    ASSERT_TRUE(cancel && remove);
    EXPECT_EQ(remove->text(), "Delete");
    EXPECT_EQ(cancel->text(), "Cancel");
    cancel->click();
    // After cancelling, the box may be deleted or only hidden; either counts as closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->deleteConfirmation() || !view->deleteConfirmation()->isVisible(); }, 5000));
    // Delivers what is still queued, so that a late deletion would be counted before the check.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(deleted, 0);

    view->askDelete();
    // The box is fetched again, because the pointer from the first question may no longer be
    // valid.
    box = view->deleteConfirmation();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == QMessageBox::DestructiveRole)
            b->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleted == 1; }, 5000));
}

TEST_F(PromptCardViewTest, CompactCardsShowTwoTagsWithTheActiveOneFirst)
{
    PromptCardData data = files.prompt(PromptCaptureType::text, "x");
    data.tags = {"a", "b", "c", "d", "e"};
    // The active tag is given as "E" while the prompt has "e", so the match ignores case. The
    // active tag moves to the front, past the limit of two, and the remaining place goes to the
    // first of the others.
    auto view = card(data, PromptDisplayMode::compact, {}, QStringLiteral("E"));
    const QList<TagChip*> chips = view->parts().tags->chips();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->name(), "e");
    EXPECT_TRUE(chips[0]->isActive());
    EXPECT_EQ(chips[1]->name(), "a");
    EXPECT_FALSE(chips[1]->isActive());
}

TEST_F(PromptCardViewTest, ComfortableTagLineFitsTheWidthAndIsAbsentWithoutTags)
{
    PromptCardData data = files.prompt(PromptCaptureType::text, "x");
    data.tags = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa"};
    auto view = card(data, PromptDisplayMode::comfortable);
    view->resize(700, 400);
    showLoaded(*view);
    // The number of chips depends on the width, so the wide count is taken first and serves as the
    // reference for the narrow one.
    const qsizetype wide = view->parts().tags->chips().size();
    view->resize(300, 400);
    // Lets the resize and the new tag line take effect before counting.
    QCoreApplication::processEvents();
    const qsizetype narrow = view->parts().tags->chips().size();
    EXPECT_LT(narrow, wide);
    // At least one tag stays even when space is short, and the line still starts with the first
    // tag.
    EXPECT_GE(narrow, 1);
    EXPECT_EQ(view->parts().tags->chips().first()->name(), "alpha");
    EXPECT_EQ(view->parts().tags->height(), 28);

    PromptCardData bare = files.prompt(PromptCaptureType::text, "x");
    auto without = card(bare, PromptDisplayMode::comfortable);
    showLoaded(*without);
    // The tag row exists as a part even without tags but is hidden. The card has to be shown for
    // this check to mean anything.
    EXPECT_FALSE(without->parts().tags->isVisible());
}

TEST_F(PromptCardViewTest, FavouriteAndArchiveFollowTheSnapshot)
{
    PromptCardData data = files.prompt(PromptCaptureType::text, "x");
    auto view = card(data, PromptDisplayMode::compact);
    EXPECT_EQ(view->parts().favorite->shownSymbol(), "heart");
    EXPECT_TRUE(view->parts().favorite->toolTip().contains("Add to favorites"));
    data.isFavorite = true;
    data.isArchived = true;
    // The heart shows the present state and becomes filled, whereas the archive button shows what
    // a click does next, so an archived prompt gets the restore symbol.
    view->setData(data);
    EXPECT_EQ(view->parts().favorite->shownSymbol(), "heart.fill");
    EXPECT_EQ(view->parts().favorite->glyphColor(), KestrumTheme::favoriteActive());
    EXPECT_TRUE(view->parts().favorite->toolTip().contains("Remove from favorites"));
    EXPECT_EQ(view->parts().archive->shownSymbol(), "tray.and.arrow.up");
    EXPECT_TRUE(view->parts().archive->toolTip().contains("Restore"));
}

TEST_F(PromptCardViewTest, HeaderLabelSourceAndColourDot)
{
    PromptCardData data = files.prompt(PromptCaptureType::screenshot, QString(), samplePicture(40, 30, 0));
    data.category = "code";
    // The stored word "Unknown" is not shown as it is but replaced by a fuller label.
    data.sourceApp = "Unknown";
    auto view = card(data, PromptDisplayMode::compact);
    EXPECT_EQ(view->parts().sourceChip->text(), "Unknown source");

    auto text = card(files.prompt(PromptCaptureType::text, "x"), PromptDisplayMode::comfortable);
    CardCategoryHeader* header = text->parts().header;
    EXPECT_EQ(header->labelText(), "CATEGORY: Code");
    // An invalid colour means that the category has no colour of its own.
    EXPECT_FALSE(header->dotColor().isValid());
    // A colour of its own, then one that does not parse: the accent.
    CategoryColorManager::setColor("ff0000", "Code");
    // The colour was set for "Code" while the prompt has "code", so the lookup ignores case. The
    // header follows the change without a new snapshot.
    EXPECT_EQ(header->dotColor(), QColor(255, 0, 0));
    CategoryColorManager::setColor("zzz", "code");
    EXPECT_EQ(header->dotColor(), KestrumTheme::accent());
    // A null colour removes the entry. The colours are shared by the whole process, so this also
    // keeps them from reaching later tests.
    CategoryColorManager::setColor(QString(), "code");
    EXPECT_FALSE(header->dotColor().isValid());
}

TEST_F(PromptCardViewTest, AnUnknownCaptureTypeIsLaidOutAsText)
{
    PromptItem prompt;
    prompt.id = QUuid::createUuid();
    prompt.captureTypeRaw = "video";
    // Goes through fromPrompt(), where the raw string is turned into a capture type; an unknown
    // string has to end up as text and not fail.
    const PromptCardData data = PromptCardData::fromPrompt(prompt, {}, {});
    EXPECT_EQ(card(data, PromptDisplayMode::compact)->cardLayout(), PromptCardLayout::compactText);
    EXPECT_EQ(card(data, PromptDisplayMode::comfortable)->cardLayout(), PromptCardLayout::comfortableText);
}

} // namespace

namespace {

// A card sized by its own heightForWidth right after its text arrived gives
// every part the room it needs: the picture stays square, the preview whole.
TEST_F(PromptCardViewTest, HeightForWidthCountsWhatJustArrived)
{
    // Sixty words make the text long enough to wrap, so the preview's height depends on the width.
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    auto view = card(files.prompt(PromptCaptureType::textWithScreenshot, text, samplePicture(300, 200, 1)),
                     PromptDisplayMode::comfortable);
    view->resize(300, 200);
    showLoaded(*view);
    for (int width : {300, 420}) {
        // The height is asked for only after the content has arrived, and anew for each width, as
        // a value from before the load would not count the text.
        view->resize(width, view->heightForWidth(width));
        QCoreApplication::processEvents();
        CardImageView* image = view->parts().image;
        EXPECT_EQ(image->width(), image->height()) << width;
        CardPreviewArea* preview = view->parts().preview;
        // The preview gets at least the height it asks for at its actual width, so no line is cut
        // off.
        EXPECT_GE(preview->height(), preview->heightForWidth(preview->width())) << width;
    }
}

} // namespace

namespace {

TEST_F(PromptCardViewTest, AnotherCaptureTypeGetsItsOwnLayout)
{
    PromptCardData data = files.prompt(PromptCaptureType::text, "x");
    auto view = card(data, PromptDisplayMode::compact);
    showLoaded(*view);
    // Id and text path stay the same; only the type and the picture change, so the new layout has
    // to come from the capture type.
    data.captureType = PromptCaptureType::screenshot;
    data.imageFilePath = files.writeImage(samplePicture(80, 60, 0));
    QSignalSpy loaded(view.get(), &PromptCardView::contentLoaded);
    view->setData(data);
    // The layout changes within setData(), before the picture is loaded, so the new controls can
    // be checked without waiting.
    EXPECT_EQ(view->cardLayout(), PromptCardLayout::mediaCompact);
    EXPECT_TRUE(view->parts().primary);
    EXPECT_FALSE(view->parts().copy);
    // The card had content already, but not this picture, so the new snapshot needs a load of its
    // own.
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_TRUE(view->loadedImage());
    // The old parts go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->findChildren<CardToolbarIconButton*>().isEmpty(); }, 5000));
}

} // namespace

// Content passed along with a snapshot spares the load only when it covers everything the prompt
// has on disk. Each case puts a loaded card on a new prompt and checks both what shows at once and
// how many loads ran.
TEST_F(PromptCardViewTest, KnownContentIsShownAtOnceOnlyWhenItCoversEveryFile)
{
    const struct {
        const char* name;
        PromptCaptureType type;
        bool knownText;
        bool shownAtOnce;
    } cases[] = {
        {"a text prompt with its text", PromptCaptureType::text, true, true},
        {"a prompt with a picture and only its text", PromptCaptureType::textWithScreenshot, true, false},
        {"nothing known", PromptCaptureType::text, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is reset for each case, so the numbers below include the first prompt's
        // load.
        loads = 0;
        const PromptCardData first = files.prompt(PromptCaptureType::text, "first");
        auto view = card(first, PromptDisplayMode::compact);
        showLoaded(*view);
        const PromptCardData next = c.type == PromptCaptureType::text
                                        ? files.prompt(c.type, "on disk")
                                        : files.prompt(c.type, "on disk", samplePicture(40, 30, 1));
        PromptCardContent known;
        if (c.knownText) {
            known.text = QStringLiteral("on disk");
            // The revision is read from the file itself, so the known text is marked as matching
            // what is on disk now.
            known.textRevision = FileRevision::of(*next.textFilePath);
        }
        view->setData(next, known);
        // Both conditions are needed: a card that shows the right text but is still loading does
        // not count as complete.
        EXPECT_EQ(!view->isLoading() && view->loadedText() == QString("on disk"), c.shownAtOnce);
        settle();
        // Whatever was known beforehand, the end result has to be the same once the loads are
        // done.
        EXPECT_EQ(view->loadedText(), QString("on disk"));
        EXPECT_EQ(view->loadedImage().has_value(), c.type != PromptCaptureType::text);
        // One load is the first prompt's. Known content that covers every file adds none;
        // otherwise there is a second, as in the case with a picture but only its text.
        EXPECT_EQ(loads.load(), c.shownAtOnce ? 1 : 2);
    }
}

// The chips are reused when a card is given another prompt, so the tag a tap reports must come
// from the chip's present name and not from the one it was made with.
TEST_F(PromptCardViewTest, AnotherPromptsTagsKeepTheChipsAndTheirTapsNameTheNewTags)
{
    QStringList tapped;
    PromptCardActions actions;
    actions.onTagSelected = [&](const QString& name) { tapped.append(name); };
    PromptCardData data = files.prompt(PromptCaptureType::text, "x");
    data.tags = {"a", "b"};
    auto view = card(data, PromptDisplayMode::compact, actions);
    showLoaded(*view);
    // These pointers are kept only to compare identity later; the second one may be out of date
    // once fewer tags are shown.
    const QList<TagChip*> before = view->parts().tags->chips();
    ASSERT_EQ(before.size(), 2);

    // Covers the same number of tags, fewer, and more than fit: three tags still show two chips,
    // and the second chip has to return after the snapshot with one.
    const struct {
        QStringList tags;
        QStringList shown;
    } snapshots[] = {
        {{"c", "d"}, {"c", "d"}},
        {{"e"}, {"e"}},
        {{"f", "g", "h"}, {"f", "g"}},
    };
    for (const auto& s : snapshots) {
        PromptCardData other = files.prompt(PromptCaptureType::text, "y");
        other.tags = s.tags;
        view->setData(other);
        const QList<TagChip*> chips = view->parts().tags->chips();
        QStringList names;
        for (TagChip* chip : chips)
            names.append(chip->name());
        EXPECT_EQ(names, s.shown);
        // The first chip is the one made for the first prompt.
        EXPECT_EQ(chips.first(), before.first());
        tapped.clear();
        // If the tap were still bound to the first prompt's tag, it would report "a" here and not,
        // for instance, "c".
        chips.first()->click();
        EXPECT_EQ(tapped, QStringList{s.shown.first()});
    }

    // A tap whose answer gives the chip other tags finishes safely.
    PromptCardData last = files.prompt(PromptCaptureType::text, "z");
    last.tags = {"p", "q"};
    PromptCardActions retag;
    // The callback gives the card new tags while the chip's own click is still being handled, so
    // the chip must survive that update.
    retag.onTagSelected = [&](const QString&) {
        PromptCardData again = last;
        again.tags = {"r", "s"};
        view->setData(again);
    };
    view->setActions(retag);
    view->setData(last);
    // The chip is "p" when clicked; by the time click() returns, the callback has renamed it to
    // "r".
    view->parts().tags->chips().first()->click();
    EXPECT_EQ(view->parts().tags->chips().first()->name(), "r");
}
