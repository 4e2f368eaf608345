/*
 * Checks two mappings of the X11 layer: hot-key modifiers to X mask bits, and a window's class to
 * the keystroke that copies from it. Each test runs a table of cases through a static function, so
 * a new mapping takes one more row and no window.
 */
#include "platform/x11/TerminalEmulators.h"
#include "platform/x11/X11GlobalHotkeyBackend.h"

#include <gtest/gtest.h>
#include <xcb/xproto.h>

using namespace kestrum;
using Keystroke = TerminalEmulators::CopyKeystroke;

TEST(X11GlobalHotkeyBackend, ModifiersMapToTheirXMasks)
{
    struct Case {
        HotkeyModifiers modifiers;
        quint16 mask;
    };
    // Combined modifiers give the union of their bits: Alt is 8 and Shift 1, so together 9. No
    // modifiers give 0.
    const Case cases[] = {
        {HotkeyModifier::Control, XCB_MOD_MASK_CONTROL},
        {HotkeyModifier::Alt, XCB_MOD_MASK_1},
        {HotkeyModifier::Shift, XCB_MOD_MASK_SHIFT},
        {HotkeyModifier::Super, XCB_MOD_MASK_4},
        {HotkeyModifier::Alt | HotkeyModifier::Shift, XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(X11GlobalHotkeyBackend::x11ModifierMask(c.modifiers), c.mask);
}

TEST(TerminalEmulators, CopyKeystrokeByWindowClass)
{
    struct Case {
        const char* instance;
        const char* windowClass;
        Keystroke keystroke;
    };
    // Ctrl+C interrupts the running program in a terminal, so no terminal here may map to it.
    // Unknown and empty classes do get controlC.
    const Case cases[] = {
        {"xterm", "XTerm", Keystroke::none},
        {"urxvt", "URxvt", Keystroke::none},
        {"st-256color", "St", Keystroke::none},
        {"gnome-terminal-server", "Gnome-terminal", Keystroke::controlShiftC},
        {"konsole", "konsole", Keystroke::controlShiftC},
        {"xfce4-terminal", "Xfce4-terminal", Keystroke::controlShiftC},
        {"Alacritty", "Alacritty", Keystroke::controlShiftC},
        {"kitty", "kitty", Keystroke::controlShiftC},
        {"gedit", "Gedit", Keystroke::controlC},
        {"Navigator", "firefox-esr", Keystroke::controlC},
        {"", "", Keystroke::controlC},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalEmulators::copyKeystroke(c.instance, c.windowClass), c.keystroke) << c.windowClass;
}
