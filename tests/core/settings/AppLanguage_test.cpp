/*
 * Checks the language enum against its raw codes, in parsing, in listing and in the current
 * choice, which is read from the shared user defaults under "appLanguage". The last test writes to
 * that shared store, so it removes the key both before and after its steps.
 */
#include "core/settings/AppLanguage.h"
#include "core/settings/UserDefaults.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(AppLanguage, ParsesOnlyTheSixExactCodes)
{
    const struct { const char* raw; std::optional<AppLanguage> expected; } cases[] = {
        {"ru", AppLanguage::ru}, {"en", AppLanguage::en}, {"de", AppLanguage::de},
        {"fr", AppLanguage::fr}, {"es", AppLanguage::es}, {"it", AppLanguage::it},
        {"EN", std::nullopt},    {"pt", std::nullopt},    {"", std::nullopt},
        {"en-US", std::nullopt},
    };
    // Matching is by the exact string: neither other case ("EN") nor a region suffix ("en-US") is
    // accepted.
    for (const auto& c : cases)
        EXPECT_EQ(appLanguageFromRaw(c.raw), c.expected) << c.raw;
    EXPECT_EQ(appLanguageOrEnglish("pt"), AppLanguage::en);
}

TEST(AppLanguage, OrderAndRoundTrip)
{
    QStringList codes;
    for (AppLanguage l : allAppLanguages()) {
        codes << rawValue(l);
        EXPECT_EQ(appLanguageFromRaw(rawValue(l)), l);
    }
    EXPECT_EQ(codes, QStringList({"ru", "en", "de", "fr", "es", "it"}));
    EXPECT_EQ(nativeName(AppLanguage::fr), QString::fromUtf8("Français"));
}

TEST(AppLanguage, CurrentLanguageFollowsTheUserDefault)
{
    auto& defaults = UserDefaults::shared();
    defaults.remove("appLanguage");
    EXPECT_EQ(currentAppLanguageCode(), "en");
    defaults.setValue("appLanguage", "it");
    EXPECT_EQ(currentAppLanguage(), AppLanguage::it);
    defaults.setValue("appLanguage", "xx");
    // An unknown stored code comes back unchanged from the code getter, while the enum getter
    // falls back to English.
    EXPECT_EQ(currentAppLanguageCode(), "xx");
    EXPECT_EQ(currentAppLanguage(), AppLanguage::en);
    defaults.remove("appLanguage");
}
