/*
 * Pins down the framing that lets several one-line texts share one call: canShareCall turns away
 * texts that would upset the framing, frame writes one line per text closed by an extra full stop,
 * and split takes an answer apart again or gives nothing when the pieces do not add up.
 */
#include "platform/apertium/ApertiumBatchFormat.h"

#include <gtest/gtest.h>

using kestrum::ApertiumBatchFormat;

TEST(ApertiumBatchFormat, OneLineTextsShareACall)
{
    EXPECT_TRUE(ApertiumBatchFormat::canShareCall("machine learning"));
    EXPECT_TRUE(ApertiumBatchFormat::canShareCall("tab\tinside"));
    EXPECT_FALSE(ApertiumBatchFormat::canShareCall("two\nlines"));
    EXPECT_FALSE(ApertiumBatchFormat::canShareCall("carriage\rreturn"));
    EXPECT_FALSE(ApertiumBatchFormat::canShareCall(QStringLiteral("line\u2028separator")));
    EXPECT_FALSE(ApertiumBatchFormat::canShareCall(QString("nul") + QChar(0) + "inside"));
    EXPECT_FALSE(ApertiumBatchFormat::canShareCall("   "));
}

TEST(ApertiumBatchFormat, FramesEachTextAsItsOwnSentence)
{
    // U.S.A. already ends in a full stop and still gets the frame's own, so that split can take
    // off exactly one and give U.S.A. back.
    EXPECT_EQ(ApertiumBatchFormat::frame({"hello", "U.S.A.", "café"}),
              QByteArray("hello. \nU.S.A.. \ncaf\xc3\xa9. \n"));
}

TEST(ApertiumBatchFormat, SplitsAWellFormedAnswer)
{
    const auto texts = ApertiumBatchFormat::split(" hola. \nU.S.A.. \n Qué?. \n", 3);
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(*texts, QStringList({"hola", "U.S.A.", "Qué?"}));
}

TEST(ApertiumBatchFormat, RefusesAnAnswerThatDoesNotSplitCleanly)
{
    // Words moved across the line break: the first piece lost its full stop.
    EXPECT_FALSE(ApertiumBatchFormat::split("U.Múltiplo\nde S.A.. Frases. Aquí. \n", 2).has_value());
    EXPECT_FALSE(ApertiumBatchFormat::split("uno. \ndos. \n", 3).has_value());
    EXPECT_FALSE(ApertiumBatchFormat::split("uno. \ndos. \ntres. \n", 2).has_value());
    // The number of lines is right here, but the second holds nothing besides the frame's full
    // stop, and an empty piece counts as a failed split.
    EXPECT_FALSE(ApertiumBatchFormat::split("uno. \n. \n", 2).has_value());
    EXPECT_FALSE(ApertiumBatchFormat::split("", 1).has_value());
}
