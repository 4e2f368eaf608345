#include "ui/library/BusyIndicator.h"
#include "ui/library/CardPreviewArea.h"
#include "ui/library/CardPreviewText.h"

#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QString words(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("word%1").arg(i);
    return list.join(' ');
}

TEST(CardPreviewTextTest, LongTextsStopAtTheLineLimitWithAnEllipsis)
{
    CardPreviewText preview(7);
    preview.setMarkdown(words(300), 13);
    EXPECT_EQ(preview.shownLineCount(300), 7);
    const QString shown = preview.shownText(300);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
    // Nothing but whole characters of the text before it.
    EXPECT_TRUE(words(300).startsWith(shown.chopped(1).trimmed()));
    // Narrower means the same seven lines hold less.
    EXPECT_LT(preview.shownText(150).size(), shown.size());
    EXPECT_EQ(preview.shownLineCount(150), 7);
}

TEST(CardPreviewTextTest, ShortTextsTakeOnlyTheirLines)
{
    CardPreviewText preview(7);
    preview.setMarkdown(QStringLiteral("one line"), 13);
    EXPECT_EQ(preview.shownLineCount(300), 1);
    EXPECT_EQ(preview.shownText(300), "one line");
    const int one = preview.heightForWidth(300);
    preview.setMarkdown(QStringLiteral("one\ntwo\nthree"), 13);
    EXPECT_EQ(preview.shownLineCount(300), 3);
    EXPECT_GT(preview.heightForWidth(300), 2 * one);
}

TEST(CardPreviewTextTest, MarkdownIsRenderedAndMarkupStaysText)
{
    CardPreviewText preview(4);
    preview.setMarkdown(QStringLiteral("**bold** <img src=\"file:///etc/passwd\"> [a](http://x)"), 13);
    EXPECT_EQ(preview.shownText(600), "bold <img src=\"file:///etc/passwd\"> [a](http://x)");
}

TEST(CardPreviewTextTest, AHeightLimitEndsOnAWholeLine)
{
    CardPreviewText preview(4);
    preview.setMarkdown(words(200), 16);
    preview.setMaxHeight(40);
    EXPECT_LT(preview.shownLineCount(200), 4);
    EXPECT_LE(preview.heightForWidth(200), 40);
    EXPECT_TRUE(preview.shownText(200).endsWith(QStringLiteral("\u2026")));
}

// Layouts ask at several widths in turn; each answer, and what is drawn at
// the widget's own width, is what a preview asked only at that width gives.
TEST(CardPreviewTextTest, AnswersAtOtherWidthsChangeNothingAskedOrDrawn)
{
    // Short, wrapped within the limit, and cut at the limit.
    const QString texts[] = {QStringLiteral("one line"), QStringLiteral("a\nfew\nshort lines"), words(24), words(300)};
    const int widths[] = {300, 150, 300, 220, 150, 90, 300, 41, 220};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        CardPreviewText asked(7);
        asked.setMarkdown(text, 13);
        asked.resize(300, 200);
        for (int width : widths) {
            SCOPED_TRACE(width);
            CardPreviewText fresh(7);
            fresh.setMarkdown(text, 13);
            EXPECT_EQ(asked.heightForWidth(width), fresh.heightForWidth(width));
            EXPECT_EQ(asked.shownLineCount(width), fresh.shownLineCount(width));
            EXPECT_EQ(asked.shownText(width), fresh.shownText(width));
        }
        // Asked last at another width, then drawn at its own.
        CardPreviewText drawn(7);
        drawn.setMarkdown(text, 13);
        drawn.resize(300, 200);
        ASSERT_NE(drawn.heightForWidth(300), 0);
        EXPECT_TRUE(asked.grab().toImage() == drawn.grab().toImage()) << "drawn at another width";
    }
}

// A card given another prompt keeps its width: the new text, laid out at the
// width asked before, answers and draws as a fresh preview of it does.
TEST(CardPreviewTextTest, ANewTextAtTheWidthAskedBeforeIsLaidOutAsAFreshOne)
{
    const QString texts[] = {QStringLiteral("one line"), words(300), QStringLiteral("# Title\n**") + words(60) + "**",
                             QStringLiteral("a\nfew\nshort lines"), words(24)};
    for (const QString& before : texts) {
        for (const QString& after : texts) {
            SCOPED_TRACE((before.left(12) + " -> " + after.left(12)).toStdString());
            CardPreviewText reused(7);
            reused.resize(300, 200);
            reused.setMarkdown(before, 13);
            ASSERT_GT(reused.heightForWidth(300), 0);
            reused.setMarkdown(after, 13);
            CardPreviewText fresh(7);
            fresh.resize(300, 200);
            fresh.setMarkdown(after, 13);
            EXPECT_EQ(reused.heightForWidth(300), fresh.heightForWidth(300));
            EXPECT_EQ(reused.shownText(300), fresh.shownText(300));
            EXPECT_TRUE(reused.grab().toImage() == fresh.grab().toImage());
        }
    }
}

