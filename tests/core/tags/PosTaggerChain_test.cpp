#include "core/tags/PosTaggerChain.h"
#include "platform/fake/FakePosTagger.h"

#include <gtest/gtest.h>

using namespace kestrum;

// Every tagger of the language is prepared, as a text may need the later
// ones for the words the first leaves open; not a tagger that does not
// support the language, and nothing for a language without taggers.
TEST(PosTaggerChain, PrepareReachesEverySupportingTaggerOfTheLanguage)
{
    auto first = std::make_shared<FakePosTagger>();
    auto second = std::make_shared<FakePosTagger>();
    auto unsupported = std::make_shared<FakePosTagger>();
    auto german = std::make_shared<FakePosTagger>();
    first->addLanguage("ru");
    second->addLanguage("ru");
    german->addLanguage("de");
    PosTaggerChain chain;
    chain.setTaggers("ru", {first, unsupported, nullptr, second});
    chain.setTaggers("de", {german});

    chain.prepare("ru");
    chain.prepare("fr");
    EXPECT_EQ(first->prepared(), QStringList({"ru"}));
    EXPECT_EQ(second->prepared(), QStringList({"ru"}));
    EXPECT_TRUE(unsupported->prepared().isEmpty());
    EXPECT_TRUE(german->prepared().isEmpty());
}
