#include "LibraryFixtures.h"
#include "core/l10n/KestrumTheme.h"
#include "ui/library/CardGhostCopyButton.h"
#include "ui/library/CardToolbarIconButton.h"
#include "ui/library/StarRatingView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::test::hover;

namespace {

CardToolbarIconButton::Options copyOptions()
{
    CardToolbarIconButton::Options o;
    o.symbol = "doc.on.doc";
    o.helpText = "Copy prompt";
    o.feedbackSymbol = QStringLiteral("checkmark");
    o.defaultBg = KestrumTheme::sidebarActiveRow();
    o.hoverBg = KestrumTheme::sidebarHoverRow();
    return o;
}

TEST(CardToolbarIconButtonTest, CopyShowsAWhiteCheckOnTheAccentAndCallsTheActionOnce)
{
    CardToolbarIconButton button(copyOptions());
    int calls = 0;
    button.setAction([&] {
        ++calls;
        return true;
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(button.isShowingFeedback());
    EXPECT_EQ(button.shownSymbol(), "checkmark");
    EXPECT_EQ(button.glyphColor(), QColor(Qt::white));
    EXPECT_EQ(button.effectiveBackground(), KestrumTheme::accent());
    // Under the pointer it stays accent while the feedback lasts.
    hover(button, true);
    EXPECT_EQ(button.effectiveBackground(), KestrumTheme::accent());
    // It ends by itself (1.5 s; the bound is generous).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button.isShowingFeedback(); }, 5000));
    EXPECT_EQ(button.shownSymbol(), "doc.on.doc");
    EXPECT_EQ(button.effectiveBackground(), KestrumTheme::sidebarHoverRow());
}

// Its help text is the tooltip and the spoken name from the start, and
// follows a new one (given again at every rebinding of a card).
TEST(CardToolbarIconButtonTest, HelpTextIsShownFromTheStartAndFollowsChanges)
{
    CardToolbarIconButton button(copyOptions());
    EXPECT_EQ(button.accessibleName(), "Copy prompt");
    EXPECT_TRUE(button.toolTip().contains("Copy prompt"));
    for (const QString& text : {QStringLiteral("Add to favorites"), QStringLiteral("Add to favorites"),
                                QStringLiteral("Remove from favorites")}) {
        button.setHelpText(text);
        EXPECT_EQ(button.accessibleName(), text);
        EXPECT_TRUE(button.toolTip().contains(text));
    }
}

TEST(CardToolbarIconButtonTest, ASecondClickDoesNotProlongTheFeedback)
{
    constexpr std::chrono::milliseconds duration = ClickFeedback::defaultDuration;
    CardToolbarIconButton button(copyOptions());
    QTest::mouseClick(&button, Qt::LeftButton);
    // Kept: the second click has to land late in the first click's feedback,
    // or an end it prolonged could not be told from the first click's end.
    QTest::qWait(int(duration.count()) * 2 / 3);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(button.isShowingFeedback());
    // A mark half-way between the first click's end (a third of the duration
    // from now) and a prolonged end (the whole duration from now). Timers run
    // in the order they are due, however late the loop gets to them.
    bool markPassed = false;
    QTimer::singleShot(duration * 2 / 3, &button, [&] { markPassed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button.isShowingFeedback(); }, 5000));
    EXPECT_FALSE(markPassed) << "ended by the first click's end, not one the second click set";
}

TEST(CardToolbarIconButtonTest, AFailedCopyShowsAFailureMarkNotTheCheck)
{
    CardToolbarIconButton button(copyOptions());
    button.setAction([] { return false; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isShowingFailure());
    EXPECT_EQ(button.shownSymbol(), "xmark");
    EXPECT_NE(button.effectiveBackground(), KestrumTheme::accent());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button.isShowingFeedback(); }, 5000));
    EXPECT_FALSE(button.isShowingFailure());
}

