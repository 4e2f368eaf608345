/*
 * Pins down the value types behind hotkeys: how a spec is stored as JSON, shown as text and judged
 * usable, and which numbers, names and default specs belong to the actions. The tests call plain
 * functions on values and need no application object, settings file or backend. Most run a table
 * of cases through one loop and print the failing case. The default specs tie the two halves
 * together, since they are displayed in one test, checked as usable in another and compared with
 * literal numbers in a third.
 */
#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeyKeyTable.h"
#include "core/hotkeys/HotkeySpec.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace kestrum;
namespace bits = kestrum::hotkeymodifierbits;

TEST(HotkeySpec, JsonRoundTripKeepsAllThreeFields)
{
    const HotkeySpec specs[] = {
        {8, bits::option, "C"},
        {0, bits::control | bits::shift, "A"},
        {53, bits::option, "\u238B"},
        {50, bits::all | 0x100, "`"}, // a foreign bit survives storage
    };
    for (const HotkeySpec& spec : specs) {
        const std::optional<HotkeySpec> back = HotkeySpec::fromJson(spec.toJson());
        // ASSERT rather than EXPECT, since reading the value of an empty optional on the next line
        // would be undefined.
        ASSERT_TRUE(back.has_value()) << spec.toJson().toStdString();
        EXPECT_EQ(*back, spec);
    }
}

TEST(HotkeySpec, StoredFormIsACompactObjectWithTheThreeMembers)
{
    const QByteArray json = HotkeySpec{8, bits::option, "C"}.toJson();
    // The raw bytes are checked before parsing, because a parser would accept line breaks and
    // spaces and hide a change to an indented form.
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_FALSE(json.contains(' '));
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(object.size(), 3);
    EXPECT_EQ(object.value("keyCode").toInteger(), 8);
    EXPECT_EQ(object.value("modifiers").toInteger(), 524288);
    EXPECT_EQ(object.value("keySymbol").toString(), "C");
}

TEST(HotkeySpec, DecodingIgnoresMemberOrderAndExtraMembers)
{
    // 655360 is 0xA0000, that is option (524288) plus shift (131072).
    const auto spec = HotkeySpec::fromJson(R"({"keySymbol":"S","extra":true,"modifiers":655360,"keyCode":1})");
    ASSERT_TRUE(spec.has_value());
    EXPECT_EQ(*spec, (HotkeySpec{1, 0xA0000, "S"}));
}

TEST(HotkeySpec, DecodingRefusesMalformedValues)
{
    // The rows cover text that is no JSON object, a missing member, a wrong type and a number out
    // of range. -1 and 65536 lie just outside what 16 unsigned bits hold, 8.5 is no integer, and
    // 1e30 is too large for 64 bits. A refused text gives no spec at all, not one with defaults
    // filled in.
    const char* bad[] = {
        "",
        "not json",
        "[8, 524288, \"C\"]",
        R"({"modifiers":524288,"keySymbol":"C"})",
        R"({"keyCode":8,"keySymbol":"C"})",
        R"({"keyCode":8,"modifiers":524288})",
        R"({"keyCode":-1,"modifiers":524288,"keySymbol":"C"})",
        R"({"keyCode":65536,"modifiers":524288,"keySymbol":"C"})",
        R"({"keyCode":8.5,"modifiers":524288,"keySymbol":"C"})",
        R"({"keyCode":"8","modifiers":524288,"keySymbol":"C"})",
        R"({"keyCode":8,"modifiers":-524288,"keySymbol":"C"})",
        R"({"keyCode":8,"modifiers":524288,"keySymbol":3})",
        R"({"keyCode":8,"modifiers":1e30,"keySymbol":"C"})",
    };
    for (const char* json : bad)
        EXPECT_FALSE(HotkeySpec::fromJson(json).has_value()) << json;
}

