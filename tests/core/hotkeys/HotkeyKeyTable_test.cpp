#include "core/hotkeys/HotkeyKeyTable.h"
#include "core/hotkeys/HotkeySpec.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace kestrum;
namespace bits = kestrum::hotkeymodifierbits;

TEST(HotkeyKeyTable, TablesHaveTheirDocumentedKeys)
{
    EXPECT_EQ(HotkeyKeyTable::specialSymbols().size(), 20);
    EXPECT_EQ(HotkeyKeyTable::ansiKeySymbols().size(), 47);
    for (quint16 code = 0; code <= 50; ++code) {
        const bool excluded = code == 10 || code == 36 || code == 48 || code == 49;
        EXPECT_EQ(HotkeyKeyTable::ansiKeySymbols().contains(code), !excluded) << code;
    }
}

TEST(HotkeyKeyTable, SymbolsOfKeyCodes)
{
    struct Case {
        quint16 code;
        const char* symbol;
    };
    const Case cases[] = {
        {0, "A"}, {8, "C"}, {40, "K"}, {50, "`"}, {42, "\\"}, {39, "'"},
        {36, "Return"}, {49, "Space"}, {51, "Delete"}, {123, "\u2190"}, {126, "\u2191"},
        {122, "F1"}, {111, "F12"}, {53, "\u238B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HotkeyKeyTable::symbolForKeyCode(c.code), QString::fromUtf8(c.symbol)) << c.code;
    EXPECT_FALSE(HotkeyKeyTable::symbolForKeyCode(10).has_value());
    EXPECT_FALSE(HotkeyKeyTable::symbolForKeyCode(117).has_value());
}

TEST(HotkeyKeyTable, EveryKnownKeyHasAKeysymThatLeadsBack)
{
    QList<quint16> codes = HotkeyKeyTable::specialSymbols().keys() + HotkeyKeyTable::ansiKeySymbols().keys();
    codes << HotkeyKeyTable::escapeKeyCode;
    for (quint16 code : codes) {
        const std::optional<quint32> keysym = HotkeyKeyTable::keysymForKeyCode(code);
        ASSERT_TRUE(keysym.has_value()) << code;
        EXPECT_EQ(HotkeyKeyTable::keyCodeForKeysym(*keysym), code) << code;
    }
}

TEST(HotkeyKeyTable, KeysymsOfTheDefaultsAndOfShiftedKeys)
{
    EXPECT_EQ(HotkeyKeyTable::keysymForKeyCode(8), quint32(XK_c));
    EXPECT_EQ(HotkeyKeyTable::keysymForKeyCode(1), quint32(XK_s));
    EXPECT_EQ(HotkeyKeyTable::keysymForKeyCode(49), quint32(XK_space));
    EXPECT_EQ(HotkeyKeyTable::keysymForKeyCode(53), quint32(XK_Escape));
    EXPECT_EQ(HotkeyKeyTable::keysymForKeyCode(51), quint32(XK_BackSpace));
    EXPECT_FALSE(HotkeyKeyTable::keysymForKeyCode(10).has_value());

    // With Shift held a key reports its shifted keysym; it is still that key.
    EXPECT_EQ(HotkeyKeyTable::keyCodeForKeysym(XK_K), 40);
    EXPECT_EQ(HotkeyKeyTable::keyCodeForKeysym(XK_exclam), 18);
    EXPECT_EQ(HotkeyKeyTable::keyCodeForKeysym(XK_asciitilde), 50);
    EXPECT_EQ(HotkeyKeyTable::keyCodeForKeysym(XK_ISO_Left_Tab), 48);
    EXPECT_FALSE(HotkeyKeyTable::keyCodeForKeysym(XK_KP_1).has_value());
    EXPECT_FALSE(HotkeyKeyTable::keyCodeForKeysym(XK_Cyrillic_es).has_value());
}

TEST(HotkeyKeyTable, QtKeysForEventsWithoutKeysym)
{
    EXPECT_EQ(HotkeyKeyTable::keyCodeForQtKey(Qt::Key_K), 40);
    EXPECT_EQ(HotkeyKeyTable::keyCodeForQtKey(Qt::Key_A), 0);
    EXPECT_EQ(HotkeyKeyTable::keyCodeForQtKey(Qt::Key_Escape), 53);
    EXPECT_EQ(HotkeyKeyTable::keyCodeForQtKey(Qt::Key_Exclam), 18);
    EXPECT_EQ(HotkeyKeyTable::keyCodeForQtKey(Qt::Key_Backtab), 48);
    EXPECT_EQ(HotkeyKeyTable::keyCodeForQtKey(Qt::Key_F5), 96);
    EXPECT_FALSE(HotkeyKeyTable::keyCodeForQtKey(Qt::Key_Home).has_value());
}

TEST(HotkeyKeyTable, ModifierBitsMapToPlatformModifiersAndBack)
{
    struct Case {
        quint64 bits;
        HotkeyModifiers platform;
        Qt::KeyboardModifiers qt;
    };
    const Case cases[] = {
        {bits::control, HotkeyModifier::Control, Qt::ControlModifier},
        {bits::option, HotkeyModifier::Alt, Qt::AltModifier},
        {bits::shift, HotkeyModifier::Shift, Qt::ShiftModifier},
        {bits::command, HotkeyModifier::Super, Qt::MetaModifier},
        {bits::option | bits::shift, HotkeyModifier::Alt | HotkeyModifier::Shift, Qt::AltModifier | Qt::ShiftModifier},
        {bits::all, HotkeyModifier::Control | HotkeyModifier::Alt | HotkeyModifier::Shift | HotkeyModifier::Super,
         Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier},
        {0, {}, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HotkeyKeyTable::platformModifiers(c.bits), c.platform) << c.bits;
        EXPECT_EQ(HotkeyKeyTable::modifierBits(c.qt), c.bits) << c.bits;
    }
    // Caps Lock, keypad and foreign bits add nothing.
    EXPECT_EQ(HotkeyKeyTable::platformModifiers(bits::option | 0x10000 | 0x800000), HotkeyModifiers(HotkeyModifier::Alt));
    EXPECT_EQ(HotkeyKeyTable::modifierBits(Qt::AltModifier | Qt::KeypadModifier), bits::option);
}
