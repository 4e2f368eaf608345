/*
 * Checks the lookups between stored key codes, their symbols, the backend's key names, Qt keys and
 * modifier bits. The stored code is the common ground: symbols and key names are derived from it,
 * and key names and Qt keys have to lead back to it. A code or name outside the tables yields an
 * empty optional, so callers can tell it from key code 0, which is the valid A key.
 */
#include "core/hotkeys/HotkeyKeyTable.h"
#include "core/hotkeys/HotkeySpec.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kestrum;
namespace bits = kestrum::hotkeymodifierbits;

TEST(HotkeyKeyTable, TablesHaveTheirDocumentedKeys)
{
    EXPECT_EQ(HotkeyKeyTable::specialSymbols().size(), 20);
    EXPECT_EQ(HotkeyKeyTable::ansiKeySymbols().size(), 47);
    // Of the 51 codes from 0 to 50 four are left out, which gives the 47 entries required above;
    // together the two checks rule out an entry beyond 50. Codes 36 and 49 get their symbols
    // elsewhere, as Return and Space, and 10 has none at all.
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

TEST(HotkeyKeyTable, EveryKnownKeyHasItsOwnPlaceThatLeadsBack)
{
    QList<quint16> codes = HotkeyKeyTable::specialSymbols().keys() + HotkeyKeyTable::ansiKeySymbols().keys();
    // Escape is in neither table and has to be added by hand. Were it in one of them, or a code in
    // both, its place would turn up twice and the uniqueness check below would fail.
    codes << HotkeyKeyTable::escapeKeyCode;
    QSet<QByteArray> places;
    for (quint16 code : codes) {
        const std::optional<QByteArray> place = HotkeyKeyTable::keyNameForKeyCode(code);
        ASSERT_TRUE(place.has_value()) << code;
        EXPECT_FALSE(places.contains(*place)) << place->constData();
        places.insert(*place);
        EXPECT_EQ(HotkeyKeyTable::keyCodeForKeyName(*place), code) << code;
    }
}

// The places follow the keys of the stored codes, not what a layout prints on
// them: 12 is the key right of Tab (A on AZERTY), 16 the Z of QWERTZ.
TEST(HotkeyKeyTable, PlacesOfWellKnownKeys)
{
    const std::pair<quint16, const char*> cases[] = {
        {8, "AB03"},   {1, "AC02"},   {0, "AC01"},   {12, "AD01"}, {6, "AB01"},  {16, "AD06"},
        {18, "AE01"},  {26, "AE07"},  {29, "AE10"},  {50, "TLDE"}, {42, "BKSL"}, {49, "SPCE"},
        {53, "ESC"},   {36, "RTRN"},  {51, "BKSP"},  {122, "FK01"}, {111, "FK12"}, {123, "LEFT"},
    };
    for (const auto& [code, place] : cases)
        EXPECT_EQ(HotkeyKeyTable::keyNameForKeyCode(code), QByteArray(place)) << code;
    EXPECT_FALSE(HotkeyKeyTable::keyNameForKeyCode(10).has_value());
    // Keys outside the table: the keypad, the ISO extra key, Alt itself.
    for (const char* outside : {"KP1", "LSGT", "LALT", "", "AB03 "})
        EXPECT_FALSE(HotkeyKeyTable::keyCodeForKeyName(outside).has_value()) << outside;
}

TEST(HotkeyKeyTable, QtKeysForEventsWithoutKeysym)
{
    EXPECT_EQ(HotkeyKeyTable::keyCodeForQtKey(Qt::Key_K), 40);
    EXPECT_EQ(HotkeyKeyTable::keyCodeForQtKey(Qt::Key_A), 0);
    EXPECT_EQ(HotkeyKeyTable::keyCodeForQtKey(Qt::Key_Escape), 53);
    // Qt reports the shifted character as the key, so the exclamation mark has to come back to 18,
    // the key at AE01, just as Backtab, which Qt sends for Shift+Tab, comes back to 48.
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
    // Each row is read in both directions, so the mapping has to be one to one, and no modifier at
    // all is a valid row that gives zero bits. Command pairs with Super on the platform side and
    // with Qt's MetaModifier.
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
