/*
 * Overlays live modifiers and key, each independently, on a copy of the stored combination, which
 * itself stays unchanged.
 */
#include "HotkeyRecordingDisplay.h"

namespace kestrum {

HotkeySpec recordingDisplaySpec(const HotkeySpec& stored, quint64 liveModifiers,
    const std::optional<QString>& liveKey)
{
    HotkeySpec shown = stored;
    if (liveModifiers != 0)
        shown.modifiers = liveModifiers;
    if (liveKey)
        shown.keySymbol = *liveKey;
    return shown;
}

} // namespace kestrum
