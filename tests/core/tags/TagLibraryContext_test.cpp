/*
 * Tests the usage figures of a tag library and the rule that calls a tag too generic. That rule
 * needs both a wide spread over categories and a large share of the prompts.
 */
#include "core/tags/TagLibraryContext.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(TagLibraryContext, CountsKeysOncePerPrompt)
{
    // The first prompt holds "Design" and "design ", which become one key and count once; with the
    // second prompt that makes 2.
    const TagLibraryContext ctx = TagLibraryContext::fromCountedPrompts({
        {"design", {"Design", "design ", "AI", "ai", "Figma"}},
        {"code", {"design", "Swift"}},
        {"code", {}},
    });
    EXPECT_EQ(ctx.promptCount(), 3); // a prompt without tags still counts
    EXPECT_EQ(ctx.tagUsages().value("design"), 2);
    EXPECT_EQ(ctx.tagCategories().value("design"), QSet<QString>({"design", "code"}));
    EXPECT_FALSE(ctx.tagUsages().contains("ai")); // fewer than 3 characters
    EXPECT_EQ(ctx.tagUsages().value("figma"), 1);
    EXPECT_EQ(ctx.tagUsages().value("swift"), 1);
}

TEST(TagLibraryContext, TooGeneric)
{
    // "a3" has three categories and 15/100 = 0.15, exactly on the limit, which counts. "b2" has
    // 90/100 but only two categories.
    const TagLibraryContext ctx({{"a3", {"x", "y", "z"}}, {"b2", {"x", "y"}}}, {{"a3", 15}, {"b2", 90}}, 100);
    EXPECT_TRUE(ctx.isTooGeneric("a3"));
    EXPECT_FALSE(ctx.isTooGeneric("b2"));
    EXPECT_FALSE(ctx.isTooGeneric("missing"));
    const TagLibraryContext fewer({{"a3", {"x", "y", "z"}}}, {{"a3", 14}}, 100);
    EXPECT_FALSE(fewer.isTooGeneric("a3"));
    // With no prompts there is no share to compute, and the answer is false.
    const TagLibraryContext empty({{"a3", {"x", "y", "z"}}}, {{"a3", 15}}, 0);
    EXPECT_FALSE(empty.isTooGeneric("a3"));
}
