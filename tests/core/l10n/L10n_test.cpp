/*
 * Checks the lookups for plain texts, texts with a number, texts with hot-key names, and category
 * names. A plain lookup goes from the language's own table to English and then to the key itself,
 * and formatted() substitutes into whatever that gives. The hot-key provider and the stored
 * language are shared by the whole process, so the two guard types clear them again when their
 * scope ends.
 */
#include "core/l10n/L10n.h"
#include "core/settings/UserDefaults.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Installs a hot-key provider for one test and puts the defaults back after.
class ScopedHotkeys {
public:
    explicit ScopedHotkeys(L10n::HotkeyDisplayProvider provider)
    {
        L10n::setHotkeyDisplayProvider(std::move(provider));
    }
    ~ScopedHotkeys() { L10n::setHotkeyDisplayProvider({}); }
};

// Sets the "appLanguage" user default for one test (absent for nullptr).
class ScopedAppLanguage {
public:
    explicit ScopedAppLanguage(const char* code)
    {
        // A null pointer means no stored value; "" is different, since it stores an empty string.
        if (code)
            UserDefaults::shared().setValue("appLanguage", QString::fromUtf8(code));
        else
            UserDefaults::shared().remove("appLanguage");
    }
    // The key is removed, not set back to an earlier value, so guards must not be nested: the
    // inner one would clear the outer one's language.
    ~ScopedAppLanguage() { UserDefaults::shared().remove("appLanguage"); }
};

} // namespace

TEST(L10nText, OwnLanguageThenEnglishThenTheKey)
{
    EXPECT_EQ(L10n::text("all", AppLanguage::de), "Alle");
    EXPECT_EQ(L10n::text("all", AppLanguage::en), "All");
    EXPECT_EQ(L10n::text("library", AppLanguage::it), "Libreria");
    // Russian and English only: the other four fall back to English.
    EXPECT_EQ(L10n::text("unified", AppLanguage::de), "Unified");
    EXPECT_EQ(L10n::text("unified", AppLanguage::ru), QString::fromUtf8("Объединённый"));
    EXPECT_EQ(L10n::text("compareWith", AppLanguage::it), "Compare with %@");
    EXPECT_EQ(L10n::text("compareWith", AppLanguage::ru), QString::fromUtf8("Сравнить с %@"));
    for (AppLanguage language : allAppLanguages()) {
        // The end of the fallback chain: neither the language's table nor the English one has the
        // key, so it comes back unchanged.
        EXPECT_EQ(L10n::text("noSuchKey", language), "noSuchKey");
        // Keys are not normalised.
        EXPECT_EQ(L10n::text("All", language), "All");
        EXPECT_EQ(L10n::text(" all", language), " all");
        EXPECT_EQ(L10n::text("", language), "");
    }
}

TEST(L10nText, TextsTheTableGivesInEveryLanguage)
{
    // Indexed by the enum's integer value, so the order here must match AppLanguage: Russian,
    // English, German, French, Spanish, Italian.
    const QString about[] = {"О приложении",      "About Kestrum",     "Über Kestrum",
                             "À propos de Kestrum", "Acerca de Kestrum", "Informazioni su Kestrum"};
    for (AppLanguage language : allAppLanguages())
        EXPECT_EQ(L10n::text("aboutAppMenu", language), about[static_cast<int>(language)]);
    EXPECT_EQ(L10n::text("deleteCategoryMessage", AppLanguage::fr),
              QString::fromUtf8("Supprimer « {name} » et tous ses prompts ?"));
    EXPECT_EQ(L10n::text("deleteCategoryMessage", AppLanguage::en),
              "Delete \"{name}\" and all its prompts?");
    EXPECT_EQ(L10n::text("tmplComments", AppLanguage::en), "Write a reply to the comment:\n%@");
    EXPECT_EQ(L10n::text("tmplCode", AppLanguage::en),
              "Help with code based on this snippet:\n```\n%@\n```");
}

TEST(L10nFormatted, PutsTheNumberInPlaceOfN)
{
    EXPECT_EQ(L10n::formatted("backupsHeader", 3, AppLanguage::en), "Backups (3/20)");
    EXPECT_EQ(L10n::formatted("backupsHeader", 20, AppLanguage::ru),
              QString::fromUtf8("Резервные копии (20/20)"));
    EXPECT_EQ(L10n::formatted("backupsHeader", -5, AppLanguage::de), "Sicherungen (-5/20)");
    // No digit grouping, whatever the process locale.
    EXPECT_EQ(L10n::formatted("backupsHeader", 1234567, AppLanguage::fr), "Sauvegardes (1234567/20)");
    // A text without "{n}", and a missing key, pass through.
    EXPECT_EQ(L10n::formatted("all", 7, AppLanguage::en), "All");
    // The key is in no table, so the lookup gives "missing{n}" itself, and the number is then put
    // into that text.
    EXPECT_EQ(L10n::formatted("missing{n}", 7, AppLanguage::en), "missing7");
}

