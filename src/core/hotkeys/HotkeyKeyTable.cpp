#include "HotkeyKeyTable.h"

#include "core/hotkeys/HotkeySpec.h"

#include <QHash>
#include <Qt>
#include <X11/keysym.h>

namespace kestrum {

namespace {

struct KeyRow {
    quint16 code;
    quint32 keysym;
    // The same key's keysym with Shift on the US layout (0 when the same).
    quint32 shiftedKeysym;
    int qtKey;
    int shiftedQtKey;
};

// Every key the table knows, with its keysyms and Qt keys.
const QList<KeyRow>& keyRows()
{
    static const QList<KeyRow> rows{
        // Special keys.
        {36, XK_Return, 0, Qt::Key_Return, Qt::Key_Enter},
        {48, XK_Tab, XK_ISO_Left_Tab, Qt::Key_Tab, Qt::Key_Backtab},
        {49, XK_space, 0, Qt::Key_Space, 0},
        {51, XK_BackSpace, 0, Qt::Key_Backspace, 0},
        {53, XK_Escape, 0, Qt::Key_Escape, 0},
        {123, XK_Left, 0, Qt::Key_Left, 0},
        {124, XK_Right, 0, Qt::Key_Right, 0},
        {125, XK_Down, 0, Qt::Key_Down, 0},
        {126, XK_Up, 0, Qt::Key_Up, 0},
        {122, XK_F1, 0, Qt::Key_F1, 0},
        {120, XK_F2, 0, Qt::Key_F2, 0},
        {99, XK_F3, 0, Qt::Key_F3, 0},
        {118, XK_F4, 0, Qt::Key_F4, 0},
        {96, XK_F5, 0, Qt::Key_F5, 0},
        {97, XK_F6, 0, Qt::Key_F6, 0},
        {98, XK_F7, 0, Qt::Key_F7, 0},
        {100, XK_F8, 0, Qt::Key_F8, 0},
        {101, XK_F9, 0, Qt::Key_F9, 0},
        {109, XK_F10, 0, Qt::Key_F10, 0},
        {103, XK_F11, 0, Qt::Key_F11, 0},
        {111, XK_F12, 0, Qt::Key_F12, 0},
        // Letters.
        {0, XK_a, XK_A, Qt::Key_A, 0},
        {11, XK_b, XK_B, Qt::Key_B, 0},
        {8, XK_c, XK_C, Qt::Key_C, 0},
        {2, XK_d, XK_D, Qt::Key_D, 0},
        {14, XK_e, XK_E, Qt::Key_E, 0},
        {3, XK_f, XK_F, Qt::Key_F, 0},
        {5, XK_g, XK_G, Qt::Key_G, 0},
        {4, XK_h, XK_H, Qt::Key_H, 0},
        {34, XK_i, XK_I, Qt::Key_I, 0},
        {38, XK_j, XK_J, Qt::Key_J, 0},
        {40, XK_k, XK_K, Qt::Key_K, 0},
        {37, XK_l, XK_L, Qt::Key_L, 0},
        {46, XK_m, XK_M, Qt::Key_M, 0},
        {45, XK_n, XK_N, Qt::Key_N, 0},
        {31, XK_o, XK_O, Qt::Key_O, 0},
        {35, XK_p, XK_P, Qt::Key_P, 0},
        {12, XK_q, XK_Q, Qt::Key_Q, 0},
        {15, XK_r, XK_R, Qt::Key_R, 0},
        {1, XK_s, XK_S, Qt::Key_S, 0},
        {17, XK_t, XK_T, Qt::Key_T, 0},
        {32, XK_u, XK_U, Qt::Key_U, 0},
        {9, XK_v, XK_V, Qt::Key_V, 0},
        {13, XK_w, XK_W, Qt::Key_W, 0},
        {7, XK_x, XK_X, Qt::Key_X, 0},
        {16, XK_y, XK_Y, Qt::Key_Y, 0},
        {6, XK_z, XK_Z, Qt::Key_Z, 0},
        // Digits, with their US shifted characters.
        {29, XK_0, XK_parenright, Qt::Key_0, Qt::Key_ParenRight},
        {18, XK_1, XK_exclam, Qt::Key_1, Qt::Key_Exclam},
        {19, XK_2, XK_at, Qt::Key_2, Qt::Key_At},
        {20, XK_3, XK_numbersign, Qt::Key_3, Qt::Key_NumberSign},
        {21, XK_4, XK_dollar, Qt::Key_4, Qt::Key_Dollar},
        {23, XK_5, XK_percent, Qt::Key_5, Qt::Key_Percent},
        {22, XK_6, XK_asciicircum, Qt::Key_6, Qt::Key_AsciiCircum},
        {26, XK_7, XK_ampersand, Qt::Key_7, Qt::Key_Ampersand},
        {28, XK_8, XK_asterisk, Qt::Key_8, Qt::Key_Asterisk},
        {25, XK_9, XK_parenleft, Qt::Key_9, Qt::Key_ParenLeft},
        // Punctuation.
        {27, XK_minus, XK_underscore, Qt::Key_Minus, Qt::Key_Underscore},
        {24, XK_equal, XK_plus, Qt::Key_Equal, Qt::Key_Plus},
        {33, XK_bracketleft, XK_braceleft, Qt::Key_BracketLeft, Qt::Key_BraceLeft},
        {30, XK_bracketright, XK_braceright, Qt::Key_BracketRight, Qt::Key_BraceRight},
        {39, XK_apostrophe, XK_quotedbl, Qt::Key_Apostrophe, Qt::Key_QuoteDbl},
        {41, XK_semicolon, XK_colon, Qt::Key_Semicolon, Qt::Key_Colon},
        {42, XK_backslash, XK_bar, Qt::Key_Backslash, Qt::Key_Bar},
        {43, XK_comma, XK_less, Qt::Key_Comma, Qt::Key_Less},
        {44, XK_slash, XK_question, Qt::Key_Slash, Qt::Key_Question},
        {47, XK_period, XK_greater, Qt::Key_Period, Qt::Key_Greater},
        {50, XK_grave, XK_asciitilde, Qt::Key_QuoteLeft, Qt::Key_AsciiTilde},
    };
    return rows;
}

struct Indexes {
    QHash<quint16, quint32> keysymByCode;
    QHash<quint32, quint16> codeByKeysym;
    QHash<int, quint16> codeByQtKey;
};

const Indexes& indexes()
{
    static const Indexes built = [] {
        Indexes i;
        for (const KeyRow& row : keyRows()) {
            i.keysymByCode.insert(row.code, row.keysym);
            i.codeByKeysym.insert(row.keysym, row.code);
            if (row.shiftedKeysym)
                i.codeByKeysym.insert(row.shiftedKeysym, row.code);
            i.codeByQtKey.insert(row.qtKey, row.code);
            if (row.shiftedQtKey)
                i.codeByQtKey.insert(row.shiftedQtKey, row.code);
        }
        return i;
    }();
    return built;
}

} // namespace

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
    return keyCode == escapeKeyCode || specialSymbols().contains(keyCode)
        || ansiKeySymbols().contains(keyCode);
}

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

std::optional<quint32> HotkeyKeyTable::keysymForKeyCode(quint16 keyCode)
{
    const auto& map = indexes().keysymByCode;
    if (auto it = map.constFind(keyCode); it != map.cend())
        return *it;
    return std::nullopt;
}

std::optional<quint16> HotkeyKeyTable::keyCodeForKeysym(quint32 keysym)
{
    const auto& map = indexes().codeByKeysym;
    if (auto it = map.constFind(keysym); it != map.cend())
        return *it;
    return std::nullopt;
}

std::optional<quint16> HotkeyKeyTable::keyCodeForQtKey(int qtKey)
{
    const auto& map = indexes().codeByQtKey;
    if (auto it = map.constFind(qtKey); it != map.cend())
        return *it;
    return std::nullopt;
}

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
