#include "platform/HeapTrim.h"
#include "ui/shell/HeapTrimHold.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrum;

// A trim asked for while held is owed once, to whoever releases the hold;
// one asked for while not held runs at once and is owed to nobody.
TEST(HeapTrim, ATrimAskedWhileHeldIsOwedOnceToTheRelease)
{
    HeapTrim::setHeld(true);
    HeapTrim::trim();
    EXPECT_TRUE(HeapTrim::held());
    EXPECT_TRUE(HeapTrim::setHeld(false));
    EXPECT_FALSE(HeapTrim::setHeld(false));

    HeapTrim::trim();
    HeapTrim::setHeld(true);
    EXPECT_FALSE(HeapTrim::setHeld(false));
}

// A module's copy sends its trims to the application's, and a copy is never
// sent to itself.
TEST(HeapTrim, ADelegateTakesEveryTrim)
{
    static int delegated = 0;
    HeapTrim::delegateTo([] { ++delegated; });
    HeapTrim::trim();
    HeapTrim::trim();
    EXPECT_EQ(delegated, 2);

    HeapTrim::delegateTo(&HeapTrim::trim);
    HeapTrim::trim(); // its own trim, not a loop
    EXPECT_EQ(delegated, 2);
    HeapTrim::delegateTo(nullptr);
}

// Trims wait while a window is shown and run once the last one is hidden.
TEST(HeapTrimHold, HoldsTrimsWhileAWindowIsShown)
{
    HeapTrimHold hold;
    ASSERT_FALSE(HeapTrimHold::anyWindowShown());
    EXPECT_FALSE(HeapTrim::held());

    QWidget first;
    QWidget second;
    first.show();
    second.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return HeapTrim::held(); }, 5000));
    HeapTrim::trim(); // waits for the windows

    first.hide();
    // Still one window: the trim still waits.
    bool settled = false;
    QMetaObject::invokeMethod(&hold, [&] { settled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, 5000));
    EXPECT_TRUE(HeapTrim::held());

    second.hide();
    ASSERT_TRUE(QTest::qWaitFor([] { return !HeapTrim::held(); }, 5000));
    // The owed trim went to a worker when the hold ended.
    EXPECT_FALSE(HeapTrim::setHeld(false));
}
