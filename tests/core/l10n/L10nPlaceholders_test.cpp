#include "core/l10n/L10nPlaceholders.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(L10nPlaceholders, ReplacesEveryOccurrenceAndPrefersTheLongestToken)
{
    const QList<std::pair<QString, QString>> keys{{"{c}", "C1"}, {"{s}", "S1"}, {"{ss}", "SS1"}};
    EXPECT_EQ(L10nPlaceholders::replace("{c} {s} {ss} {c}{ss}{s}", keys), "C1 S1 SS1 C1SS1S1");
    // A token listed before a longer one that starts the same way does not win.
    EXPECT_EQ(L10nPlaceholders::replace("{s}{ss}", {{"{s", "x"}, {"{ss}", "y"}}), "x}y");
    EXPECT_EQ(L10nPlaceholders::replace("no tokens {here}", keys), "no tokens {here}");
    EXPECT_EQ(L10nPlaceholders::replace("", keys), "");
    EXPECT_EQ(L10nPlaceholders::replace("{c}", {{"", "never"}, {"{c}", ""}}), "");
}

TEST(L10nPlaceholders, InsertedValuesAreNeverScannedAgain)
{
    const QString out = L10nPlaceholders::replace(
        "Combination {h} is already used by {a}", {{"{h}", "{a}"}, {"{a}", "{h} and {a}"}});
    EXPECT_EQ(out, "Combination {a} is already used by {h} and {a}");
}

TEST(L10nPlaceholders, FormatsArgumentsInTextOrderInOnePass)
{
    EXPECT_EQ(L10nPlaceholders::formatArguments("There are %d newer versions. Restore %@ only?",
                                                {"3", "v2"}),
              "There are 3 newer versions. Restore v2 only?");
    // Screen text that looks like a format must come out as it went in.
    EXPECT_EQ(L10nPlaceholders::formatArguments("Page “%@” on %@.", {"%@ %d %n %1", "x.org"}),
              "Page “%@ %d %n %1” on x.org.");
    // Anything that is not one of the two tokens stays literal.
    EXPECT_EQ(L10nPlaceholders::formatArguments("100% %s %", {"unused"}), "100% %s %");
}

TEST(L10nPlaceholders, TokensWithoutAnArgumentStay)
{
    EXPECT_EQ(L10nPlaceholders::formatArguments("%d %@ and %@", {"1"}), "1 %@ and %@");
    EXPECT_EQ(L10nPlaceholders::formatArguments("%@", {}), "%@");
    EXPECT_EQ(L10nPlaceholders::formatArguments("ends with %", {"a"}), "ends with %");
}
