/*
 * Checks that a dictionary can leave memory and come back without changing what it says. A helper
 * puts a fixed list of words through the three lookups and records the results, so that a run
 * before a release can be compared with one after it. The first test lets the idle time run out.
 * The second calls for releases from one thread while others are asking.
 */
#include "platform/hunspell/HunspellDictionary.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace kestrum;
using namespace std::chrono_literals;

namespace {

// The name is the file name shared by the .aff and .dic files. The first word must have a stem, as
// the idle test requires one.
struct Dictionary {
    const char* name;
    std::vector<const char*> words;
};

// The order matters: the threaded test takes entry 2, en_US.
const Dictionary kDictionaries[] = {
    {"de_DE", {"Häuser", "Gärten", "Entwicklungen", "schöne", "Kubernetesdienste"}},
    {"ru_RU", {"кошками", "компании", "красивыми", "бегунов"}},
    {"en_US", {"gardens", "children", "running", "xyzzy"}},
};

// The three lists run parallel to the words: index 1 in each belongs to the second word.
struct Answers {
    QList<QStringList> stems;
    QList<bool> spelled;
    QList<int> analyses;
};

Answers ask(HunspellDictionary& dictionary, const Dictionary& d)
{
    Answers a;
    for (const char* word : d.words) {
        const QString w = QString::fromUtf8(word);
        a.stems.append(dictionary.stems(w));
        a.spelled.append(dictionary.spell(w));
        a.analyses.append(int(dictionary.analyse(w).size()));
    }
    return a;
}

} // namespace

// Unused for its idle time, a dictionary leaves memory; the next call loads
// it again and answers as before, and the one after that finds it loaded.
TEST(HunspellDictionary, IdleDictionaryIsReleasedAndAnswersAlikeAfterwards)
{
    for (const Dictionary& d : kDictionaries) {
        const QString base = QStringLiteral("/usr/share/hunspell/") + QLatin1String(d.name);
        HunspellDictionary dictionary(base + ".aff", base + ".dic", 50ms);
        ASSERT_TRUE(dictionary.isAvailable()) << d.name << " is not installed";
        // Finding the files must not load them; only the first lookup does.
        EXPECT_FALSE(dictionary.isLoaded()) << d.name;
        const Answers before = ask(dictionary, d);
        // Without a real stem here, two empty answers would compare as equal later.
        EXPECT_FALSE(before.stems.first().isEmpty()) << d.name;
        // The polling must not count as use, or the 50 ms would start again with each look.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dictionary.isLoaded(); }, 10000)) << d.name;
        const Answers after = ask(dictionary, d);
        EXPECT_EQ(after.stems, before.stems) << d.name;
        EXPECT_EQ(after.spelled, before.spelled) << d.name;
        EXPECT_EQ(after.analyses, before.analyses) << d.name;
    }
}

// A release while other threads ask: every answer stays what it was.
TEST(HunspellDictionary, ReleaseDuringCallsChangesNoAnswer)
{
    const Dictionary& d = kDictionaries[2];
    const QString base = QStringLiteral("/usr/share/hunspell/") + QLatin1String(d.name);
    HunspellDictionary dictionary(base + ".aff", base + ".dic");
    const Answers expected = ask(dictionary, d);
    std::atomic<int> differing{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> askers;
    for (int t = 0; t < 2; ++t) {
        askers.emplace_back([&] {
            for (int round = 0; round < 2; ++round) {
                const Answers a = ask(dictionary, d);
                if (a.stems != expected.stems || a.spelled != expected.spelled)
                    ++differing;
            }
        });
    }
    // Releases follow each other without a pause until the askers have been joined, so they can
    // fall before, between and during lookups.
    std::thread releaser([&] {
        while (!done.load())
            dictionary.release();
    });
    for (std::thread& t : askers)
        t.join();
    // Set only after the joins; the releaser loops until it sees this, so joining it earlier would
    // hang.
    done = true;
    releaser.join();
    EXPECT_EQ(differing.load(), 0);
}
