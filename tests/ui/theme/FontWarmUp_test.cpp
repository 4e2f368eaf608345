/*
 * Checks which fonts the warm-up covers and how it spreads the loading over turns of the event
 * loop. Its progress is read from a running count, which ends at the number of interface fonts
 * plus the number of symbol sizes.
 */
#include "ui/theme/FontWarmUp.h"

#include "core/markdown/TextStyle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

TEST(FontWarmUp, CoversEveryTextStyleAtItsWeightAndTheBoldOnes)
{
    const QList<QFont> fonts = FontWarmUp::interfaceFonts();
    // A style missing from this list goes unchecked, so a new one has to be added by hand.
    const TextStyle styles[] = {TextStyle::caption2, TextStyle::caption,  TextStyle::footnote, TextStyle::callout,
                                TextStyle::body,     TextStyle::headline, TextStyle::title3,   TextStyle::title2};
    for (const TextStyle style : styles) {
        for (const QFont& wanted :
             {textStyleFont(style), textStyleFont(style, QFont::DemiBold), textStyleFont(style, QFont::Bold)})
            EXPECT_TRUE(fonts.contains(wanted)) << wanted.toString().toStdString();
    }
}

TEST(FontWarmUp, LoadsInLaterTurnsOneAtATimeThenStops)
{
    FontWarmUp warmUp;
    warmUp.start(0);
    // Nothing in the caller's turn: the window being shown comes first.
    EXPECT_EQ(warmUp.loaded(), 0);
    // Turn by turn: no turn loads more than one.
    QDeadlineTimer deadline(10000);
    // Count after the previous turn; the difference shows what a single turn loaded.
    qsizetype before = 0;
    while (!warmUp.isDone() && !deadline.hasExpired()) {
        // Blocks until an event arrives, so the deadline is looked at only between turns.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_LE(warmUp.loaded() - before, 1);
        before = warmUp.loaded();
    }
    ASSERT_TRUE(warmUp.isDone());
    const qsizetype all = FontWarmUp::interfaceFonts().size() + FontWarmUp::symbolSizes().size();
    EXPECT_EQ(warmUp.loaded(), all);
    // A second start after the end loads nothing more.
    warmUp.start(0);
    // Gives a wrongly restarted load time to show up in the count.
    QTest::qWait(30);
    EXPECT_EQ(warmUp.loaded(), all);
}