TEST(CardToolbarIconButtonTest, WithoutFeedbackSymbolOrActionOnlyTheirOwnPartsHappen)
{
    CardToolbarIconButton::Options o = copyOptions();
    o.feedbackSymbol.reset();
    o.symbol = "heart";
    o.activeColor = KestrumTheme::favoriteActive();
    CardToolbarIconButton favourite(o);
    int calls = 0;
    favourite.setPlainAction([&] { ++calls; });
    QTest::mouseClick(&favourite, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(favourite.isShowingFeedback());
    EXPECT_EQ(favourite.glyphColor(), QColor(Qt::black));
    favourite.setActive(true);
    EXPECT_EQ(favourite.glyphColor(), KestrumTheme::favoriteActive());

    // No action: the feedback still shows.
    CardToolbarIconButton inert(copyOptions());
    QTest::mouseClick(&inert, Qt::LeftButton);
    EXPECT_TRUE(inert.isShowingFeedback());
}

TEST(CardToolbarIconButtonTest, HoverChangesTheBackgroundAndTheButtonIsA28PixelDisc)
{
    CardToolbarIconButton button(copyOptions());
    EXPECT_EQ(button.size(), QSize(28, 28));
    EXPECT_EQ(button.effectiveBackground(), KestrumTheme::sidebarActiveRow());
    hover(button, true);
    EXPECT_EQ(button.effectiveBackground(), KestrumTheme::sidebarHoverRow());
    hover(button, false);
    EXPECT_EQ(button.effectiveBackground(), KestrumTheme::sidebarActiveRow());
    EXPECT_TRUE(button.toolTip().contains("Copy prompt"));
}

TEST(CardToolbarIconButtonTest, AnActionThatDeletesTheButtonIsSafe)
{
    auto* button = new CardToolbarIconButton(copyOptions());
    button->setAction([button] {
        delete button;
        return false;
    });
    const QPointer<CardToolbarIconButton> watch(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(watch.isNull());
    // Anything the click left posted for the button runs before this does.
    bool reached = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { reached = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reached; }));
}

TEST(CardGhostCopyButtonTest, TooltipIsACheckMarkDuringTheFeedback)
{
    CardGhostCopyButton button("Copy prompt");
    int calls = 0;
    button.setAction([&] {
        ++calls;
        return true;
    });
    EXPECT_TRUE(button.toolTip().contains("Copy prompt"));
    EXPECT_EQ(button.height(), 32);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(button.justCopied());
    EXPECT_TRUE(button.toolTip().contains(QStringLiteral("\u2713")));
    EXPECT_FALSE(button.toolTip().contains("Copy prompt"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button.justCopied(); }, 5000));
    EXPECT_TRUE(button.toolTip().contains("Copy prompt"));
}

TEST(CardGhostCopyButtonTest, AFailedCopyIsShownAsAFailure)
{
    CardGhostCopyButton button("Copy prompt");
    button.setAction([] { return false; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isShowingFailure());
}

TEST(StarRatingViewTest, TappingReportsTheNewRating)
{
    StarRatingView stars(StarRatingView::Variant::premium, AppLanguage::en);
    std::vector<int> reported;
    stars.setOnRatingChanged([&](int r) { reported.push_back(r); });
    stars.setRating(3);
    QTest::mouseClick(stars.star(3), Qt::LeftButton);
    QTest::mouseClick(stars.star(5), Qt::LeftButton);
    EXPECT_EQ(reported, (std::vector<int>{0, 5}));
    // The view does not change itself: the window changes the prompt.
    EXPECT_EQ(stars.rating(), 3);
    EXPECT_TRUE(stars.star(3)->toolTip().contains("Rating: 3"));
    EXPECT_EQ(stars.accessibleDescription(), "3 / 5");
}

// A rating given again keeps its description; a changed one, back to none
// too, is described anew.
TEST(StarRatingViewTest, TheDescriptionFollowsTheRating)
{
    const StarRatingView unrated(StarRatingView::Variant::compact, AppLanguage::en);
    StarRatingView stars(StarRatingView::Variant::compact, AppLanguage::en);
    stars.setRating(3);
    stars.setRating(3);
    EXPECT_EQ(stars.accessibleDescription(), "3 / 5");
    stars.setRating(5);
    EXPECT_EQ(stars.accessibleDescription(), "5 / 5");
    stars.setRating(0);
    EXPECT_EQ(stars.rating(), 0);
    EXPECT_EQ(stars.accessibleDescription(), unrated.accessibleDescription());
    EXPECT_NE(unrated.accessibleDescription(), "5 / 5");
}

TEST(StarRatingViewTest, VariantsHaveTheirFramesAndWithoutHandlerNothingHappens)
{
    StarRatingView compact(StarRatingView::Variant::compact, AppLanguage::en);
    StarRatingView premium(StarRatingView::Variant::premium, AppLanguage::en);
    StarRatingView screenshot(StarRatingView::Variant::screenshot, AppLanguage::en);
    EXPECT_EQ(compact.star(1)->size(), QSize(16, 20));
    EXPECT_EQ(premium.star(1)->size(), QSize(18, 22));
    EXPECT_EQ(screenshot.star(5)->size(), QSize(18, 22));
    EXPECT_EQ(compact.star(6), nullptr);
    QTest::mouseClick(compact.star(2), Qt::LeftButton);
    EXPECT_EQ(compact.rating(), 0);
}

} // namespace
