/*
 * Tests a tally that keeps one contribution per prompt id and yields the prompt count, the uses of
 * each tag key and the categories each key occurs in. The first test replaces and withdraws
 * contributions and checks worked numbers. The second applies random changes to the tally and to a
 * plain hash alike, then expects the tally to equal a count made from that hash.
 */
#include "core/captureindex/TagLibraryTally.h"

#include <QHash>
#include <gtest/gtest.h>
#include <random>

using namespace kestrum;

namespace {

void expectSameContext(const TagLibraryContext& actual, const TagLibraryContext& expected)
{
    EXPECT_EQ(actual.promptCount(), expected.promptCount());
    EXPECT_EQ(actual.tagUsages(), expected.tagUsages());
    EXPECT_EQ(actual.tagCategories(), expected.tagCategories());
}

// The counted prompts in a stable order, as fromCountedPrompts takes them.
TagLibraryContext recount(const QHash<QUuid, TagLibraryContext::CountedPrompt>& prompts)
{
    return TagLibraryContext::fromCountedPrompts(prompts.values());
}

} // namespace

TEST(TagLibraryTally, ReplacingAndRemovingContributionsGivesTheFullCount)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    TagLibraryTally tally;
    // "Rust" and " rust " fold to one key, so they add one use. "Design" shares its key with the
    // tag of b, which makes two uses across two categories.
    tally.set(a, TagLibraryContext::CountedPrompt{"code", {"Rust", " rust ", "go", "Design"}});
    tally.set(b, TagLibraryContext::CountedPrompt{"design", {"design"}});
    EXPECT_EQ(tally.context().tagUsages().value("design"), 2);
    EXPECT_EQ(tally.context().tagCategories().value("design"), (QSet<QString>{"code", "design"}));
    EXPECT_EQ(tally.context().tagUsages().value("rust"), 1) << "a prompt counts once per key";
    EXPECT_FALSE(tally.context().tagUsages().contains("go")) << "keys under three characters";

    // a moves to another category and loses a tag; b stops counting.
    tally.set(a, TagLibraryContext::CountedPrompt{"writing", {"design"}});
    // Withdrawing b lowers design from 2 to 1 and takes its category out of the set.
    tally.set(b, std::nullopt);
    const TagLibraryContext now = tally.context();
    EXPECT_EQ(now.promptCount(), 1);
    // Comparing the whole hash also shows that rust is gone and not left behind with a count of
    // zero.
    EXPECT_EQ(now.tagUsages(), (QHash<QString, qint64>{{"design", 1}}));
    EXPECT_EQ(now.tagCategories(), (QHash<QString, QSet<QString>>{{"design", {"writing"}}}));

    tally.set(a, TagLibraryContext::CountedPrompt{"writing", {}});
    EXPECT_EQ(tally.context().promptCount(), 1) << "a prompt without tags still counts";
    EXPECT_TRUE(tally.context().tagUsages().isEmpty());
    EXPECT_TRUE(tally.context().tagCategories().isEmpty());
}

TEST(TagLibraryTally, RandomSequencesMatchACountFromScratch)
{
    const QStringList names{"design", "Design", "rust", "email", "ab", "  travel ", "budget", "Ünïcode", "кошка"};
    const QStringList categories{"code", "design", "writing"};
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        // Fixed seeds repeat the same draws on each run; only the ids differ.
        std::mt19937 random(seed);
        QList<QUuid> ids;
        for (int i = 0; i < 12; ++i)
            ids.append(QUuid::createUuid());
        TagLibraryTally tally;
        QHash<QUuid, TagLibraryContext::CountedPrompt> truth;
        for (int step = 0; step < 300; ++step) {
            const QUuid id = ids[random() % ids.size()];
            // About one step in four removes, and it may hit an id that holds nothing.
            if (random() % 4 == 0) {
                tally.set(id, std::nullopt);
                truth.remove(id);
            } else {
                TagLibraryContext::CountedPrompt prompt{categories[random() % categories.size()], {}};
                // The count is drawn once, giving zero to four tags. Names can repeat within a
                // prompt.
                for (unsigned t = random() % 5; t > 0; --t)
                    prompt.tags.append(names[random() % names.size()]);
                tally.set(id, prompt);
                truth.insert(id, prompt);
            }
            // Checks along the way catch errors that later replacements could cancel out.
            if (step % 25 == 0)
                expectSameContext(tally.context(), recount(truth));
        }
        expectSameContext(tally.context(), recount(truth));
        tally.clear();
        expectSameContext(tally.context(), TagLibraryContext());
    }
}
