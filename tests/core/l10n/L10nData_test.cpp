// Checks of the shipped text and category tables themselves: what a
// translator can get wrong when editing the JSON files.
#include "core/l10n/L10n.h"
#include "core/l10n/L10nStringTable.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Reads one table straight from its file, past the fallbacks in L10n. ADD_FAILURE is used because
// the fatal GoogleTest macros return without a value and cannot stand in a function that returns
// one; after a failed open the test goes on with a default-constructed table.
L10nStringTable loadRaw(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << qPrintable(path);
        return {};
    }
    return L10nStringTable::parse(file.readAll());
}

// The raw table matters here: L10n::text() falls back to English, which would hide a missing
// translation.
L10nStringTable textTable(AppLanguage language)
{
    return loadRaw(L10n::textTablePath(language));
}

// The German, French, Spanish and Italian files must leave these keys out; L10n::text() then gives
// the English text. A key added here also has to be in the English and Russian files.
const QStringList kRussianEnglishOnly{"unified", "sideBySide", "compareWith", "noVersionSelected"};

QString where(const QString& key, AppLanguage language)
{
    return key + "/" + rawValue(language);
}

// "{name}", "{c}", "%@", "%d", ... sorted, so word order may differ.
QStringList placeholders(const QString& text)
{
    // Repeats are kept, so the number of uses counts too. "%d of %@" gives "%@", "%d", since "@"
    // sorts before "d"; expected lists written by hand must follow that order.
    static const QRegularExpression token(QStringLiteral(R"(\{[a-z]+\}|%@|%d)"));
    QStringList found;
    for (auto it = token.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

QList<AppLanguage> translatedLanguages()
{
    // English is left out because it is the side the others are compared with, and its texts may
    // contain straight quotes, as "deleteCategoryMessage" does.
    return {AppLanguage::ru, AppLanguage::de, AppLanguage::fr, AppLanguage::es, AppLanguage::it};
}

} // namespace

TEST(L10nData, EveryFileIsAnObjectOfStringsWithoutDuplicateKeys)
{
    for (AppLanguage language : allAppLanguages()) {
        for (const QString& path : {L10n::textTablePath(language), L10n::categoryTablePath(language)}) {
            const L10nStringTable table = loadRaw(path);
            EXPECT_TRUE(table.isValid()) << qPrintable(path) << ": " << qPrintable(table.error());
            EXPECT_TRUE(table.duplicateKeys().isEmpty())
                << qPrintable(path) << ": " << qPrintable(table.duplicateKeys().join(", "));
        }
    }
}

TEST(L10nData, EveryKeyHasSixTextsExceptTheFourRussianEnglishOnes)
{
    const L10nStringTable english = textTable(AppLanguage::en);
    // Adding or removing an English key means changing this number. The assertion also ends the
    // test when the English file gave no keys, since the comparisons below need them.
    ASSERT_EQ(english.keys().size(), 344);
    for (const QString& key : kRussianEnglishOnly)
        EXPECT_TRUE(english.contains(key)) << qPrintable(key);

    // removeAll() keeps the order of what remains, so the 340 keys left can be compared directly
    // with a file's key list.
    QStringList withoutRuEnOnly = english.keys();
    for (const QString& key : kRussianEnglishOnly)
        withoutRuEnOnly.removeAll(key);

    for (AppLanguage language : allAppLanguages()) {
        const L10nStringTable table = textTable(language);
        // Same keys in the same order as English, so the files can be read side by side.
        const bool full = language == AppLanguage::en || language == AppLanguage::ru;
        EXPECT_EQ(table.keys(), full ? english.keys() : withoutRuEnOnly) << qPrintable(rawValue(language));
        for (const QString& key : table.keys())
            EXPECT_FALSE(table.value(key).trimmed().isEmpty()) << qPrintable(where(key, language));
    }
}

TEST(L10nData, PlaceholdersMatchEnglishInEveryLanguage)
{
    const L10nStringTable english = textTable(AppLanguage::en);
    for (AppLanguage language : translatedLanguages()) {
        const L10nStringTable table = textTable(language);
        // The loop follows the translation's own keys, so the four keys that some languages leave
        // out are not compared there; the test above checks the key lists themselves.
        for (const QString& key : table.keys()) {
            const QString text = table.value(key);
            const QString source = english.value(key);
            QStringList expected = placeholders(source);
            // The Russian comment count also takes the noun that agrees with it.
            if (key == "annSummaryComments" && language == AppLanguage::ru)
                expected = QStringList({"%@", "%d"});
            EXPECT_EQ(placeholders(text), expected) << qPrintable(where(key, language));
            // Bold spans and line breaks are structure the callers rely on.
            EXPECT_EQ(text.count("**"), source.count("**")) << qPrintable(where(key, language));
            EXPECT_EQ(text.count('\n'), source.count('\n')) << qPrintable(where(key, language));
        }
    }
    // The only reordering exception really is in the table.
    EXPECT_EQ(placeholders(textTable(AppLanguage::ru).value("annSummaryComments")),
              QStringList({"%@", "%d"}));
}

TEST(L10nData, TemplatesKeepTheirShape)
{
    for (AppLanguage language : allAppLanguages()) {
        const L10nStringTable table = textTable(language);
        const QStringList code = table.value("tmplCode").split('\n');
        // The English text "Help with code based on this snippet:\n```\n%@\n```" splits into four
        // parts: the lead line, the opening fence, the argument and the closing fence. The
        // assertion guards code[0] and mid(1) below.
        ASSERT_EQ(code.size(), 4) << qPrintable(rawValue(language));
        EXPECT_FALSE(code[0].trimmed().isEmpty());
        EXPECT_EQ(code.mid(1), QStringList({"```", "%@", "```"})) << qPrintable(rawValue(language));
        // Appended to the "tmplMedia" text, so it starts with a space.
        EXPECT_TRUE(table.value("tmplMediaPosition").startsWith(' ')) << qPrintable(rawValue(language));
        EXPECT_EQ(table.value("settingsMenuTitle"), table.value("settingsWindowTitle"));
    }
}

TEST(L10nData, TranslationsUseTypographicQuotes)
{
    for (AppLanguage language : translatedLanguages()) {
        const L10nStringTable table = textTable(language);
        for (const QString& key : table.keys())
            EXPECT_FALSE(table.value(key).contains('"')) << qPrintable(where(key, language));
    }
}

TEST(L10nData, FrenchPutsASpaceBeforeDoublePunctuation)
{
    const L10nStringTable french = textTable(AppLanguage::fr);
    // An ordinary space, a no-break space and a narrow no-break space are all accepted.
    const QList<QChar> spaces{QChar(' '), QChar(0x00A0), QChar(0x202F)};
    for (const QString& key : french.keys()) {
        const QString text = french.value(key);
        // Starts at 1 because a mark is judged by the character before it. There is no exception
        // for context, so a time such as "10:30" or a doubled "?!" in a French text fails as well.
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (QStringLiteral("?!:;").contains(text[i])) {
                EXPECT_TRUE(spaces.contains(text[i - 1])) << qPrintable(key) << ": " << qPrintable(text);
            }
        }
    }
}

