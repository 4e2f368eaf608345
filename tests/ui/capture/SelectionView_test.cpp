/*
 * Tests the selection view on its own, without the capture service. Synthetic events go straight
 * to the widget and are handled before the call returns, so its two signals and its painted pixels
 * can be read right afterwards. The pixel tests give the view a made-up screen with one known
 * colour in each quarter, work out the expected colour from it and compare with a small tolerance.
 * The fixture's view serves one selection, so tests that need several states build further views.
 */
#include "CaptureEvents.h"
#include "ui/capture/SelectionPainter.h"
#include "ui/capture/SelectionView.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// A frozen "screen" of four colour blocks, so the rendering can be checked
// against what lay under each mark.
QImage blocks(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // The right and bottom blocks take what the halves leave over: at a width of 641 they are 320
    // and 321 wide, so no column stays unpainted.
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, QColor(220, 60, 60));
    p.fillRect(w, 0, size.width() - w, h, QColor(60, 180, 90));
    p.fillRect(0, h, w, size.height() - h, QColor(240, 240, 240));
    p.fillRect(w, h, size.width() - w, size.height() - h, QColor(40, 40, 40));
    return image;
}

// The expected colour of plain screen under the overlay: (220, 60, 60) becomes (176, 48, 48).
QRgb dimmed(QRgb c)
{
    // 20 % black over the colour.
    return qRgb(qRound(qRed(c) * 0.8), qRound(qGreen(c) * 0.8), qRound(qBlue(c) * 0.8));
}

// Compares each channel by itself, so small rounding differences from blending do not count; alpha
// is ignored.
bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

struct ViewFixture : testing::Test {
    void SetUp() override
    {
        // Sized first, because the frozen screen is made to the view's size.
        view.resize(640, 400);
        view.setFrozenScreen(blocks(view.size()));
    }
    // The tests read these pixels at widget coordinates, which match only at a device pixel ratio
    // of 1.
    QImage render() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Declared before the spies, which connect to it as they are initialised.
    SelectionView view;
    QSignalSpy accepted{&view, &SelectionView::selectionAccepted};
    QSignalSpy cancelled{&view, &SelectionView::cancelled};
};

} // namespace

TEST_F(ViewFixture, DragsAreAcceptedOnlyWhenBothSidesExceedTenPoints)
{
    struct Case {
        QPointF from, to;
        bool accepted;
    };
    // Exactly 10 on either side is too small, while 10.5 by 11 is enough. The second case drags up
    // and to the left.
    const Case cases[] = {
        {{100, 100}, {110.5, 111}, true},  {{300, 200}, {100, 50}, true}, {{100, 100}, {110, 300}, false},
        {{100, 100}, {300, 110}, false},   {{100, 100}, {100, 100}, false},
    };
    for (const Case& c : cases) {
        // A new view for each case, since a view ignores input after an accepted drag.
        SelectionView v;
        v.resize(640, 400);
        QSignalSpy ok(&v, &SelectionView::selectionAccepted);
        QSignalSpy no(&v, &SelectionView::cancelled);
        drag(&v, c.from, c.to);
        EXPECT_EQ(ok.count(), c.accepted ? 1 : 0) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(no.count(), c.accepted ? 0 : 1) << c.to.x() << "," << c.to.y();
        if (c.accepted) {
            const QRectF r = ok.at(0).at(0).toRectF();
            // The rectangle is normalised whatever the direction: from (300, 200) to (100, 50)
            // gives 200 by 150 at (100, 50).
            EXPECT_EQ(r, QRectF(c.from, c.to).normalized());
        }
    }
}

TEST_F(ViewFixture, InputAfterAnAcceptedDragIsIgnored)
{
    drag(&view, {50, 50}, {250, 150});
    ASSERT_EQ(accepted.count(), 1);
    drag(&view, {300, 200}, {500, 350});
    pressKey(&view, Qt::Key_Escape);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);
    // The later drag must not move the accepted rectangle either.
    EXPECT_EQ(view.selection(), QRectF(50, 50, 200, 100));
}

