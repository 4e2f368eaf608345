/*
 * Pins down when recognised text counts as a comment thread and how it is cut into rows. A thread
 * is found from its date lines: the author is looked for above the date and the comment text is
 * taken from below it. Each row then holds the author as its label, and the date, a dash and the
 * text as its value. The line tests for dates and nicknames are checked on their own, and the
 * later tests show how they act together at the edges.
 */
#include "core/capture/CommentThreadDetector.h"

#include "ScenePrinters.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

const QString dash = QString::fromUtf8(" — ");

std::optional<ScreenshotSceneInfo> comments(const QString& text)
{
    return CommentThreadDetector::commentsScene(text);
}

} // namespace

TEST(CommentThread, TwoCommentsWithAuthorsAndDates)
{
    // Two dates are enough without any comment word. The second comment, "thanks", is a reaction
    // word and no nickname, so it is kept as text and not taken for an author.
    const auto scene = comments(QStringLiteral("john_doe\n12/03/2023\nGreat video, thanks for sharing!\n"
                                               "Anna\n13/03/2023\nthanks"));
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->kind, ScreenshotSceneKind::comments);
    EXPECT_EQ(scene->count, 2);
    const QList<ScreenshotSceneRow> expected{
        {"john_doe", "12/03/2023" + dash + "Great video, thanks for sharing!"},
        {"Anna", "13/03/2023" + dash + "thanks"},
    };
    EXPECT_EQ(scene->rows, expected);
    EXPECT_FALSE(scene->title.has_value());
    EXPECT_FALSE(scene->detail.has_value());
    EXPECT_FALSE(scene->titleConfident.has_value());
}

// The same thread as above with dots in place of slashes. The lines no longer count as dates, so
// there is nothing to build a thread from.
TEST(CommentThread, DottedDatesAreAddressesSoNoThread)
{
    EXPECT_FALSE(comments(QStringLiteral("john_doe\n12.03.2023\nGreat video, thanks for sharing!\n"
                                         "Anna\n13.03.2023\nthanks"))
                     .has_value());
}

// The cases sit on both sides of each rule: the order of the parts, month names in several
// languages, a length from 6 to 40 characters, and nothing extra such as a time.
TEST(CommentThread, DateLines)
{
    const struct {
        const char* line;
        bool date;
    } cases[] = {
        {"12/03/2023", true},
        {"5 марта 2023", true},
        {"5 March 2023", true},
        {"Mar 5, 2023", true},
        {"3 déc. 2022", true},
        {"2023-03-05", false},          // year first
        {"12.03.2023", false},          // also an address match
        {"5/3/23", true},               // six characters, the shortest date
        {"12/03/2023 14:05", false},    // a time stamp
        {"March is here", false},       // no digit, no number after the month
        {"posted on 12/03/2023 by someone who writes a lot", false}, // over 40 characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommentThreadDetector::isDateLine(QString::fromUtf8(c.line)), c.date) << c.line;
}

// A nickname has at most three words, contains a letter and is neither a reaction nor an address.
// These rules also decide where a comment's text ends, so changing one can shorten or lengthen
// rows.
TEST(CommentThread, NicknameLines)
{
    const struct {
        const char* line;
        bool nickname;
    } cases[] = {
        {"john_doe", true},
        {"Reply", true},                // no reaction word, no punctuation
        {"Anna Maria Lopez", true},
        {"Anna Maria de Lopez", false}, // four words
        {"thanks", false},              // reaction word
        {"Thank You", false},
        {"Great video!", false},
        {"x", false},
        {"42 99", false},               // no letter
        {"user.name", false},           // address match
        {"Иван Петров", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommentThreadDetector::isNicknameLine(QString::fromUtf8(c.line)), c.nickname) << c.line;
    // Guards the size of the word list: a word added or lost by accident shows up here.
    EXPECT_EQ(CommentThreadDetector::reactionWords().size(), 29);
}

// One date alone is weak evidence. The added "Reply" supplies the comment word and raises the text
// from no thread to a thread of one.
TEST(CommentThread, ASingleDateNeedsACommentWord)
{
    EXPECT_FALSE(comments(QStringLiteral("Maria\n12/03/2023\nNice shot of the bay")).has_value());
    const auto scene = comments(QStringLiteral("Maria\n12/03/2023\nNice shot of the bay\nReply"));
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->count, 1);
    // Reply is an author-like line: it ends the comment text.
    EXPECT_EQ(scene->rows, (QList<ScreenshotSceneRow>{{"Maria", "12/03/2023" + dash + "Nice shot of the bay"}}));
}

// "Reply" stands right above the second date and passes as a nickname, so it becomes the label of
// the second row.
TEST(CommentThread, ReplyCanBeTakenAsTheNextAuthor)
{
    const auto scene = comments(QStringLiteral("Maria\n12/03/2023\nFirst comment here\nReply\n13/03/2023\nSecond one, here."));
    ASSERT_TRUE(scene.has_value());
    ASSERT_EQ(scene->count, 2);
    EXPECT_EQ(scene->rows->at(1), (ScreenshotSceneRow{"Reply", "13/03/2023" + dash + "Second one, here."}));
}

TEST(CommentThread, DatesWithoutTextOrWordsAreNoThread)
{
    EXPECT_FALSE(comments(QStringLiteral("12/03/2023\n13/03/2023\n14/03/2023")).has_value());
    // With a comment word the same dates are a thread of empty comments.
    const auto scene = comments(QStringLiteral("12/03/2023\n13/03/2023\n14/03/2023\nshare"));
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->count, 3);
    // With neither author nor text, the label is a bare dash and the value ends in the separator,
    // including its trailing blank.
    EXPECT_EQ(scene->rows->at(0), (ScreenshotSceneRow{QString::fromUtf8("—"), "12/03/2023" + dash}));
}

