/*
 * Checks the row of chips that shows a key combination, built from the stored combination, the
 * recording flag, the modifiers held and the key caught. Each case compares the whole list, so
 * order, separators and lit flags all count.
 */
#include "core/settings/HotkeyChips.h"

#include <gtest/gtest.h>

using namespace kestrum;
namespace bits = kestrum::hotkeymodifierbits;

namespace {

// Builds a key chip; its false second field sets it apart from the separator below.
HotkeyChip cap(const char* text, bool lit = false)
{
    return HotkeyChip{QString::fromUtf8(text), false, lit};
}
const HotkeyChip plus{QStringLiteral("+"), true, false};

} // namespace

TEST(HotkeyChips, ShowTheStoredOrTheHeldCombination)
{
    const HotkeySpec openSettings{1, bits::command | bits::shift, QStringLiteral("S")};
    const HotkeySpec dismiss{53, bits::option, QStringLiteral("⎋")};
    const HotkeySpec toggle{49, bits::option, QStringLiteral("Space")};
    struct Case {
        const char* name;
        HotkeySpec stored;
        bool recording;
        quint64 live;
        std::optional<QString> key;
        QList<HotkeyChip> chips;
    };
    // Outside recording the live state is ignored. While recording, held modifiers replace the
    // stored ones and light up, but the stored key stays, unlit, until a key is caught:
    // Shift+Super+S with Ctrl and Alt held shows both lit, then a plain S.
    const QList<Case> cases = {
        {"idle", openSettings, false, 0, std::nullopt, {cap("Shift"), plus, cap("Super"), plus, cap("S")}},
        {"idle ignores live state", openSettings, false, bits::control, QStringLiteral("K"),
            {cap("Shift"), plus, cap("Super"), plus, cap("S")}},
        {"escape shows as Esc", dismiss, false, 0, std::nullopt, {cap("Alt"), plus, cap("Esc")}},
        {"space", toggle, false, 0, std::nullopt, {cap("Alt"), plus, cap("Space")}},
        {"recording, nothing held", openSettings, true, 0, std::nullopt,
            {cap("Shift"), plus, cap("Super"), plus, cap("S")}},
        {"held modifiers replace the stored ones", openSettings, true, bits::option | bits::control, std::nullopt,
            {cap("Ctrl", true), plus, cap("Alt", true), plus, cap("S")}},
        {"a caught key lights everything", openSettings, true, bits::option | bits::shift, QStringLiteral("K"),
            {cap("Alt", true), plus, cap("Shift", true), plus, cap("K", true)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hotkeyChips(c.stored, c.recording, c.live, c.key), c.chips) << c.name;
}