TEST(HotkeySpec, DisplayTextUsesLinuxModifierNamesInFixedOrder)
{
    struct Case {
        HotkeySpec spec;
        const char* text;
    };
    const Case cases[] = {
        {defaultSpec(HotkeyAction::copyPrompt), "Alt+C"},
        {defaultSpec(HotkeyAction::screenCapture), "Alt+Shift+S"},
        {defaultSpec(HotkeyAction::hudToggle), "Alt+Space"},
        {defaultSpec(HotkeyAction::copyTextPhoto), "Alt+S"},
        {defaultSpec(HotkeyAction::hudDismiss), "Alt+Esc"},
        {defaultSpec(HotkeyAction::openSettings), "Shift+Super+S"},
        {{0, bits::control, "A"}, "Ctrl+A"},
        {{40, bits::all, "K"}, "Ctrl+Alt+Shift+Super+K"},
        {{51, bits::control, "Delete"}, "Ctrl+Backspace"},
        {{123, bits::command, "\u2190"}, "Super+\u2190"},
        // Foreign bits are not shown; no modifier shows the key alone.
        {{8, bits::option | 0x1, "C"}, "Alt+C"},
        {{8, 0, "C"}, "C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.spec.displayText(), QString::fromUtf8(c.text)) << c.text;
}

TEST(HotkeySpec, ModifierSymbolsListOneNamePerSetBit)
{
    EXPECT_TRUE(modifierSymbols(0).isEmpty());
    // The member gives one string, while the free function of the same name gives a list.
    EXPECT_EQ(HotkeySpec{}.modifierSymbols(), "");
    EXPECT_EQ(modifierSymbols(bits::all), QStringList({"Ctrl", "Alt", "Shift", "Super"}));
    // The order comes from the fixed sequence Ctrl, Alt, Shift, Super, not from the order in which
    // the bits were combined.
    EXPECT_EQ(modifierSymbols(bits::command | bits::control), QStringList({"Ctrl", "Super"}));
    EXPECT_TRUE(modifierSymbols(0x1 | 0x200000).isEmpty());
}

TEST(HotkeySpec, UsableNeedsAModifierAndAKnownKey)
{
    struct Case {
        HotkeySpec spec;
        bool usable;
    };
    // Each refused row breaks one condition of an otherwise good spec: a known modifier, a known
    // key, or the right symbol for code 0. Code 0 needs that last test because it is both the A
    // key and the value of an unset field.
    const Case cases[] = {
        {{8, bits::option, "C"}, true},
        {{0, bits::option, "A"}, true},   // the A key is a real key
        {{0, bits::option, ""}, false},   // code 0 without A's symbol is "not set"
        {{0, bits::option, "S"}, false},
        {{53, bits::option, "\u238B"}, true},
        {{8, 0, "C"}, false},             // a bare key would be taken from every application
        {{8, 0x1, "C"}, false},           // foreign bits are no modifier
        {{10, bits::option, "\u00A7"}, false}, // not in the key table
        {{200, bits::option, "X"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.spec.isUsable(), c.usable) << c.spec.toJson().toStdString();
}

TEST(HotkeyAction, RawValuesCaseNamesKeysAndOrder)
{
    ASSERT_EQ(allHotkeyActions().size(), 6);
    const char* names[] = {"copyPrompt", "screenCapture", "hudToggle", "copyTextPhoto", "hudDismiss", "openSettings"};
    // Raw values start at 1, so index 0 is action 1 and index 5 is action 6; 0 and 7 lie just
    // outside and give no action. The case name is also part of the settings key, as in
    // "hotkey.copyPrompt", so renaming a case would leave stored hotkeys unread under the old key.
    for (int i = 0; i < 6; ++i) {
        const HotkeyAction action = allHotkeyActions().at(i);
        EXPECT_EQ(rawValue(action), quint32(i + 1));
        EXPECT_EQ(caseName(action), names[i]);
        EXPECT_EQ(userDefaultsKey(action), QStringLiteral("hotkey.") + names[i]);
        EXPECT_EQ(hotkeyActionFromRaw(quint32(i + 1)), action);
        EXPECT_TRUE(defaultSpec(action).isUsable()) << names[i];
    }
    EXPECT_FALSE(hotkeyActionFromRaw(0).has_value());
    EXPECT_FALSE(hotkeyActionFromRaw(7).has_value());
}

TEST(HotkeyAction, DefaultsAreTheDocumentedOnes)
{
    // Literal numbers are used instead of the named bits, so a changed bit constant fails here
    // too. Three actions share key code 1 and differ only in modifiers: 0x80000 is option, 0xA0000
    // adds shift, and 0x120000 is command (0x100000) plus shift.
    EXPECT_EQ(defaultSpec(HotkeyAction::copyPrompt), (HotkeySpec{8, 0x80000, "C"}));
    EXPECT_EQ(defaultSpec(HotkeyAction::screenCapture), (HotkeySpec{1, 0xA0000, "S"}));
    EXPECT_EQ(defaultSpec(HotkeyAction::hudToggle), (HotkeySpec{49, 0x80000, "Space"}));
    EXPECT_EQ(defaultSpec(HotkeyAction::copyTextPhoto), (HotkeySpec{1, 0x80000, "S"}));
    EXPECT_EQ(defaultSpec(HotkeyAction::hudDismiss), (HotkeySpec{53, 0x80000, "\u238B"}));
    EXPECT_EQ(defaultSpec(HotkeyAction::openSettings), (HotkeySpec{1, 0x120000, "S"}));
}
