/*
 * Checks the text shown while a hotkey is being recorded: live modifiers or a live key name each
 * replace their stored counterpart only when present.
 */
#include "core/shell/HotkeyRecordingDisplay.h"

#include <gtest/gtest.h>

using namespace kestrum;
namespace bits = kestrum::hotkeymodifierbits;

TEST(HotkeyRecordingDisplay, LiveValuesReplaceTheStoredOnesOnlyWhenPresent)
{
    const HotkeySpec stored{8, bits::option, "C"};
    // A modifier mask of 0 means none, so the stored Alt remains.
    EXPECT_EQ(recordingDisplaySpec(stored, 0, std::nullopt).displayText(), "Alt+C");
    EXPECT_EQ(recordingDisplaySpec(stored, bits::control | bits::shift, std::nullopt).displayText(),
        "Ctrl+Shift+C");
    EXPECT_EQ(recordingDisplaySpec(stored, 0, QStringLiteral("K")).displayText(), "Alt+K");
    EXPECT_EQ(recordingDisplaySpec(stored, bits::command, QStringLiteral("\u238B")).displayText(), "Super+Esc");
}
