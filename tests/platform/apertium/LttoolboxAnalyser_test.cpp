/*
 * Compares analyses by a processor that LttoolboxAnalyser built ahead with those by one built on
 * the spot, using transducers installed on the system. After a call, or after prepare, the
 * analyser gets a spare processor ready for the next text; hasSpare tells when it is there, and
 * the tests poll it because it does not appear at once. After a quiet time both the spare and the
 * loaded transducer are dropped, and a later call starts afresh. A path without a transducer gives
 * no result and no spare.
 */
#include "platform/apertium/lttoolbox/LttoolboxAnalyser.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace kestrum;
using namespace std::chrono_literals;

namespace {

// An installed transducer, the case setting handed to the analyser with it, and texts to run
// through it in order. Some texts contain a line break or stop in the middle of a word, where
// state left in a processor would be most likely to show.
struct Transducer {
    const char* path;
    bool dictionaryCase;
    std::vector<const char*> texts;
};

// The table is built once and lives until the program ends, so the tests can hold references to
// its entries.
const std::vector<Transducer>& transducers()
{
    static const std::vector<Transducer> table{
        {"/usr/share/apertium/apertium-eng-spa/eng-spa.automorf.bin", false,
         {"The quarterly report is due on Friday, please review the draft.",
          "Project notes - Editor\nInbox Drafts Archive", "unfinishe", "x"}},
        {"/usr/share/apertium/apertium-rus-ukr/rus-ukr.automorf.bin", true,
         {"Привет! Я посмотрел документ, всё выглядит хорошо.", "Die Größe der Schriftart ändern",
          "Москва\nПетербург Новгород", "недописанн"}},
        {"/usr/share/apertium/apertium-spa-ita/ita-spa.automorf.bin", true,
         {"I giardini della città vecchia sono belli.", "Roma", "parol"}},
    };
    return table;
}

} // namespace

// A processor built ahead, while other transducers were loaded and used,
// gives what a processor built for the call gives, for every text in turn.
TEST(LttoolboxAnalyser, ProcessorsBuiltAheadAnalyseAsOneBuiltForTheCall)
{
    // All the analysers stay alive together, so each one's spare waits while the others load and
    // work.
    std::vector<std::unique_ptr<LttoolboxAnalyser>> kept;
    for (const Transducer& t : transducers()) {
        kept.push_back(std::make_unique<LttoolboxAnalyser>(QString::fromLatin1(t.path), t.dictionaryCase));
        ASSERT_TRUE(kept.back()->isAvailable()) << t.path << " is not installed";
    }
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < transducers().size(); ++i) {
            const Transducer& t = transducers()[i];
            for (const char* text : t.texts) {
                const QByteArray input(text);
                // A new analyser for each text has no earlier call behind it, which makes its
                // answer the reference.
                const std::optional<QByteArray> fresh =
                    LttoolboxAnalyser(QString::fromLatin1(t.path), t.dictionaryCase).analyse(input);
                ASSERT_TRUE(fresh.has_value()) << text;
                ASSERT_FALSE(fresh->isEmpty()) << text;
                // The very first call on each kept analyser has no spare to wait for, and waiting
                // would just time out. From then on the wait makes sure that the analysis uses a
                // processor built ahead; without it a slow build could go unnoticed. Comparing the
                // pointers is enough, as both come from the same vector.
                if (round > 0 || text != t.texts.front()) {
                    ASSERT_TRUE(QTest::qWaitFor([&] { return kept[i]->hasSpare(); })) << text;
                }
                EXPECT_EQ(kept[i]->analyse(input), fresh) << text;
            }
        }
    }
}

TEST(LttoolboxAnalyser, AnIdleProcessorIsDroppedWithTheTransducer)
{
    const Transducer& t = transducers().front();
    // The quiet time of 400 ms is long enough to see the spare before it goes, and well within the
    // default wait of qWaitFor.
    LttoolboxAnalyser analyser(QString::fromLatin1(t.path), t.dictionaryCase, 400ms);
    // Constructing the analyser loads nothing; the transducer comes with the first use.
    EXPECT_FALSE(analyser.hasSpare());
    EXPECT_FALSE(analyser.holdsTransducer());
    ASSERT_TRUE(analyser.analyse("garden").has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyser.hasSpare(); }));
    EXPECT_TRUE(analyser.holdsTransducer());
    // Both conditions are polled together, because dropping the spare alone would leave the
    // transducer's memory in use.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !analyser.hasSpare() && !analyser.holdsTransducer(); }));
    // The next call builds its own and one for later again.
    const std::optional<QByteArray> again = analyser.analyse("garden");
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->contains("^garden/garden<n><sg>$")) << again->constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return analyser.hasSpare(); }));
}

// Prepared for a text expected soon: a processor is built before any call,
// and the first call analyses with it as with one built for the call.
TEST(LttoolboxAnalyser, APreparedAnalyserHasAProcessorBeforeItsFirstCall)
{
    const Transducer& t = transducers()[1];
    const LttoolboxAnalyser analyser(QString::fromLatin1(t.path), t.dictionaryCase);
    ASSERT_TRUE(analyser.isAvailable()) << t.path << " is not installed";
    analyser.prepare();
    // No analysis has run yet, so this spare can come only from prepare.
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyser.hasSpare(); }));
    const QByteArray input(t.texts.front());
    const std::optional<QByteArray> fresh =
        LttoolboxAnalyser(QString::fromLatin1(t.path), t.dictionaryCase).analyse(input);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(analyser.analyse(input), fresh);
}

TEST(LttoolboxAnalyser, AMissingTransducerGivesNothing)
{
    LttoolboxAnalyser analyser(QStringLiteral("/nonexistent/none.automorf.bin"), false);
    EXPECT_FALSE(analyser.isAvailable());
    analyser.prepare();
    EXPECT_FALSE(analyser.analyse("garden").has_value());
    // Asked last, this shows that neither prepare nor the failed call left a processor behind.
    EXPECT_FALSE(analyser.hasSpare());
}