TEST_F(ViewFixture, EscapeCancelsAndOtherKeysDoNot)
{
    pressKey(&view, Qt::Key_A);
    pressKey(&view, Qt::Key_Return);
    EXPECT_EQ(cancelled.count(), 0);
    pressKey(&view, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    // A second Escape must not announce the cancellation again.
    pressKey(&view, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST_F(ViewFixture, AReleaseWithoutAPressCancels)
{
    // With no press there is no starting point for a rectangle, so the view cancels instead of
    // waiting on.
    sendMouse(&view, QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST_F(ViewFixture, PointsOutsideTheViewAreHeldAtItsEdge)
{
    drag(&view, {600, 380}, {900, 700});
    ASSERT_EQ(accepted.count(), 1);
    // The end point (900, 700) is held at (640, 400), the view's full width and height, which
    // leaves 40 by 20.
    EXPECT_EQ(accepted.at(0).at(0).toRectF(), QRectF(600, 380, 40, 20));
}

TEST_F(ViewFixture, TheFrozenScreenIsDimmedByAFifth)
{
    const QImage out = render();
    const QImage frozen = blocks(view.size());
    // One point in each colour block, near the corners. The pointer has not entered the view, so
    // no focus block covers them.
    for (QPoint p : {QPoint(10, 10), QPoint(630, 10), QPoint(10, 390), QPoint(630, 390)})
        EXPECT_TRUE(near(out.pixel(p), dimmed(frozen.pixel(p)))) << p.x() << "," << p.y();
}

TEST_F(ViewFixture, FocusBlockFollowsThePointerUntilItLeaves)
{
    hover(&view, {5, 5});
    QImage out = render();
    // The block is pushed inside: its white corner square sits at (0, 0),
    // and its far corner at (132, 84).
    EXPECT_TRUE(near(out.pixel(1, 1), qRgb(255, 255, 255), 10));
    EXPECT_TRUE(near(out.pixel(132, 84), qRgb(255, 255, 255), 10));
    EXPECT_FALSE(near(out.pixel(200, 150), qRgb(255, 255, 255), 10));

    // Sent by hand, as no real pointer is involved that could leave the widget.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.hoverPoint().has_value());
    out = render();
    // The pixel that was a white corner is plain dimmed screen again.
    EXPECT_TRUE(near(out.pixel(132, 84), dimmed(blocks(view.size()).pixel(132, 84))));
}

TEST_F(ViewFixture, SelectionShowsHandlesAndATintedInside)
{
    // Pressed and moved but not released, so the view is painted in the middle of a selection.
    sendMouse(&view, QEvent::MouseButtonPress, {100, 120}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&view, QEvent::MouseMove, {400, 300}, Qt::NoButton, Qt::LeftButton);
    const QImage out = render();
    const QImage frozen = blocks(view.size());
    // White handles at a corner and at the middle of the right side.
    EXPECT_TRUE(near(out.pixel(100, 120), qRgb(255, 255, 255), 10));
    // The right side is at x = 400, and halfway between 120 and 300 is 210.
    EXPECT_TRUE(near(out.pixel(400, 210), qRgb(255, 255, 255), 10));
    // The inside is the dimmed screen with a faint blue over it.
    const QRgb inside = out.pixel(150, 250);
    const QRgb base = dimmed(frozen.pixel(150, 250));
    EXPECT_GT(qBlue(inside), qBlue(base));
    // The tint may lower red or leave it alone, but not raise it; a plain lightening would fail
    // here.
    EXPECT_LT(qRed(inside), qRed(base) + 1);
    // The label box (black at 55 %) ends 8 points above the selection's
    // top, centred on it; below its text there is only the box.
    const QRgb label = out.pixel(250, 110);
    // The centre is (100 + 400) / 2 = 250 and the box ends at 120 - 8 = 112, so y = 110 is just
    // inside it. The red block's 176 after dimming becomes about 79 under the box.
    EXPECT_TRUE(near(label, qRgb(qRound(qRed(dimmed(frozen.pixel(250, 110))) * 0.45),
                                 qRound(qGreen(dimmed(frozen.pixel(250, 110))) * 0.45),
                                 qRound(qBlue(dimmed(frozen.pixel(250, 110))) * 0.45)), 4));
    // y = 115 lies in the gap between the box's end at 112 and the selection's top at 120.
    EXPECT_TRUE(near(out.pixel(240, 115), dimmed(frozen.pixel(240, 115))));
}

// The overlay mid-selection as a PNG for people to look at; it goes to
// $KESTRUM_REVIEW_IMAGES_DIR/capture when that is set, else to a temporary folder.
TEST(SelectionViewImages, RendersTheOverlayMidSelection)
{
    SelectionView view;
    view.resize(720, 450);
    view.setFrozenScreen(blocks(view.size()));
    sendMouse(&view, QEvent::MouseButtonPress, {180, 140}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&view, QEvent::MouseMove, {420.7, 275.2}, Qt::NoButton, Qt::LeftButton);
    const QImage selecting = view.grab().toImage();

    // A second view, because the first is still in the middle of its drag.
    SelectionView before;
    before.resize(720, 450);
    before.setFrozenScreen(blocks(before.size()));
    hover(&before, {360, 225});
    const QImage hovering = before.grab().toImage();

    QTemporaryDir fallback;
    const QByteArray env = qgetenv("KESTRUM_REVIEW_IMAGES_DIR");
    const QString dir = env.isEmpty() ? fallback.path() : QString::fromLocal8Bit(env) + QStringLiteral("/capture");
    // mkpath() also succeeds when the folder already exists, so repeated runs write to the same
    // place.
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(selecting.save(dir + QStringLiteral("/overlay-selection.png")));
    ASSERT_TRUE(hovering.save(dir + QStringLiteral("/overlay-focus-block.png")));
    // Fails if neither state painted its own marks, which would leave two equal pictures.
    EXPECT_NE(selecting, hovering);
}