TEST(CommentThread, AuthorMoreThanFourLinesAboveIsNotFound)
{
    // Maria is on the first line and the date on the sixth, five lines apart. The commas and full
    // stops keep the lines between from passing as nicknames, and "reply" supplies the word a
    // single date needs.
    const auto scene = comments(QStringLiteral("Maria\nline one, here.\nline two, here.\nline three, here.\n"
                                               "line four, here.\n12/03/2023\nreply"));
    ASSERT_TRUE(scene.has_value());
    ASSERT_EQ(scene->count, 1);
    // No author: the text after the date is taken, and it stops at the author-like "reply".
    EXPECT_EQ(scene->rows->at(0), (ScreenshotSceneRow{QString::fromUtf8("—"), "12/03/2023" + dash}));
}

TEST(CommentThread, SevenCommentsKeepFourRows)
{
    QString text;
    // Both places of %1 take the number and %2 takes the day, so the dates run from 11/03 to
    // 17/03.
    for (int i = 1; i <= 7; ++i)
        text += QStringLiteral("user%1\n%2/03/2023\nComment number %1, fine.\n").arg(i).arg(10 + i);
    const auto scene = comments(text);
    ASSERT_TRUE(scene.has_value());
    // The count tells how many comments were found, while the rows are a preview of the first
    // four.
    EXPECT_EQ(scene->count, 7);
    ASSERT_EQ(scene->rows->size(), 4);
    EXPECT_EQ(scene->rows->at(3).label, QString("user4"));
}

TEST(CommentThread, LongCommentIsCutTo170AtASpace)
{
    QString words;
    // The forty words come to 309 characters after trimming, well over the limit.
    for (int i = 0; i < 40; ++i)
        words += QStringLiteral("word%1, ").arg(i);
    const auto scene = comments(QStringLiteral("Maria\n12/03/2023\n") + words.trimmed() + QStringLiteral("\nreply"));
    ASSERT_TRUE(scene.has_value());
    const QString value = scene->rows->at(0).value;
    EXPECT_TRUE(value.endsWith(QChar(0x2026)));
    // At most 170 characters plus the ellipsis. The date and the dash are part of the value and
    // use up some of that room.
    EXPECT_LE(value.size(), 171);
    EXPECT_TRUE(value.startsWith("12/03/2023" + dash + "word0, word1,"));
    // Cut at a space: what stands before the ellipsis is a whole word.
    EXPECT_TRUE(value.chopped(1).endsWith(QChar(u',')));
}

TEST(CommentThread, FewerThanThreeLinesIsNoThread)
{
    // The date and the comment word would be enough by themselves; the text is refused because it
    // has just two lines.
    EXPECT_FALSE(comments(QStringLiteral("12/03/2023\nreply")).has_value());
}