TEST(L10nHotkeys, UsesTheLinuxDefaultsUntilTheShellInstallsItsKeys)
{
    // An empty provider brings back the built-in key names, so the result does not depend on one
    // installed earlier.
    L10n::setHotkeyDisplayProvider({});
    EXPECT_EQ(L10n::hotkeys("shortcutHint", AppLanguage::en),
              QString::fromUtf8("Alt+C — text  •  Alt+S — text + photo  •  Alt+Shift+S — screenshot"));
    EXPECT_EQ(L10n::hotkeys("screenshotCaptureHint", AppLanguage::de),
              "Drücken Sie Alt+Shift+S und wählen Sie einen Bereich für den Screenshot.");
}

TEST(L10nHotkeys, FollowsTheProviderAtEveryCall)
{
    // The provider holds a reference to this string, so it is declared before the guard: locals
    // are destroyed in reverse order, and the provider is gone before the string is.
    QString capture = QString::fromUtf8("⌥C");
    ScopedHotkeys scoped([&capture] {
        return L10n::HotkeyDisplayStrings{capture, QString::fromUtf8("⌥S"), QString::fromUtf8("⌥⇧S")};
    });
    EXPECT_EQ(L10n::hotkeys("shortcutHint", AppLanguage::en),
              QString::fromUtf8("⌥C — text  •  ⌥S — text + photo  •  ⌥⇧S — screenshot"));
    // The provider is not installed again; the new text shows up because each hotkeys() call asks
    // it anew.
    capture = "Ctrl+Super+F1";
    EXPECT_EQ(L10n::hotkeys("emptyHint", AppLanguage::en),
              QString::fromUtf8("Select text and press Ctrl+Super+F1 or ⌥S, or capture a screenshot with ⌥⇧S."));
}

TEST(L10nHotkeys, DisplayStringsThatLookLikePlaceholdersStayLiteral)
{
    // Each value is itself spelled like a token. With one replacement after another, a value put
    // in early could be replaced again by a later step; the expected text has each value exactly
    // as given.
    ScopedHotkeys scoped([] { return L10n::HotkeyDisplayStrings{"{ss}", "{c}", "{s}"}; });
    EXPECT_EQ(L10n::hotkeys("emptyHint", AppLanguage::en),
              "Select text and press {ss} or {c}, or capture a screenshot with {s}.");
}

TEST(L10nHotkeys, EveryHintIsFilledInEveryLanguage)
{
    // None of the three names contains a brace, so a "{" in the result means a token was left
    // unfilled.
    ScopedHotkeys scoped([] { return L10n::HotkeyDisplayStrings{"K1", "K2", "K3"}; });
    const struct {
        const char* key;
        QStringList expected;
    } hints[] = {
        {"textSectionEmpty", {"K1"}},
        {"textPhotoSectionEmpty", {"K2"}},
        {"emptyHint", {"K1", "K2", "K3"}},
        {"shortcutHint", {"K1", "K2", "K3"}},
        {"textCaptureHint", {"K1"}},
        {"textPhotoCaptureHint", {"K2"}},
        {"screenshotCaptureHint", {"K3"}},
        {"textCaptureEmptyHint", {"K1"}},
        {"textPhotoCaptureEmptyHint", {"K2"}},
        {"screenshotCaptureEmptyHint", {"K3"}},
    };
    for (const auto& hint : hints) {
        for (AppLanguage language : allAppLanguages()) {
            const QString out = L10n::hotkeys(hint.key, language);
            const QString where = QString("%1/%2").arg(hint.key, rawValue(language));
            EXPECT_FALSE(out.contains('{')) << qPrintable(where) << ": " << qPrintable(out);
            // Checks both directions: expected names must be there and the others must not, so
            // "textPhotoCaptureHint" with K1 in place of K2 fails twice.
            for (const char* k : {"K1", "K2", "K3"})
                EXPECT_EQ(out.contains(k), hint.expected.contains(k)) << qPrintable(where) << " " << k;
        }
    }
}

TEST(L10nCategory, FollowsTheInterfaceLanguage)
{
    {
        // The block ends the guard's life, and so removes the language, before the next block
        // stores its own.
        ScopedAppLanguage language("de");
        EXPECT_EQ(L10n::category("image_video"), "Bild & Video");
        EXPECT_EQ(L10n::category("general"), "Allgemein");
    }
    {
        ScopedAppLanguage language("ru");
        EXPECT_EQ(L10n::category("code"), QString::fromUtf8("Код"));
        EXPECT_EQ(L10n::category("video"), QString::fromUtf8("Видео"));
    }
    {
        ScopedAppLanguage language(nullptr);
        EXPECT_EQ(L10n::category("travel"), "Travel");
    }
}

TEST(L10nCategory, UnknownLanguageUsesEnglishAndUnknownNamesStay)
{
    // Codes that are not one of the six never become resource paths.
    for (const char* code : {"pt", "EN", "../ru", ":/kestrum/l10n/categories/ru", ""}) {
        // The English name differs from the key "image_video", so the result shows that the
        // English table was used and not just the key returned.
        ScopedAppLanguage language(code);
        EXPECT_EQ(L10n::category("image_video"), "Image & Video") << code;
    }
    ScopedAppLanguage language("es");
    EXPECT_EQ(L10n::category("code"), QString::fromUtf8("Código"));
    EXPECT_EQ(L10n::category("My own category"), "My own category");
    // Lookup is by exact key, as stored.
    EXPECT_EQ(L10n::category("Code"), "Code");
    EXPECT_EQ(L10n::category("CODE"), "CODE");
    EXPECT_EQ(L10n::category(""), "");
}
