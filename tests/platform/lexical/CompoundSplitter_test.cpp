/*
 * Checks how a compound is cut into words that a lookup function knows. The lookup is a small
 * fixed set, so the results do not depend on an installed dictionary. An empty list means that the
 * word was not split.
 */
#include "platform/lexical/CompoundSplitter.h"

#include <QSet>
#include <gtest/gtest.h>

using kestrum::lexical::CompoundSplitter;

namespace {

// "leme" is also a tail of "schlafprobleme"; the split must still find "probleme". The words are
// folded, hence "hutte".
const QSet<QString> kKnown = {"schlaf", "probleme", "haushalt", "budget", "nudel", "rezept", "geburtstag",
                              "party", "hund", "hutte", "video", "schnitt", "leme", "sonne", "schein", "bahn",
                              "hof", "haupt"};

struct Case {
    const char* word;
    QStringList parts;
};

} // namespace

TEST(CompoundSplitter, SplitsIntoKnownWords)
{
    const CompoundSplitter::Known known = [](const QString& w) { return kKnown.contains(w); };
    const Case cases[] = {
        {"schlafprobleme", {"schlaf", "probleme"}},
        {"nudelrezept", {"nudel", "rezept"}},
        {"videoschnitt", {"video", "schnitt"}},
        // Linking elements between the parts.
        {"haushaltsbudget", {"haushalt", "budget"}},
        {"geburtstagsparty", {"geburtstag", "party"}},
        {"hundehutte", {"hund", "hutte"}},
        {"sonnenschein", {"sonne", "schein"}},
        // Three parts: the modifier is itself a compound.
        {"hauptbahnhof", {"haupt", "bahn", "hof"}},
        // Nothing known, or parts shorter than three letters.
        {"xylophonbau", {}},
        {"schlafx", {}},
        {"budget", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompoundSplitter::split(QString::fromUtf8(c.word), known), c.parts) << c.word;
}

// The lookup is empty here, so there is nothing to call, and the splitter has to answer without
// it.
TEST(CompoundSplitter, NoLookupGivesNoSplit)
{
    EXPECT_TRUE(CompoundSplitter::split("schlafprobleme", {}).isEmpty());
}
