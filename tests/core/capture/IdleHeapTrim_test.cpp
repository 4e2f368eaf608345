#include "core/capture/IdleHeapTrim.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using namespace kestrum;

// A burst of work ends in one trim, after the work; the next burst in another.
TEST(IdleHeapTrim, OneTrimAfterEachQuietBurst)
{
    auto trims = std::make_shared<std::atomic<int>>(0);
    IdleHeapTrim trim(std::chrono::milliseconds(20), [trims] { ++*trims; });
    EXPECT_EQ(trims->load(), 0) << "nothing before any work";
    for (int i = 0; i < 5; ++i)
        trim.noteWork();
    EXPECT_TRUE(QTest::qWaitFor([&] { return trims->load() == 1; }, 10000)) << trims->load();
    trim.noteWork();
    trim.noteWork();
    EXPECT_TRUE(QTest::qWaitFor([&] { return trims->load() == 2; }, 10000)) << trims->load();
}
