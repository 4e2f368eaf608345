#include "ui/theme/AfterPaints.h"

#include <QApplication>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace kestrum;

namespace {

struct Recorded : QWidget {
    QStringList* order = nullptr;
    std::function<void()> whilePainting;
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        order->append(QStringLiteral("paint"));
        if (whilePainting)
            std::exchange(whilePainting, nullptr)();
    }
};

} // namespace

// A window shown and painted once, its record cleared.
class AfterPaintsOnAWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.order = &order;
        window.resize(120, 80);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return order.contains(QStringLiteral("paint")); }));
        order.clear();
    }

    QStringList order;
    Recorded window;
};

TEST_F(AfterPaintsOnAWindow, RunsBehindAPaintAskedForBeforeAndAfterAZeroTimer)
{
    AfterPaints after([&] { order.append(QStringLiteral("after")); }, &window);
    // A change asks for a paint, then for work after it and for a call.
    window.update();
    after.schedule();
    after.schedule(); // once
    EXPECT_TRUE(after.isScheduled());
    QTimer::singleShot(0, &window, [&] { order.append(QStringLiteral("zero timer")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.contains(QStringLiteral("after")); }));
    EXPECT_FALSE(after.isScheduled());
    QCoreApplication::processEvents();
    EXPECT_EQ(order, QStringList({"zero timer", "paint", "after"}));

    // Scheduled again once it ran.
    after.schedule();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.count(QStringLiteral("after")) == 2; }));
}

TEST_F(AfterPaintsOnAWindow, WaitsForThePassAfterThePaints)
{
    // What arrives while the paint runs (here a queued call; from the X
    // server, a ping or a key) is handled before the work behind the paint.
    AfterPaints after([&] { order.append(QStringLiteral("after")); }, &window);
    window.whilePainting = [&] {
        QTimer::singleShot(0, &window, [&] { order.append(QStringLiteral("came during the paint")); });
    };
    window.update();
    after.schedule();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.contains(QStringLiteral("after")); }));
    EXPECT_EQ(order, QStringList({"paint", "came during the paint", "after"}));
}

TEST(AfterPaintsTest, NothingRunsOnceItsOwnerIsGone)
{
    int calls = 0;
    auto* owner = new QObject;
    auto* after = new AfterPaints([&] { ++calls; }, owner);
    after->schedule();
    delete owner;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}
