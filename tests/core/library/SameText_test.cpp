/*
 * Checks when two texts count as the same. Canonically equivalent Unicode spellings match
 * throughout; case counts for sameText, while sameTextIgnoringCase and the tag name functions
 * ignore it. Tag names are compared both directly and through their keys, and the two answers have
 * to agree.
 */
#include "core/library/SameText.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(SameText, CanonicalEquivalenceButNotCase)
{
    // A composed é is one code unit and the decomposed one two, so comparing code units would call
    // them different though they read alike.
    const struct {
        QString a;
        QString b;
        bool same;
    } table[] = {
        {"", "", true},
        {"code", "code", true},
        {"code", "Code", false},
        {QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("e\xCC\x81"), true},   // é, e + combining acute
        {QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("\xC3\x89"), false},   // é, É
        {QString::fromUtf8("\xC3\xA9"), "e", false},
        {QString::fromUtf8("\xEF\xAC\x81"), "fi", false},                          // ligature: compatibility only
        {QString::fromUtf8("\xE2\x84\xAB"), QString::fromUtf8("\xC3\x85"), true}, // Angstrom sign, Å
    };
    for (const auto& row : table)
        EXPECT_EQ(sameText(QStringView(row.a), QStringView(row.b)), row.same) << row.a.toStdString();
}

TEST(SameText, OptionalsAndLists)
{
    const std::optional<QString> none;
    EXPECT_TRUE(sameText(none, none));
    // No value and an empty value are different, while a null QString and an empty one are the
    // same.
    EXPECT_FALSE(sameText(none, std::optional<QString>(QString())));
    EXPECT_TRUE(sameText(std::optional<QString>(QString()), std::optional<QString>("")));
    EXPECT_TRUE(sameTexts({"a", QString::fromUtf8("\xC3\xA9")}, {"a", QString::fromUtf8("e\xCC\x81")}));
    EXPECT_FALSE(sameTexts({"a", "b"}, {"b", "a"}));
    // The shorter list matches the start of the longer one, so lengths have to be compared too.
    EXPECT_FALSE(sameTexts({"a"}, {"a", "a"}));
}

TEST(SameTextIgnoringCaseTest, MatchesTagNamesWhateverTheirCase)
{
    EXPECT_TRUE(sameTextIgnoringCase(u"Work", u"work"));
    EXPECT_TRUE(sameTextIgnoringCase(u"ÉCOLE", u"école"));
    // Precomposed capital against base letter plus combining accent.
    EXPECT_TRUE(sameTextIgnoringCase(QString::fromUtf8("\xC3\x89t\xC3\xA9"), QString::fromUtf8("e\xCC\x81te\xCC\x81")));
    EXPECT_TRUE(sameTextIgnoringCase(u"ПРИВЕТ", u"привет"));
    EXPECT_FALSE(sameTextIgnoringCase(u"work", u"works"));
    // Ignoring case does not ignore accents.
    EXPECT_FALSE(sameTextIgnoringCase(u"ecole", u"école"));
}

TEST(TagKeyTest, NamesDifferingInCaseOrNormalFormShareTheKey)
{
    const struct {
        QString a;
        QString b;
        bool same;
    } table[] = {
        {"work", "Work", true},
        {"work", "works", false},
        {QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("cafe\xCC\x81"), true}, // composed, decomposed
        {QString::fromUtf8("CAF\xC3\x89"), QString::fromUtf8("cafe\xCC\x81"), true}, // capital, decomposed
        {QString::fromUtf8("caf\xC3\xA9"), "cafe", false},
        {QString::fromUtf8("\xD0\x9F\xD0\xA0\xD0\x98"), QString::fromUtf8("\xD0\xBF\xD1\x80\xD0\xB8"), true}, // ПРИ, при
    };
    for (const auto& row : table) {
        EXPECT_EQ(sameTagName(row.a, row.b), row.same) << row.a.toStdString() << " / " << row.b.toStdString();
        // Keys must be equal exactly when sameTagName says so; otherwise a lookup by key and a
        // direct comparison would give different answers for the same two tags.
        EXPECT_EQ(tagKey(row.a) == tagKey(row.b), row.same) << row.a.toStdString() << " / " << row.b.toStdString();
    }
}
