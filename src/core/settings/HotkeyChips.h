#pragma once

#include "core/hotkeys/HotkeySpec.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// One piece of a hot-key field: a key cap ("Ctrl", "S") or the "+" between
// two of them. A lit cap is a key the user holds during a recording.
struct HotkeyChip {
    QString text;
    bool separator = false;
    bool lit = false;
    friend bool operator==(const HotkeyChip&, const HotkeyChip&) = default;
};

// The pieces of the field of a row whose stored combination is `stored`.
// While the row records, the held modifiers replace the stored ones (when
// any are held) and a caught key replaces the stored key.
QList<HotkeyChip> hotkeyChips(const HotkeySpec& stored, bool recording, quint64 liveModifiers,
    const std::optional<QString>& liveKey);

} // namespace kestrum
