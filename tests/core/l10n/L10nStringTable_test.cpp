/*
 * Checks the parser behind the text tables: it accepts one JSON object whose values are all
 * strings, keeps the keys in file order and notes repeated ones. Duplicates leave the table valid
 * and are reported apart, while another shape or a syntax error gives an invalid table without
 * keys or texts.
 */
#include "core/l10n/L10nStringTable.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(L10nStringTable, KeepsFileOrderAndDecodesEscapedKeys)
{
    const auto table = L10nStringTable::parse(
        R"({ "b": "two", "a\"q": "quoted \" key", "\u00e9t\u00e9": "line\nbreak" , "c" : "" })");
    ASSERT_TRUE(table.isValid()) << qPrintable(table.error());
    EXPECT_EQ(table.keys(), QStringList({"b", "a\"q", QString::fromUtf8("été"), "c"}));
    EXPECT_TRUE(table.duplicateKeys().isEmpty());
    EXPECT_EQ(table.value("a\"q"), "quoted \" key");
    EXPECT_EQ(table.value(QString::fromUtf8("été")), "line\nbreak");
    EXPECT_TRUE(table.contains("c"));
    EXPECT_EQ(table.value("c"), "");
}

TEST(L10nStringTable, ReportsKeysWrittenTwice)
{
    // QJsonDocument alone would keep one of each silently.
    const auto table = L10nStringTable::parse(
        R"({"save": "Save", "open": "Open", "save": "Store", "x\u0079": "1", "xy": "2", "save": "3"})");
    ASSERT_TRUE(table.isValid()) << qPrintable(table.error());
    // "save" occurs three times but is listed once, and the escaped key decodes to "xy", so keys
    // are compared after decoding.
    EXPECT_EQ(table.duplicateKeys(), QStringList({"save", "xy"}));
    EXPECT_EQ(table.keys(), QStringList({"save", "open", "xy"}));
    EXPECT_EQ(table.texts().size(), 3);
}

TEST(L10nStringTable, RejectsWhatIsNotAnObjectOfStrings)
{
    const char* bad[] = {
        R"(["a", "b"])",
        R"({"a": 1})",
        R"({"a": {"b": "c"}})",
        R"({"a": "b",})",
        R"({"a": "b")",
        "",
    };
    for (const char* json : bad) {
        const auto table = L10nStringTable::parse(json);
        EXPECT_FALSE(table.isValid()) << json;
        EXPECT_TRUE(table.keys().isEmpty()) << json;
        EXPECT_TRUE(table.texts().isEmpty()) << json;
    }
}
