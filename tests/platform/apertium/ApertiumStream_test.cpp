/*
 * Checks the text side of talking to Apertium's tools, without running any of them. sanitise
 * prepares a text by turning troublesome characters into spaces one for one, parse reads the
 * analysed stream into units with their readings, and locate finds the surface of each unit in the
 * text again. The steps depend on each other: offsets found by locate are of use because sanitise
 * never changes the length.
 */
#include "platform/apertium/ApertiumStream.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(ApertiumStream, SanitiseKeepsLengthAndBlanksReservedCharacters)
{
    // The control character \x01 is blanked like the reserved ones, while the line break, the tab
    // and the non-ASCII letter stay.
    const QString text = QString::fromUtf8("a^b$c/d<e>f@g[h]i{j}k*l#m+n~o\\p\x01q\nr\ts ё");
    const QString clean = ApertiumStream::sanitise(text);
    ASSERT_EQ(clean.size(), text.size());
    EXPECT_EQ(clean, QString::fromUtf8("a b c d e f g h i j k l m n o p q\nr\ts ё"));
}

TEST(ApertiumStream, SanitiseBlanksOverlongWords)
{
    // The two words sit on either side of the limit: one of exactly kMaxWordLength stays whole,
    // and one a single character longer is blanked entirely, not cut short.
    const QString longWord(ApertiumStream::kMaxWordLength + 1, u'x');
    const QString okWord(ApertiumStream::kMaxWordLength, u'y');
    const QString text = QStringLiteral("start ") + longWord + QStringLiteral(" ") + okWord + QStringLiteral(" end");
    const QString clean = ApertiumStream::sanitise(text);
    ASSERT_EQ(clean.size(), text.size());
    EXPECT_FALSE(clean.contains(u'x'));
    EXPECT_TRUE(clean.contains(okWord));
    EXPECT_TRUE(clean.startsWith(QStringLiteral("start ")));
    EXPECT_TRUE(clean.endsWith(QStringLiteral(" end")));
}

TEST(ApertiumStream, ParsesUnitsReadingsJoinsQueuesAndUnknowns)
{
    const QString stream = QString::fromUtf8(
        "^The/the<det><def><sp>$ ^gardens/garden<n><pl>$[<b>] ^du/de<pr>+le<det><def><m><sg>$ "
        "^sitio web/sitio<n><m><sg># web$ ^sito/*sito$ ^working/work<vblex><ger>/working<adj>$^./.<sent>$ "
        "^a\\/b/a\\/b<n>$ ^broken");
    const QList<ApertiumStream::Unit> units = ApertiumStream::parse(stream);
    // Nine units are opened but eight are expected: the last has no closing dollar sign and is
    // dropped. The bracketed <b> between units is not read as a tag.
    ASSERT_EQ(units.size(), 8);
    EXPECT_EQ(units[0].surface, "The");
    EXPECT_EQ(units[0].readings[0].lemma, "the");
    EXPECT_EQ(units[0].readings[0].tags, QStringList({"det", "def", "sp"}));
    EXPECT_EQ(units[1].readings[0].lemma, "garden");
    EXPECT_EQ(units[2].readings[0].lemma, "de");
    // In a joined reading the tags of "le" must not run into those of "de".
    EXPECT_EQ(units[2].readings[0].tags, QStringList({"pr"}));
    EXPECT_EQ(units[3].surface, "sitio web");
    EXPECT_EQ(units[3].readings[0].lemma, "sitio");
    // The queue, the part of the lemma after the tags, is kept apart from it with its leading
    // space.
    EXPECT_EQ(units[3].readings[0].queue, " web");
    EXPECT_FALSE(units[4].known);
    EXPECT_TRUE(units[4].readings.isEmpty());
    EXPECT_EQ(units[5].readings.size(), 2);
    EXPECT_EQ(units[5].readings[1].tags, QStringList({"adj"}));
    EXPECT_EQ(units[6].readings[0].tags, QStringList({"sent"}));
    // The escaped slash belongs to the surface and does not start a reading; the backslash is
    // removed.
    EXPECT_EQ(units[7].surface, "a/b");
}

TEST(ApertiumStream, LocatesSurfacesInOrder)
{
    const QString text = QStringLiteral("The  cat == sat. The cat");
    const QList<ApertiumStream::Unit> units = ApertiumStream::parse(QStringLiteral(
        "^The/the<det>$ ^cat/cat<n>$ ^sat/sit<vblex>$^./.<sent>$ ^the/the<det>$ ^missing/x<n>$ ^cat/cat<n>$"));
    // The search goes on behind the last match, which is why the second "cat" is found at 21 and
    // not at 5 again. The list keeps one entry for each unit, with -1 for the one not found, so
    // indexes match those of the units.
    const QList<qsizetype> starts = ApertiumStream::locate(text, units);
    // "the" is matched ignoring case; a unit that is not there is dropped
    // without moving the cursor.
    EXPECT_EQ(starts, QList<qsizetype>({0, 5, 12, 15, 17, -1, 21}));
}
