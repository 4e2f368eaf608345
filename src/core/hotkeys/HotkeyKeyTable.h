#pragma once

#include "platform/GlobalHotkeyBackend.h"

#include <QMap>
#include <QString>
#include <Qt>
#include <QtGlobal>
#include <optional>

namespace kestrum {

// The keys a hot key can use. Stored combinations name keys by the key codes
// of the original settings format (8 is C, 49 is Space, 53 is Escape); this
// table turns them into display symbols and into X keysyms, and turns a
// pressed key back into a code when a combination is recorded.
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

    // The unshifted X keysym of the key (XK_c for 8, XK_space for 49).
    static std::optional<quint32> keysymForKeyCode(quint16 keyCode);
    // The code of a pressed key's keysym. Shifted keysyms of the US layout
    // count as their key (XK_A and XK_exclam give the codes of a and 1).
    static std::optional<quint16> keyCodeForKeysym(quint32 keysym);
    // The same from a Qt::Key, for key events that carry no keysym.
    static std::optional<quint16> keyCodeForQtKey(int qtKey);

    // Stored modifier bits as the platform's modifiers: control is Ctrl,
    // option is Alt, shift is Shift, command is Super. Other bits are dropped.
    static HotkeyModifiers platformModifiers(quint64 modifierBits);
    // The stored bits of a key event's modifiers (Meta is Super on X11).
    static quint64 modifierBits(Qt::KeyboardModifiers modifiers);
};

} // namespace kestrum
