#pragma once

#include "core/hotkeys/HotkeySpec.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// The six commands reachable by a global hot key. The raw value is the id
// registered with the system and the key of the handler table.
enum class HotkeyAction : quint32 {
    copyPrompt = 1,
    screenCapture = 2,
    hudToggle = 3,
    copyTextPhoto = 4,
    hudDismiss = 5,
    openSettings = 6,
};

// All six in raw-value order (the order every walk over them uses).
const QList<HotkeyAction>& allHotkeyActions();

quint32 rawValue(HotkeyAction action);
// 1 to 6 name an action; anything else names none.
std::optional<HotkeyAction> hotkeyActionFromRaw(quint32 raw);

// "copyPrompt", "screenCapture", ...
QString caseName(HotkeyAction action);
// "hotkey." followed by the case name.
QString userDefaultsKey(HotkeyAction action);
HotkeySpec defaultSpec(HotkeyAction action);

} // namespace kestrum
