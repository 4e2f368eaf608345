/*
 * Checks that the X server can be made to read a window's freshly made backing store ahead of its
 * showing, and that the window still shows the right pixels. X11WindowImagePrefetch runs a
 * callable that sizes the store, and its future tells whether an image was read. One test checks
 * the id arithmetic alone. The others use real windows, with reads that succeed, find nothing or
 * meet a resize, and the last goes through BackingStoreWarmup.
 */
#include "platform/x11/X11WindowImagePrefetch.h"
#include "ui/windows/BackingStoreWarmup.h"
#include "x11/support/QtConnection.h"

#include <QBackingStore>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// A window of one colour, so that what the server shows of it can be checked.
class PlainWindow : public QWidget {
public:
    explicit PlainWindow(const QColor& colour)
    {
        // The fill paints the whole widget in the Window colour, so the middle pixel is enough to
        // check.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        setWindowFlag(Qt::FramelessWindowHint);
        setGeometry(40, 40, 480, 360);
    }
};

// Gives false both for a read that found nothing and for one not finished within ten seconds. The
// future is asked only once finished, as result() would otherwise block this thread and its
// events.
bool resultOf(QFuture<bool> future)
{
    // The read goes through the X server, which Qt's thread also talks to:
    // the wait lets events through.
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
        return false;
    return future.result();
}

QSize storeImageSize(QBackingStore* store)
{
    // The cast below holds only for a QImage, so any other paint device yields an empty size.
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    return static_cast<const QImage*>(device)->size();
}

// The colour the server shows at the middle of a window.
QColor shownColour(QWidget& window)
{
    // Without this, the grab could come before the server has handled what Qt has painted.
    test::syncQtConnection();
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull())
        return {};
    return shot.toImage().pixelColor(shot.width() / 2, shot.height() / 2);
}

TEST(X11WindowImagePrefetch, TheIdsBetweenTwoTakenAroundAStoreAreItsCandidates)
{
    struct Case {
        const char* name;
        uint32_t before;
        uint32_t after;
        uint32_t increment;
        QList<uint32_t> ids;
    };
    // Candidates lie strictly between the two ids, one increment apart: 0x600010 to 0x600040 by
    // 0x10 gives 0x600020 and 0x600030. A doubtful gap gives none at all: 0x600010 to 0x600020 by
    // 1 would leave 15 ids, and a distance of 8 is no multiple of 0x10.
    const QList<Case> cases = {
        {"segment and pixmap", 0x600010, 0x600013, 1, {0x600011, 0x600012}},
        {"a wider step", 0x600010, 0x600040, 0x10, {0x600020, 0x600030}},
        {"nothing made", 0x600010, 0x600011, 1, {}},
        {"a new id range", 0x6fffff, 0x800001, 1, {}},
        {"the range ran out backwards", 0x600020, 0x600010, 1, {}},
        {"too many ids taken meanwhile", 0x600010, 0x600020, 1, {}},
        {"off the step", 0x600010, 0x600018, 0x10, {}},
        {"no step", 0x600010, 0x600013, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(X11WindowImagePrefetch::idsBetween(c.before, c.after, c.increment), c.ids) << c.name;
}

TEST(X11WindowImagePrefetch, TheServerReadsAFreshStoreOfAQtWindowAndTheWindowShowsWhatItPaints)
{
    PlainWindow window(QColor(200, 30, 40));
    // Asking for the id creates the native window, so windowHandle() and the store are there
    // before the window is shown.
    window.winId();
    QBackingStore* store = window.backingStore();
    ASSERT_NE(store, nullptr);
    // Stripes of a few rows: many round trips, the last one short.
    X11WindowImagePrefetch prefetch(7 * 480 * 4);
    // Seven rows of 480 pixels at four bytes each fill a stripe, so 360 rows make 51 full stripes
    // and a last one of 3 rows.
    int made = 0;
    const bool read = resultOf(prefetch.makeAndPrefetch(
        [&] {
            ++made;
            store->resize(window.size());
            return storeImageSize(store);
        },
        window.windowHandle()->winId()));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(read);
    EXPECT_EQ(store->size(), window.size());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Tried repeatedly, as the painted content may reach the server a little after the window
    // counts as exposed.
    QTRY_COMPARE(shownColour(window), QColor(200, 30, 40));
}

TEST(X11WindowImagePrefetch, NothingIsReadWhenNoStoreIsMade)
{
    PlainWindow window(Qt::blue);
    window.winId();
    X11WindowImagePrefetch prefetch;
    int made = 0;
    // The callable names a plausible size but makes no store, so the answer must come from what
    // the server has, not from the size returned.
    EXPECT_FALSE(resultOf(prefetch.makeAndPrefetch(
        [&] {
            ++made;
            return QSize(480, 360);
        },
        window.windowHandle()->winId())));
    EXPECT_EQ(made, 1);
    // An image of another window's size is not taken for this one's.
    QWidget other;
    other.resize(200, 100);
    other.winId();
    // Here a store really is made, at 200 by 100, but the size returned is 4000 by 3000 and so
    // does not fit it.
    EXPECT_FALSE(resultOf(prefetch.makeAndPrefetch(
        [&] {
            other.backingStore()->resize(other.size());
            return QSize(4000, 3000);
        },
        window.windowHandle()->winId())));
}

TEST(X11WindowImagePrefetch, AStoreResizedDuringTheReadEndsItAndTheWindowStillShowsItself)
{
    PlainWindow window(QColor(20, 160, 60));
    window.winId();
    QBackingStore* store = window.backingStore();
    X11WindowImagePrefetch prefetch(480 * 4);
    // Stripes of a single row stretch the read to many round trips, and it is not waited for, so
    // that the resize below can fall in its midst.
    QFuture<bool> read = prefetch.makeAndPrefetch(
        [&] {
            store->resize(window.size());
            return storeImageSize(store);
        },
        window.windowHandle()->winId());
    // A larger store takes a new segment and lets the old one go.
    window.resize(960, 720);
    store->resize(window.size());
    test::syncQtConnection();
    // Only the end of the read is asked for, not its result: it may have been through before the
    // resize came.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 10000));

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(shownColour(window), QColor(20, 160, 60));
}

TEST(X11WindowImagePrefetch, TheWarmUpOfAShownWindowHasTheServerReadItsStore)
{
    X11WindowImagePrefetch prefetch;
    BackingStoreWarmup::setPrefetch(&prefetch);
    PlainWindow window(QColor(240, 200, 20));
    window.show();
    // Started before the events that expose and paint the window are handled, since painting would
    // size the store first and leave nothing to read.
    const QFuture<bool> read = BackingStoreWarmup::start(&window);
    // Taken back before an ASSERT can leave the test, as the pointer is to a local object. That
    // object itself lives on until the read has been waited for.
    BackingStoreWarmup::setPrefetch(nullptr);
    EXPECT_TRUE(resultOf(read));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(shownColour(window), QColor(240, 200, 20));
    // Shown again, the store is sized already: nothing to read.
    window.hide();
    window.show();
    BackingStoreWarmup::setPrefetch(&prefetch);
    // Hiding kept the store at its 480 by 360, so the warm-up makes no new image.
    EXPECT_FALSE(resultOf(BackingStoreWarmup::start(&window)));
    BackingStoreWarmup::setPrefetch(nullptr);
}

} // namespace
