/*
 * Checks the sorting of languages and texts into scripts with tables of input and expected result.
 * Codes and detected script names are mapped one at a time, then lists of codes are grouped, lines
 * of text are judged by their letters, and a group is split into the languages read first and the
 * rest. Input that belongs to no script gives an empty string or an empty list.
 */
#include "platform/tesseract/RecognitionScripts.h"

#include <gtest/gtest.h>

using namespace kestrum;
using Set = RecognitionScripts::ScriptSet;

TEST(RecognitionScripts, PlacesEveryRecognitionLanguage)
{
    // Both Chinese codes share Han, while ja and ko each have a script of their own.
    const struct {
        const char* code;
        const char* script;
    } cases[] = {{"en", "Latin"},  {"de", "Latin"},       {"fr", "Latin"},       {"es", "Latin"}, {"it", "Latin"},
                 {"pt", "Latin"},  {"ru", "Cyrillic"},    {"uk", "Cyrillic"},    {"zh-Hans", "Han"},
                 {"zh-Hant", "Han"}, {"ja", "Japanese"},  {"ko", "Hangul"},      {"ar", "Arabic"}, {"xx", ""},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(RecognitionScripts::scriptOf(c.code), QString::fromLatin1(c.script)) << c.code;
}

TEST(RecognitionScripts, MapsDetectedScriptsToOurs)
{
    // Several detected names may fold into one script: Fraktur counts as Latin and Katakana as
    // Japanese. Greek and Devanagari come back empty, just as an empty name does.
    const struct {
        const char* detected;
        const char* script;
    } cases[] = {{"Latin", "Latin"},     {"Fraktur", "Latin"},       {"Cyrillic", "Cyrillic"},
                 {"Han", "Han"},         {"Katakana", "Japanese"},   {"Japanese", "Japanese"},
                 {"Korean", "Hangul"},   {"Arabic", "Arabic"},       {"Greek", ""},
                 {"Devanagari", ""},     {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(RecognitionScripts::fromDetected(c.detected), QString::fromLatin1(c.script)) << c.detected;
}

TEST(RecognitionScripts, GroupsLanguagesByScriptInTheOrderAsked)
{
    // Groups stand in the order of their first language: uk joins the group that ru opened,
    // although zh-Hans was asked for in between. The unknown xx and the second de are dropped.
    EXPECT_EQ(RecognitionScripts::group({"de", "ru", "en", "fr", "zh-Hans", "uk", "xx", "ja", "zh-Hant", "de"}),
              (QList<Set>{{"Latin", {"de", "en", "fr"}},
                          {"Cyrillic", {"ru", "uk"}},
                          {"Han", {"zh-Hans", "zh-Hant"}},
                          {"Japanese", {"ja"}}}));
    EXPECT_EQ(RecognitionScripts::group({"ru", "en"}), (QList<Set>{{"Cyrillic", {"ru"}}, {"Latin", {"en"}}}));
    EXPECT_TRUE(RecognitionScripts::group({"xx"}).isEmpty());
    EXPECT_TRUE(RecognitionScripts::group({}).isEmpty());
}

TEST(RecognitionScripts, DominantScriptCountsLetters)
{
    // The script with more letters wins, wherever it stands: six Latin letters in "Report" lose to
    // thirteen Cyrillic ones. Kanji mixed with kana make Japanese, not Han, and digits or
    // punctuation alone give no script.
    const struct {
        QStringList lines;
        const char* script;
    } cases[] = {
        {{"Hello, world", "1234"}, "Latin"},
        {{QString::fromUtf8("Привет, мир"), "OK"}, "Cyrillic"},
        {{"Report", QString::fromUtf8("Привет мир и всё")}, "Cyrillic"},
        {{QString::fromUtf8("Größe ändern — Übersicht")}, "Latin"},
        {{QString::fromUtf8("设置窗口大小")}, "Han"},
        {{QString::fromUtf8("ウィンドウの設定を変更します")}, "Japanese"},
        {{QString::fromUtf8("창 설정")}, "Hangul"},
        {{QString::fromUtf8("مرحبا بالعالم")}, "Arabic"},
        {{"12:30 - 45%", ""}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecognitionScripts::dominantScript(c.lines), QString::fromLatin1(c.script))
            << c.lines.join(" | ").toStdString();
}

TEST(RecognitionScripts, ReadsWithTheFirstLanguageAndEnglishBeforeTheOthers)
{
    const struct {
        QStringList languages;
        QStringList leading;
        QStringList others;
    } cases[] = {
        {{"de", "en", "fr", "es", "it", "pt"}, {"de", "en"}, {"fr", "es", "it", "pt"}},
        {{"en", "de", "fr"}, {"en"}, {"de", "fr"}},
        {{"fr", "de"}, {"fr"}, {"de"}},
        {{"ru", "uk"}, {"ru"}, {"uk"}},
        {{"ja"}, {"ja"}, {}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        // The set is labelled Latin even for ru and ja, so the expected split rests on the
        // languages alone.
        const Set set{"Latin", c.languages};
        EXPECT_EQ(RecognitionScripts::leading(set), c.leading) << c.languages.join(',').toStdString();
        EXPECT_EQ(RecognitionScripts::others(set), c.others) << c.languages.join(',').toStdString();
    }
}