// A height asked before the cut text is made (layouts ask at many widths and
// draw at one) is the height of what is drawn there.
TEST(CardPreviewTextTest, HeightsAskedBeforeDrawingAreTheDrawnTextsHeights)
{
    struct Case {
        const char* name;
        QString text;
        int maxHeight;
    };
    const Case cases[] = {
        {"plain words", words(300), 0},
        {"code at the cut", words(40) + QStringLiteral(" `some_code_span()` ") + words(40), 0},
        {"bold and a heading", QStringLiteral("# Title\n**") + words(60) + QStringLiteral("** ") + words(60), 0},
        {"short lines", QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni"), 0},
        {"an empty line first", QStringLiteral("\nenil\nenil\nenil\nenil\nenil\nenil\nenil\nenil\n"), 0},
        {"height limit", words(200), 40},
        {"one long word", QString(400, QLatin1Char('x')), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int width : {300, 150, 90, 41}) {
            SCOPED_TRACE(width);
            CardPreviewText asked(7);
            asked.setMarkdown(c.text, 13);
            asked.setMaxHeight(c.maxHeight);
            const int before = asked.heightForWidth(width);
            CardPreviewText drawn(7);
            drawn.setMarkdown(c.text, 13);
            drawn.setMaxHeight(c.maxHeight);
            ASSERT_GT(drawn.shownLineCount(width), 0);
            EXPECT_EQ(before, drawn.heightForWidth(width));
        }
    }
}

TEST(CardPreviewAreaTest, StatesAndClicksAnywhere)
{
    CardPreviewArea area(4, 0, 16);
    area.resize(300, 100);
    area.show();
    EXPECT_EQ(area.state(), CardPreviewArea::State::loading);
    EXPECT_TRUE(area.spinner()->isVisible());
    area.showUnavailable("Text unavailable");
    EXPECT_EQ(area.state(), CardPreviewArea::State::unavailable);
    EXPECT_FALSE(area.spinner()->isVisible());
    area.showText("hello", 16);
    EXPECT_EQ(area.state(), CardPreviewArea::State::text);
    EXPECT_EQ(area.preview()->baseSize(), 16);
    QSignalSpy clicked(&area, &CardPreviewArea::clicked);
    // Over the text and in the empty part below it.
    QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(250, 90));
    EXPECT_EQ(clicked.size(), 2);
}

// Showing a widget inside a shown window makes Qt ask the X server where the
// pointer is; a card's text arrives after the card is on screen, so the text
// is never hidden and shown again, only given no room while it is not the
// state (and so draws nothing stale).
TEST(CardPreviewAreaTest, StateChangesOnScreenNeverShowOrHideTheText)
{
    CardPreviewArea area(4, 0, 16);
    area.resize(300, 100);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    struct ShowHideCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                ++count;
            return false;
        }
    } counter;
    area.preview()->installEventFilter(&counter);
    area.showText(QStringLiteral("hello"), 13);
    EXPECT_GT(area.preview()->height(), 0);
    area.showLoading();
    EXPECT_TRUE(area.preview()->size().isEmpty());
    area.showUnavailable(QStringLiteral("Text unavailable"));
    EXPECT_TRUE(area.preview()->size().isEmpty());
    area.showText(QStringLiteral("hello again"), 13);
    EXPECT_EQ(area.preview()->width(), 300);
    EXPECT_GT(area.preview()->height(), 0);
    EXPECT_EQ(counter.count, 0);
}

TEST(CardPreviewAreaTest, AFixedHeightAreaIsAlwaysThatHigh)
{
    CardPreviewArea area(4, 72, 0);
    EXPECT_EQ(area.heightForWidth(200), 72);
    area.showText(words(10), 13);
    EXPECT_EQ(area.heightForWidth(200), 72);
    EXPECT_EQ(area.height(), 72);
}

} // namespace
