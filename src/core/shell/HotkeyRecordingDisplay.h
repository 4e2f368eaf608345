#pragma once

#include "core/hotkeys/HotkeySpec.h"

#include <QString>
#include <optional>

namespace kestrum {

// What a hot-key row shows while its action is being recorded: the
// modifiers held right now when there are any (else the stored ones), and
// the key just pressed when there is one (else the stored key).
HotkeySpec recordingDisplaySpec(const HotkeySpec& stored, quint64 liveModifiers,
    const std::optional<QString>& liveKey);

} // namespace kestrum
