/*
 * Translates hot keys between stored key codes, XKB key names, Qt keys and display symbols, and
 * modifiers between stored bits, Qt flags and platform flags. One row list feeds three hash
 * indexes, built together on first use, which answer the name and Qt key lookups. The display
 * symbols live in two separate maps, so a new key needs both a row and a symbol. Escape is the
 * exception: it has a row but is in neither map, and the functions that use the maps handle it by
 * themselves.
 */
#include "HotkeyKeyTable.h"

#include "core/hotkeys/HotkeySpec.h"

#include <QHash>
#include <Qt>

namespace kestrum {

namespace {

// One physical key. The code and the name must each be unique across the rows, because both serve
// as hash keys.
struct KeyRow {
    quint16 code;
    // The key's place on the keyboard as XKB names it, the same on every layout.
    const char* keyName;
    // The Qt keys of the key on the US layout, unshifted and shifted (0 when
    // the same), for key events that carry no native key.
    int qtKey;
    int shiftedQtKey;
};

// Every key the table knows, with its place and Qt keys.
const QList<KeyRow>& keyRows()
{
    // The 68 rows match the 20 special keys, the 47 ANSI keys and Escape. The last column also
    // holds Qt keys that are not shifted characters: Key_Enter, which Qt reports for the keypad,
    // counts as Return, and Key_Backtab, which Qt sends for Shift+Tab, counts as Tab.
    static const QList<KeyRow> rows{
        // Special keys.
        {36, "RTRN", Qt::Key_Return, Qt::Key_Enter},
        {48, "TAB", Qt::Key_Tab, Qt::Key_Backtab},
        {49, "SPCE", Qt::Key_Space, 0},
        {51, "BKSP", Qt::Key_Backspace, 0},
        {53, "ESC", Qt::Key_Escape, 0},
        {123, "LEFT", Qt::Key_Left, 0},
        {124, "RGHT", Qt::Key_Right, 0},
        {125, "DOWN", Qt::Key_Down, 0},
        {126, "UP", Qt::Key_Up, 0},
        {122, "FK01", Qt::Key_F1, 0},
        {120, "FK02", Qt::Key_F2, 0},
        {99, "FK03", Qt::Key_F3, 0},
        {118, "FK04", Qt::Key_F4, 0},
        {96, "FK05", Qt::Key_F5, 0},
        {97, "FK06", Qt::Key_F6, 0},
        {98, "FK07", Qt::Key_F7, 0},
        {100, "FK08", Qt::Key_F8, 0},
        {101, "FK09", Qt::Key_F9, 0},
        {109, "FK10", Qt::Key_F10, 0},
        {103, "FK11", Qt::Key_F11, 0},
        {111, "FK12", Qt::Key_F12, 0},
        // Letters.
        {0, "AC01", Qt::Key_A, 0},
        {11, "AB05", Qt::Key_B, 0},
        {8, "AB03", Qt::Key_C, 0},
        {2, "AC03", Qt::Key_D, 0},
        {14, "AD03", Qt::Key_E, 0},
        {3, "AC04", Qt::Key_F, 0},
        {5, "AC05", Qt::Key_G, 0},
        {4, "AC06", Qt::Key_H, 0},
        {34, "AD08", Qt::Key_I, 0},
        {38, "AC07", Qt::Key_J, 0},
        {40, "AC08", Qt::Key_K, 0},
        {37, "AC09", Qt::Key_L, 0},
        {46, "AB07", Qt::Key_M, 0},
        {45, "AB06", Qt::Key_N, 0},
        {31, "AD09", Qt::Key_O, 0},
        {35, "AD10", Qt::Key_P, 0},
        {12, "AD01", Qt::Key_Q, 0},
        {15, "AD04", Qt::Key_R, 0},
        {1, "AC02", Qt::Key_S, 0},
        {17, "AD05", Qt::Key_T, 0},
        {32, "AD07", Qt::Key_U, 0},
        {9, "AB04", Qt::Key_V, 0},
        {13, "AD02", Qt::Key_W, 0},
        {7, "AB02", Qt::Key_X, 0},
        {16, "AD06", Qt::Key_Y, 0},
        {6, "AB01", Qt::Key_Z, 0},
        // Digits, with their US shifted characters.
        {29, "AE10", Qt::Key_0, Qt::Key_ParenRight},
        {18, "AE01", Qt::Key_1, Qt::Key_Exclam},
        {19, "AE02", Qt::Key_2, Qt::Key_At},
        {20, "AE03", Qt::Key_3, Qt::Key_NumberSign},
        {21, "AE04", Qt::Key_4, Qt::Key_Dollar},
        {23, "AE05", Qt::Key_5, Qt::Key_Percent},
        {22, "AE06", Qt::Key_6, Qt::Key_AsciiCircum},
        {26, "AE07", Qt::Key_7, Qt::Key_Ampersand},
        {28, "AE08", Qt::Key_8, Qt::Key_Asterisk},
        {25, "AE09", Qt::Key_9, Qt::Key_ParenLeft},
        // Punctuation.
        {27, "AE11", Qt::Key_Minus, Qt::Key_Underscore},
        {24, "AE12", Qt::Key_Equal, Qt::Key_Plus},
        {33, "AD11", Qt::Key_BracketLeft, Qt::Key_BraceLeft},
        {30, "AD12", Qt::Key_BracketRight, Qt::Key_BraceRight},
        {39, "AC11", Qt::Key_Apostrophe, Qt::Key_QuoteDbl},
        {41, "AC10", Qt::Key_Semicolon, Qt::Key_Colon},
        {42, "BKSL", Qt::Key_Backslash, Qt::Key_Bar},
        {43, "AB08", Qt::Key_Comma, Qt::Key_Less},
        {44, "AB10", Qt::Key_Slash, Qt::Key_Question},
        {47, "AB09", Qt::Key_Period, Qt::Key_Greater},
        {50, "TLDE", Qt::Key_QuoteLeft, Qt::Key_AsciiTilde},
    };
    return rows;
}

// Lookup tables derived from keyRows(). Both Qt keys of a row lead to the same code, so
// codeByQtKey has more entries than there are rows.
struct Indexes {
    QHash<int, quint16> codeByQtKey;
    QHash<quint16, QByteArray> nameByCode;
    QHash<QByteArray, quint16> codeByName;
};

const Indexes& indexes()
{
    // A function-local static, so the lambda runs once, on the first call, and the references
    // handed out stay valid while the program runs.
    static const Indexes built = [] {
        Indexes i;
        for (const KeyRow& row : keyRows()) {
            i.nameByCode.insert(row.code, QByteArray(row.keyName));
            i.codeByName.insert(QByteArray(row.keyName), row.code);
            // insert() replaces an existing entry, so a Qt key listed in two rows would silently
            // go to the later one.
            i.codeByQtKey.insert(row.qtKey, row.code);
            // 0 marks a row without a second Qt key; inserting it would make Qt key 0 look like a
            // real key.
            if (row.shiftedQtKey)
                i.codeByQtKey.insert(row.shiftedQtKey, row.code);
        }
        return i;
    }();
    return built;
}

} // namespace

// Escape is left out, so code that walks this map does not meet it. Iteration follows the key
// code, not the order written here: F5 (96) comes before F1 (122).
const QMap<quint16, QString>& HotkeyKeyTable::specialSymbols()
{
    static const QMap<quint16, QString> table{
        {36, QStringLiteral("Return")}, {48, QStringLiteral("Tab")},
        {49, QStringLiteral("Space")},  {51, QStringLiteral("Delete")},
        {123, QStringLiteral("\u2190")}, {124, QStringLiteral("\u2192")},
        {125, QStringLiteral("\u2193")}, {126, QStringLiteral("\u2191")},
        {122, QStringLiteral("F1")},    {120, QStringLiteral("F2")},
        {99, QStringLiteral("F3")},     {118, QStringLiteral("F4")},
        {96, QStringLiteral("F5")},     {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},     {100, QStringLiteral("F8")},
        {101, QStringLiteral("F9")},    {109, QStringLiteral("F10")},
        {103, QStringLiteral("F11")},   {111, QStringLiteral("F12")},
    };
    return table;
}

// The symbols are those of the US layout whatever layout is active: code 6 shows "Z" even where
// that place on the keyboard types Y, as on a German layout.
const QMap<quint16, QString>& HotkeyKeyTable::ansiKeySymbols()
{
    static const QMap<quint16, QString> table{
        {0, QStringLiteral("A")},  {1, QStringLiteral("S")},  {2, QStringLiteral("D")},
        {3, QStringLiteral("F")},  {4, QStringLiteral("H")},  {5, QStringLiteral("G")},
        {6, QStringLiteral("Z")},  {7, QStringLiteral("X")},  {8, QStringLiteral("C")},
        {9, QStringLiteral("V")},  {11, QStringLiteral("B")}, {12, QStringLiteral("Q")},
        {13, QStringLiteral("W")}, {14, QStringLiteral("E")}, {15, QStringLiteral("R")},
        {16, QStringLiteral("Y")}, {17, QStringLiteral("T")}, {18, QStringLiteral("1")},
        {19, QStringLiteral("2")}, {20, QStringLiteral("3")}, {21, QStringLiteral("4")},
        {22, QStringLiteral("6")}, {23, QStringLiteral("5")}, {24, QStringLiteral("=")},
        {25, QStringLiteral("9")}, {26, QStringLiteral("7")}, {27, QStringLiteral("-")},
        {28, QStringLiteral("8")}, {29, QStringLiteral("0")}, {30, QStringLiteral("]")},
        {31, QStringLiteral("O")}, {32, QStringLiteral("U")}, {33, QStringLiteral("[")},
        {34, QStringLiteral("I")}, {35, QStringLiteral("P")}, {37, QStringLiteral("L")},
        {38, QStringLiteral("J")}, {39, QStringLiteral("'")}, {40, QStringLiteral("K")},
        {41, QStringLiteral(";")}, {42, QStringLiteral("\\")}, {43, QStringLiteral(",")},
        {44, QStringLiteral("/")}, {45, QStringLiteral("N")}, {46, QStringLiteral("M")},
        {47, QStringLiteral(".")}, {50, QStringLiteral("`")},
    };
    return table;
}

bool HotkeyKeyTable::isKnownKeyCode(quint16 keyCode)
{
    // Escape needs its own test because neither map contains it.
    return keyCode == escapeKeyCode || specialSymbols().contains(keyCode)
        || ansiKeySymbols().contains(keyCode);
}

// Tries the special names, then the ANSI symbols, then Escape. The two maps share no code, so the
// order does not affect the result.
std::optional<QString> HotkeyKeyTable::symbolForKeyCode(quint16 keyCode)
{
    if (auto it = specialSymbols().constFind(keyCode); it != specialSymbols().cend())
        return *it;
    if (auto it = ansiKeySymbols().constFind(keyCode); it != ansiKeySymbols().cend())
        return *it;
    if (keyCode == escapeKeyCode)
        return QStringLiteral("\u238B");
    return std::nullopt;
}

// Uses the row index, not the symbol maps, so Escape needs no special case here: 53 gives "ESC".
std::optional<QByteArray> HotkeyKeyTable::keyNameForKeyCode(quint16 keyCode)
{
    const auto& map = indexes().nameByCode;
    if (auto it = map.constFind(keyCode); it != map.cend())
        return *it;
    return std::nullopt;
}

// The match is exact, including case: "AB03" gives 8, "ab03" gives nothing. Code 0 is the A key,
// so callers must test whether the optional holds a value, not whether the code is non-zero.
std::optional<quint16> HotkeyKeyTable::keyCodeForKeyName(const QByteArray& keyName)
{
    const auto& map = indexes().codeByName;
    if (auto it = map.constFind(keyName); it != map.cend())
        return *it;
    return std::nullopt;
}

// Expects a bare key value; one combined with modifier flags is not found. Key_1 and Key_Exclam
// both give 18, so the Shift state has to come from the event's modifiers.
std::optional<quint16> HotkeyKeyTable::keyCodeForQtKey(int qtKey)
{
    const auto& map = indexes().codeByQtKey;
    if (auto it = map.constFind(qtKey); it != map.cend())
        return *it;
    return std::nullopt;
}

// Tests each bit separately, so combinations carry over: option with shift becomes Alt with Shift.
// The pairing must mirror modifierBits(), or a recorded combination would be registered with other
// modifiers than those pressed.
HotkeyModifiers HotkeyKeyTable::platformModifiers(quint64 modifierBits)
{
    HotkeyModifiers mods;
    if (modifierBits & hotkeymodifierbits::control)
        mods |= HotkeyModifier::Control;
    if (modifierBits & hotkeymodifierbits::option)
        mods |= HotkeyModifier::Alt;
    if (modifierBits & hotkeymodifierbits::shift)
        mods |= HotkeyModifier::Shift;
    if (modifierBits & hotkeymodifierbits::command)
        mods |= HotkeyModifier::Super;
    return mods;
}

// Qt flags other than these four, such as KeypadModifier, leave no trace in the result, so a
// keypad key gives the same bits as a key on the main block.
quint64 HotkeyKeyTable::modifierBits(Qt::KeyboardModifiers modifiers)
{
    quint64 bits = 0;
    if (modifiers & Qt::ControlModifier)
        bits |= hotkeymodifierbits::control;
    if (modifiers & Qt::AltModifier)
        bits |= hotkeymodifierbits::option;
    if (modifiers & Qt::ShiftModifier)
        bits |= hotkeymodifierbits::shift;
    if (modifiers & Qt::MetaModifier)
        bits |= hotkeymodifierbits::command;
    return bits;
}

} // namespace kestrum
