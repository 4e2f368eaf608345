#pragma once

#include "platform/GlobalHotkeyBackend.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <Qt>
#include <QtGlobal>
#include <optional>

namespace kestrum {

// The keys a hot key can use. Stored combinations name keys by the key codes
// of the original settings format (8 is C, 49 is Space, 53 is Escape). A code
// stands for a place on the keyboard, not for a character: this table turns
// it into the XKB name of that place ("AB03", the key that is C on a US
// keyboard, whatever layout is active) and into its display symbol, and
// turns a pressed key's place back into a code when a combination is
// recorded.
class HotkeyKeyTable {
public:
    // The 20 named keys: Return, Tab, Space, Delete, the arrows, F1 to F12.
    static const QMap<quint16, QString>& specialSymbols();
    // The 47 character keys of the ANSI layout, by the symbol printed on them.
    static const QMap<quint16, QString>& ansiKeySymbols();

    static constexpr quint16 escapeKeyCode = 53;

    // A code of either table, or Escape.
    static bool isKnownKeyCode(quint16 keyCode);
    // The key's symbol: the special name, else the ANSI symbol, "⎋" for
    // Escape; nothing for an unknown code.
    static std::optional<QString> symbolForKeyCode(quint16 keyCode);

    // The XKB name of the key's place ("AB03" for 8, "SPCE" for 49), and back.
    static std::optional<QByteArray> keyNameForKeyCode(quint16 keyCode);
    static std::optional<quint16> keyCodeForKeyName(const QByteArray& keyName);

    // The code of a Qt::Key as the US layout places it, for key events that
    // carry no native key (synthetic ones). Shifted keys count as their key
    // (Qt::Key_Exclam is 1).
    static std::optional<quint16> keyCodeForQtKey(int qtKey);

    // Stored modifier bits as the platform's modifiers: control is Ctrl,
    // option is Alt, shift is Shift, command is Super. Other bits are dropped.
    static HotkeyModifiers platformModifiers(quint64 modifierBits);
    // The stored bits of a key event's modifiers (Meta is Super on X11).
    static quint64 modifierBits(Qt::KeyboardModifiers modifiers);
};

} // namespace kestrum