TEST(L10nData, NoTextDescribesAnotherPlatform)
{
    // Word-boundary patterns, case-insensitive, checked in every language.
    const QStringList forbidden{
        R"(\bmac\b)", R"(\bmacos\b)", R"(\bapple\b)", R"(\bxcode\b)", R"(\bfinder\b)", R"(\bdock\b)",
        "system settings", "entitlement", "accessibility", "signing",
        "⌘", "⌥", "⇧", "⌃",
        // What the same settings are called in the other five languages.
        "системные настройки", "универсальный доступ", R"(\bмак\b)",
        "systemeinstellungen", "bedienungshilfen",
        "réglages système", "accessibilité",
        "ajustes del sistema", "accesibilidad",
        "impostazioni di sistema", "accessibilità",
    };
    for (AppLanguage language : allAppLanguages()) {
        const L10nStringTable table = textTable(language);
        for (const QString& pattern : forbidden) {
            // Without the Unicode option \b knows only ASCII word characters, so it would find no
            // boundary around a Cyrillic word and that pattern would not match.
            const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::UseUnicodePropertiesOption);
            // An invalid pattern matches nothing, so the checks below would pass without testing
            // anything.
            ASSERT_TRUE(re.isValid()) << qPrintable(pattern);
            for (const QString& key : table.keys())
                EXPECT_FALSE(re.match(table.value(key)).hasMatch())
                    << qPrintable(where(key, language)) << " mentions " << qPrintable(pattern);
        }
    }
}

TEST(L10nData, EveryLanguageNamesEveryCategory)
{
    const QStringList categories{"girls", "code",      "design",   "writing", "marketing",
                                 "image_video", "education", "business", "web", "travel",
                                 "food",  "health",    "general",  "video"};
    for (AppLanguage language : allAppLanguages()) {
        const L10nStringTable table = loadRaw(L10n::categoryTablePath(language));
        // List equality fixes the order of the categories as well as their names, in every
        // language.
        EXPECT_EQ(table.keys(), categories) << qPrintable(rawValue(language));
        for (const QString& key : categories) {
            EXPECT_FALSE(table.value(key).trimmed().isEmpty()) << qPrintable(where(key, language));
            // Ties the public lookup to the raw file, so a wrong path or an unwanted fallback in
            // L10n::category() is noticed.
            EXPECT_EQ(L10n::category(key, language), table.value(key));
        }
    }
}
